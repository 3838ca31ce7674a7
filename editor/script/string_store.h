// The string store: the working strings of a run, kept last-in first-out in their own region.
//
// A command appends the strings it works on (each followed by a NUL) and gives them back when it
// has finished. The first string is the cat text, which only cat and freecat change; giving
// strings back never cuts into it. Growth that the region cannot hold shows the memory message
// (as every store of the editor does) and is refused: the caller then ends the run. So is growth
// into the region's last pages, where the editor shows its memory warning: a run ends after that
// one box instead of showing it again at every command.
//
// Pages stay committed between commands (a loop that places and gives back the same strings
// does not commit and decommit them each time); only a surplus far above what is used goes back
// at once, and everything but one page goes back when the run ends (reset).
#pragma once

#include "platform/return_codes.h"

#include <atomic>
#include <cstdint>
#include <string_view>

namespace platform {
class Region;
}

namespace quillet {
struct Editor;
}

namespace quillet::script {

// How a string is placed: line ends as CR LF (messages, searches) or as one LF (insert, overtype
// and file patterns, whose callers make their own line ends).
enum class LineEnds : std::uint8_t { CrLf, SingleLf };

// A string placed in the store.
struct Piece {
    const char* text = nullptr;
    std::uint32_t length = 0;
    std::string_view view() const { return {text, length}; }
};

class StringStore {
public:
    explicit StringStore(Editor& ed);

    // Empties the store: nothing used, the cat text empty, one page committed.
    platform::ReturnCode reset();

    std::uint32_t used() const { return used_; }
    // Bytes a new string (with its NUL) may still take.
    std::uint64_t spaceLeft() const;
    // Gives back every string placed after `mark`; the cat text is never cut.
    void releaseTo(std::uint32_t mark);

    // A literal (with its quotes) with its escapes processed; false when the store is full.
    bool placeLiteral(const char* literal, std::uint32_t length, LineEnds ends, Piece& out);
    // A copy of `length` bytes: as it is (a NUL ends the copy and the rest is NUL), or with each
    // CR LF turned into one LF.
    bool placeCopy(const char* bytes, std::uint32_t length, LineEnds ends, Piece& out);

    std::string_view catText() const;
    // Makes room for a string that will join the cat text: takes back the cat text's NUL.
    // False when something other than the cat text is in the store.
    bool openCat();
    // The string last placed becomes part of the cat text.
    void closeCat(const Piece& appended);
    void freeCat();

    std::uint32_t committed() const { return committed_.load(std::memory_order_relaxed); }

    // Committed bytes beyond what is used that are kept when strings are given back, and the
    // surplus at which the rest goes back.
    static constexpr std::uint32_t kKeptSurplus = std::uint32_t(4) << 20;
    static constexpr std::uint32_t kTrimmedSurplus = std::uint32_t(16) << 20;

private:
    char* reserve(std::uint64_t bytes);
    std::uint32_t floor() const { return catLength_ ? catLength_ + 1 : 0; }

    Editor& ed_;
    platform::Region& region_;
    std::uint32_t used_ = 0;
    std::uint32_t catLength_ = 0;
    std::uint32_t committedBytes_ = 0;
    std::atomic<std::uint32_t> committed_{0};
};

// Processes the escapes of a literal (with its quotes) into `out`, which has room for twice the
// literal's length; returns the bytes written. Exposed for tests.
std::uint32_t processLiteral(const char* literal, std::uint32_t length, LineEnds ends, char* out);

} // namespace quillet::script
