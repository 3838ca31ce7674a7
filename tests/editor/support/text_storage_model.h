// A plain string beside a buffer: random edits are made to both and the buffer, read across its
// gap without closing it, must match after each. Shared by the storage test and its fuzz target
// (header only, editor_core alone).
#pragma once

#include "editor/core/editing.h"
#include "editor/core/editor.h"
#include "editor/core/line_model.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace editor_testing {

// A seeded source of choices.
struct Random {
    // A xorshift step with shifts 13, 17 and 5; the choice is the new state modulo `bound`, and 0
    // when `bound` is 0.
    std::uint32_t state;
    unsigned next(unsigned bound) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return bound ? state % bound : 0;
    }
};

// Choices taken from bytes (a fuzzer's input); 0 once they run out.
struct ByteChoices {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    // Each choice uses one byte; a zero bound returns 0 without using a byte.
    unsigned next(unsigned bound) { return at < size && bound ? data[at++] % bound : 0; }
    bool done() const { return at >= size; }
};

// Keeps `text_` as the expected buffer bytes including the EOF character, so last() is the EOF's
// index, and `cursor_` as the expected cursor.
class StorageModel {
public:
    explicit StorageModel(quillet::Editor& ed) : ed_(ed) {
        const quillet::TextBuffer& b = ed.buf();
        // The copy is taken once, so the buffer must hold its starting text before the model is
        // built.
        text_ = std::string(static_cast<const char*>(b.text), b.length);
        cursor_ = b.cursor;
    }

    const std::string& text() const { return text_; }

