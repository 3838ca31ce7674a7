#!/bin/bash
# The bash completion files complete the programs' options and, where an option takes one,
# a file or plug-in name. Usage: completion_test.sh <folder of the completion files>.
set -u
folder=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/westholm-completion.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch 'hello world.mak' notes.txt
mkdir 'save here'
failures=0

# complete <file> <function> <word>...: the candidates for the last word, one a line.
complete_words() {
    local file=$1 function=$2
    shift 2
    bash -c 'compopt() { :; }; source "$1"; shift; f=$1; shift
             COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "$f"
             printf "%s\n" "${COMPREPLY[@]}"' _ "$folder/$file" "$function" "$@"
}
expect() {
    local what=$1 wanted=$2 got=$3
    grep -qxF -- "$wanted" <<<"$got" || { echo "FAIL: $what: no '$wanted' in: $got"; failures=$((failures + 1)); }
}

got=$(complete_words anvil _westholm_anvil anvil -)
for option in -A -B -E -G -I -K -R -S -T -V -X; do expect "anvil options" "$option" "$got"; done
expect "anvil -K folder" 'save here' "$(complete_words anvil _westholm_anvil anvil -B -K sa)"
expect "anvil -E" anvbuild "$(complete_words anvil _westholm_anvil anvil -E anv)"
expect "anvil make file with a blank" 'hello world.mak' "$(complete_words anvil _westholm_anvil anvil -B hel)"
got=$(complete_words quillet _westholm_quillet quillet -)
for option in -B -E -G -L -Q -S -W -X -@; do expect "quillet options" "$option" "$got"; done
expect "quillet -E keeps its letter" -Enotes.txt "$(complete_words quillet _westholm_quillet quillet -Eno)"
expect "quipc source" notes.txt "$(complete_words quipc _westholm_quipc quipc no)"

((failures == 0)) || exit 1
echo "completion checked"
