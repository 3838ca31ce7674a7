// The bracket balance: six counters describing the brackets between offset 0 and the cursor.
#pragma once

#include "editor/core/text_buffer.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace quillet {

// Counter order: { } ( ) [ ]
enum BracketCounter : int {
    kOpenBrace,
    kCloseBrace,
    kOpenParen,
    kCloseParen,
    kOpenSquare,
    kCloseSquare,
};

struct BracketBalance {
    std::array<std::uint32_t, 6> counters{};
};

// A buffer's balance as the editor keeps it: counted for the text before `at` and brought to the
// cursor when it is read (bracketBalance in editor.h), so cursor moves cost no counting.
struct BracketCache {
    BracketBalance counted;
    Offset at = 0;
    // Assigning a balance makes it the count before offset 0: `= BracketBalance{}` clears.
    BracketCache& operator=(const BracketBalance& balance) {
        counted = balance;
        at = 0;
        return *this;
    }
};

// Moving forward over a bracket counts it; moving back over one counts its partner.
void countBracket(BracketBalance& balance, char byte);
void uncountBracket(BracketBalance& balance, char byte);
// The same for a whole block, counted a block at a time; the result is left normalised (only
// the net balance of each pair is ever read).
void countBrackets(BracketBalance& balance, const char* bytes, std::size_t n);
void uncountBrackets(BracketBalance& balance, const char* bytes, std::size_t n);
// For each pair, the larger minus the smaller goes to the larger side and the other becomes 0
// (the status line shows unmatched openers and closers).
void normaliseBrackets(BracketBalance& balance);

} // namespace quillet