    // One random edit or read on both sides; the first difference found, or "".
    template <class Choices> std::string step(Choices& choose) {
        using namespace quillet;
        TextBuffer& b = ed_.buf();
        switch (choose.next(8)) {
        case 0: { // cursor move
            // Targets run to length + 1, past the end; the model then clamps to the EOF, moves
            // from an LF back onto its CR and from a trail byte back onto its lead, e.g. in
            // "a\r\nb" a target of 2 becomes 1. One step back is enough since only the two-byte é
            // is ever inserted.
            Offset t = choose.next(b.length + 2);
            moveCursorTo(ed_, t);
            t = std::min<Offset>(t, last());
            if (t > 0 && text_[t] == kLf) --t;
            if (t > 0 && isTrail(text_[t])) --t;
            cursor_ = t;
            break;
        }
        case 1:
        case 2: { // typing: a few characters, a few times
            // One to six pieces are joined and inserted one to three times through insertText's
            // count.
            static constexpr const char* kPieces[] = {"a", "b", " ", "\n", "\xC3\xA9", "\t", "x"};
            std::string piece;
            for (unsigned n = choose.next(6) + 1; n > 0; --n)
                piece += kPieces[choose.next(7)];
            const std::uint32_t count = choose.next(3) + 1;
            if (insertText(ed_, count, piece) != platform::rc::NoError) return "insert refused";
            std::string form;
            // Each LF is stored as CR LF, the form the buffer holds.
            for (char c : piece)
                form += c == kLf ? std::string("\r\n") : std::string(1, c);
            std::string all;
            for (std::uint32_t i = 0; i < count; ++i)
                all += form;
            text_.insert(cursor_, all);
            cursor_ += static_cast<Offset>(all.size());
            break;
        }
        case 3: { // Delete
            if (deleteCharacter(ed_, true, b.cursor) != platform::rc::NoError)
                return "delete refused";
            // Delete on the EOF changes nothing in the model; elsewhere it removes a CR LF or an é
            // as a whole.
            if (cursor_ < last()) text_.erase(cursor_, characterBytes(cursor_));
            break;
        }
        case 4: { // Backspace as the script command does it
            // Steps back two bytes over a CR LF or an é, one otherwise; the buffer cursor is moved
            // first and deleteCharacter gets the old cursor as the range's end.
            if (cursor_ == 0) break;
            Offset step = cursor_ >= 2 && text_[cursor_ - 1] == kLf ? 2
                          : cursor_ >= 2 && isTrail(text_[cursor_ - 1]) ? 2
                                                                          : 1;
            const Offset before = b.cursor;
            moveCursorTo(ed_, b.cursor - step);
            if (deleteCharacter(ed_, false, before) != platform::rc::NoError)
                return "backspace refused";
            cursor_ -= step;
            text_.erase(cursor_, step);
            break;
        }
        case 5: { // a highlighted block deleted
            // The ends are random and in either order; the block is read before deleting, and the
            // model changes only when deleteSelection reports a deletion.
            b.selectionStart = choose.next(b.length);
            b.selectionEnd = choose.next(b.length);
            b.selectionActive = 1;
            Block block = selectedBlock(ed_);
            if (deleteSelection(ed_)) {
                text_.erase(block.lo, block.hi - block.lo);
                cursor_ = block.lo;
            }
            // Clears the selection so later steps do not act on a stale block.
            b.selectionActive = 0;
            break;
        }
        case 6: { // overtyping one character
            // At the EOF overtyping only inserts; elsewhere it replaces a whole character, a CR LF
            // included.
            if (overtypeText(ed_, 1, "o") != platform::rc::NoError) return "overtype refused";
            if (cursor_ < last()) text_.erase(cursor_, characterBytes(cursor_));
            text_.insert(cursor_, "o");
            ++cursor_;
            break;
        }
        case 7: { // a long insert that outgrows the gap, or a whole-text reader
            if (choose.next(2)) {
                // 200 to 3199 copies of a four-byte line, at least 800 bytes in one insert.
                const std::uint32_t count = 200 + choose.next(3000);
                if (insertText(ed_, count, "ab\n") != platform::rc::NoError)
                    return "long insert refused";
                std::string all;
                for (std::uint32_t i = 0; i < count; ++i)
                    all += "ab\r\n";
                text_.insert(cursor_, all);
                cursor_ += static_cast<Offset>(all.size());
            } else if (std::string(static_cast<const char*>(b.text), b.length) != text_) {
                return "the whole-text reader differs";
            }
            break;
        }
        }
        return compare();
    }

private:
    // A UTF-8 trail byte has the bits 10 in its top two places.
    static bool isTrail(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
    quillet::Offset last() const { return static_cast<quillet::Offset>(text_.size() - 1); }
    // Bytes of the character at `at`: a line end or a UTF-8 sequence as a whole.
    quillet::Offset characterBytes(quillet::Offset at) const {
        if (text_[at] == quillet::kCr) return 2;
        return static_cast<unsigned char>(text_[at]) >= 0xC0 ? 2 : 1;
    }

    // Checks in order the length, each byte read through byteAt, the committed pages against the
    // used bytes, the cursor, the line count as LFs before the EOF, the 1-based cursor line, the
    // column in bytes and the top line against its offset.
    std::string compare() const {
        using namespace quillet;
        const TextBuffer& b = ed_.buf();
        if (b.length != text_.size())
            return "length " + std::to_string(b.length) + ", expected " +
                   std::to_string(text_.size());
        for (Offset i = 0; i < b.length; ++i)
            if (b.text.byteAt(i) != text_[i]) return "byte " + std::to_string(i) + " differs";
        if (b.committed < usedBytes(b)) return "the gap runs past the committed pages";
        if (b.cursor != cursor_)
            return "cursor " + std::to_string(b.cursor) + ", expected " + std::to_string(cursor_);
        auto lineEnds = [&](Offset n) {
            return static_cast<std::uint32_t>(std::count(text_.begin(), text_.begin() + n, kLf));
        };
        if (b.lineCount != lineEnds(last())) return "lineCount differs";
        if (b.cursorLine != 1 + lineEnds(cursor_)) return "cursorLine differs";
        // The LF before the cursor ends the previous line; in "ab\r\ncd" a cursor at 5 finds the
        // LF at 3, so the line starts at 4 and the column is 1.
        const std::size_t lf = cursor_ ? text_.rfind(kLf, cursor_ - 1) : std::string::npos;
        const Offset lineStart = lf == std::string::npos ? 0 : static_cast<Offset>(lf + 1);
        if (b.column != cursor_ - lineStart) return "column differs";
        if (b.topLine != 1 + lineEnds(b.topOffset)) return "topLine differs";
        return {};
    }

    quillet::Editor& ed_;
    std::string text_;
    quillet::Offset cursor_ = 0;
};

} // namespace editor_testing
