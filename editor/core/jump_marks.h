// Jump marks: up to 128 sorted line numbers of the edit buffer, kept in step with line changes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace quillet {

struct Editor;

inline constexpr std::uint32_t kMaxJumpMarks = 128;

// Entries in ascending order, unused entries 0 and all after the used ones.
struct JumpMarks {
    std::array<std::uint32_t, kMaxJumpMarks> lines{};
    std::uint32_t count = 0;
    bool changed = false; // the list differs from the one in the file's attributes
};

// Mark operations act on the cursor line of the edit buffer and do nothing while the error
// buffer is current.
bool setJumpMark(Editor& ed);   // true when a mark was added
bool clearJumpMark(Editor& ed); // true when a mark was removed
bool isJumpMarked(const JumpMarks& marks, std::uint32_t line);
// The first mark after the cursor line (the cursor line when there is none).
std::uint32_t nextJumpMark(const Editor& ed);
// The last mark before the cursor line (the cursor line when there is none).
std::uint32_t previousJumpMark(const Editor& ed);
void clearJumpMarks(Editor& ed);

// Called when `n` line ends are inserted while the cursor is on `line`: later marks move down;
// a mark on `line` moves only when the cursor is at column 0 (the marked text itself moved).
void shiftMarksForInsert(Editor& ed, std::uint32_t line, std::uint32_t n);
// Called when `n` line ends after `line` are removed: marks on the removed lines go, later ones
// move up; a mark on `line` goes when the cursor is at column 0.
void shiftMarksForDelete(Editor& ed, std::uint32_t line, std::uint32_t n);
// The same on a list, with the column given (used where the change is not at the cursor).
void shiftMarksForInsert(JumpMarks& marks, std::uint32_t line, std::uint32_t n,
                         std::uint32_t column);
void shiftMarksForDelete(JumpMarks& marks, std::uint32_t line, std::uint32_t n,
                         std::uint32_t column);

// Replaces the list with stored values: cut to 128, zero and duplicate entries dropped, sorted.
void assignJumpMarks(JumpMarks& marks, std::span<const std::uint32_t> lines);

} // namespace quillet
