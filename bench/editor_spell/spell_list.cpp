// quillet_spell_list: the spell checker's work as one process, for the benchmark. Loads a
// dictionary file as the editor does (the whole image checked, the entry index built), walks
// the words of a text file with the editor's word rules and prints each word the dictionary
// lacks on a line of its own, in the order of the text.
// Usage: quillet_spell_list <dictionary> <text file>
#include "editor/spell/dictionary.h"
#include "editor/spell/words.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: quillet_spell_list <dictionary> <text file>\n");
        return 2;
    }
    platform::Region region;
    if (region.reserve(std::size_t(256) << 20) != 0) return 1;
    quillet::spell::Dictionary dict(region);
    if (const platform::ReturnCode code = dict.load(argv[1]); code != 0) {
        std::fprintf(stderr, "quillet_spell_list: %s: rc = %u\n", argv[1], unsigned(code));
        return 1;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "quillet_spell_list: cannot read %s\n", argv[2]);
        return 1;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string out;
    const auto end = static_cast<std::uint32_t>(text.size());
    for (std::uint32_t at = 0; at < end;) {
        const quillet::spell::WordSpan w = quillet::spell::findWord(text.data(), at, end);
        if (w.start == w.end) break;
        const std::string_view word(text.data() + w.start, w.end - w.start);
        if (!dict.lookup(word)) {
            out.append(word);
            out += '\n';
        }
        at = w.end;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
