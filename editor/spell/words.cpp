// Finding words, scoring dictionary words against a text word, and the two word lists.
#include "editor/spell/words.h"

#include <algorithm>

namespace quillet::spell {

// Skips to the next byte isWordStart accepts, then runs on over isWordByte bytes; with none before
// `to` the span is empty at `to`, which callers take as the end.
WordSpan findWord(const char* text, std::uint32_t from, std::uint32_t to) {
    std::uint32_t p = from;
    while (p < to && !isWordStart(text[p]))
        ++p;
    if (p >= to) return {to, to};
    std::uint32_t end = p + 1;
    while (end < to && isWordByte(text[end]))
        ++end;
    return {p, end};
}

// Averages two percentages: the shorter length over the longer, and the matching positions over
// the text word's length. Example: "cat" against "cart" gives (75 + 50) / 2 = 62.
int similarity(std::string_view d, std::string_view w) {
    if (w.empty()) return 0;
    const std::size_t k = std::min(d.size(), w.size());
    const std::size_t most = std::max(d.size(), w.size());
    std::size_t same = 0;
    for (std::size_t i = 0; i < k; ++i)
        if (d[i] == w[i]) ++same;
    return static_cast<int>((100 * k / most + 100 * same / w.size()) / 2);
}

// Upper-cases a suggestion letter where the current word has a capital at that position: "hello"
// against "HeLp" gives "HeLlo".
std::string applyCase(std::string_view suggestion, std::string_view current) {
    std::string out(suggestion);
    const std::size_t n = std::min(out.size(), current.size());
    for (std::size_t i = 0; i < n; ++i)
        if (current[i] >= 'A' && current[i] <= 'Z' && out[i] >= 'a' && out[i] <= 'z')
            out[i] = static_cast<char>(out[i] - ('a' - 'A'));
    return out;
}

WordList suggestions(const Dictionary& dict, std::string_view word, int threshold) {
    WordList list;
    int best = -1;
    for (std::size_t i = 0; i < dict.wordCount(); ++i) {
        const int score = similarity(dict.word(i), word);
        if (score < threshold) continue;
        // A word qualifying after kListLimit entries marks the list full and ends the scan.
        if (list.entries.size() == kListLimit) {
            list.full = true;
            break;
        }
        // Strict > keeps the first of equal best scores selected.
        if (score > best) {
            best = score;
            list.selected = static_cast<int>(list.entries.size());
        }
        list.entries.push_back(static_cast<std::uint32_t>(i));
    }
    return list;
}

WholeListPage wholeListPage(const Dictionary& dict, std::size_t* next, std::string_view entryWord) {
    WholeListPage page;
    const std::string wanted = lowerWord(entryWord);
    // A `next` past the list starts again at 0, and reaching the end sets it back to 0, so paging
    // wraps round.
    std::size_t i = *next < dict.wordCount() ? *next : 0;
    for (; i < dict.wordCount() && page.list.entries.size() < kListLimit; ++i) {
        if (page.list.selected < 0 && dict.word(i) == wanted)
            page.list.selected = static_cast<int>(page.list.entries.size());
        page.list.entries.push_back(static_cast<std::uint32_t>(i));
    }
    page.reachedEnd = i >= dict.wordCount();
    *next = page.reachedEnd ? 0 : i;
    return page;
}

} // namespace quillet::spell
