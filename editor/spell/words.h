// Words of a text and the dictionary words offered for one: where a word is, how similar two
// words are, the suggestion list, the whole list page by page, and the case of a suggestion.
#pragma once

#include "editor/spell/dictionary.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::spell {

// A word starts at an ASCII letter and runs over letters and apostrophes; everything else
// separates words.
inline bool isWordStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool isWordByte(char c) {
    return isWordStart(c) || c == '\'';
}

struct WordSpan {
    std::uint32_t start = 0;
    std::uint32_t end = 0; // start == end: no word before the end of the range
};

// The next word at or after `from` in text[from, to) (`text` valid over that range); a word
// runs on to `to` at most. {to, to} when there is none.
WordSpan findWord(const char* text, std::uint32_t from, std::uint32_t to);

// The similarity in percent of dictionary word `d` to text word `w` (not empty): with
// k = min(|d|, |w|), M = max(|d|, |w|) and c the positions below k where both hold the same
// byte, (100 k / M + 100 c / |w|) / 2 in integers.
int similarity(std::string_view d, std::string_view w);

// `suggestion` with the case of `current` applied position by position: where `current` has an
// upper-case letter, the suggestion's letter there is raised.
std::string applyCase(std::string_view suggestion, std::string_view current);

// The most entries one list shows (one page of the whole list).
inline constexpr std::size_t kListLimit = 32766;

struct WordList {
    std::vector<std::uint32_t> entries; // dictionary entry indexes, in dictionary order
    int selected = -1;                  // index into `entries`, or -1
    bool full = false;                  // more words qualified than one list holds
};

// fillSuggestions: every entry whose similarity to `word` is at least `threshold`, in order;
// the first with the highest similarity is selected.
WordList suggestions(const Dictionary& dict, std::string_view word, int threshold);

// fillWholeList: up to kListLimit entries from `*next` on; the entry equal to `entryWord`
// (lowered) is selected. `*next` becomes the index to continue from, or 0 at the end of the
// dictionary (then `reachedEnd`).
struct WholeListPage {
    WordList list;
    bool reachedEnd = false;
};
WholeListPage wholeListPage(const Dictionary& dict, std::size_t* next, std::string_view entryWord);

} // namespace quillet::spell
