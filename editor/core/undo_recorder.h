// How editing operations hand their changes to the undo store: undo kinds, recorder interface.
#pragma once

#include "editor/core/text_buffer.h"

#include <cstdint>

namespace quillet {

struct Editor;

// Undo kinds: the string-table ids of the Edit menu texts. An undone record's kind is the same
// plus kRedoKindOffset.
inline constexpr std::uint32_t kUndoInsertText = 160; // paste with no highlighted block
inline constexpr std::uint32_t kUndoTyping = 163;
inline constexpr std::uint32_t kUndoOvertype = 164;
inline constexpr std::uint32_t kUndoDelete = 165;
inline constexpr std::uint32_t kUndoBackspace = 166;
inline constexpr std::uint32_t kUndoClear = 167;
inline constexpr std::uint32_t kUndoPasteOver = 168; // paste while a block was highlighted
inline constexpr std::uint32_t kRedoKindOffset = 9;

// A change about to be made to the current buffer.
struct UndoChange {
    std::uint32_t kind = 0;
    Offset position = 0;      // where the change begins
    Offset restoreCursor = 0; // cursor to set when the step is replayed
    std::uint64_t bytes = 0;  // at most this many bytes will be recorded
    bool alwaysNew = false;   // never extend the open record
    Offset mergeCursor = 0;   // the open record is extended only if its last byte came from here
};

enum class UndoStart {
    Extended, // the open record takes the bytes: nothing else to do
    Started,  // a new step: the operation refreshes the undo menu and marks the buffer modified
    Refused,  // the store cannot hold the change and the user kept it: refuse the change
};

class UndoRecorder {
public:
    virtual ~UndoRecorder() = default;
    // Opens or extends the record for `change` and makes room for its bytes. With the error
    // buffer current nothing is recorded and the answer is Started.
    virtual UndoStart openUndoRecord(const UndoChange& change) = 0;
    virtual void setUndoExtra(std::uint32_t value) = 0;
    virtual void setUndoPosition(Offset offset) = 0;
    // Adds a byte at the end of the record text (or in front: Backspace keeps buffer order).
    // CR bytes are not recorded, so a line end is its LF.
    virtual void recordUndoByte(char byte, bool atEnd) = 0;
    // recordUndoByte for `count` bytes at text + offset, at the end.
    virtual void recordUndoBytes(const char* text, Offset offset, std::uint32_t count) = 0;
    virtual void updateUndoMenu() = 0;
    // Empties the store (De-Tab All cannot be undone; loading and saving start afresh).
    virtual void resetUndo() = 0;
};

// A recorder that records nothing: every change is a step of its own.
class NoUndoRecorder : public UndoRecorder {
public:
    UndoStart openUndoRecord(const UndoChange&) override { return UndoStart::Started; }
    void setUndoExtra(std::uint32_t) override {}
    void setUndoPosition(Offset) override {}
    void recordUndoByte(char, bool) override {}
    void recordUndoBytes(const char*, Offset, std::uint32_t) override {}
    void updateUndoMenu() override {}
    void resetUndo() override {}
};

// The editor's recorder, or one that records nothing when no store is attached.
UndoRecorder& undoRecorder(Editor& ed);

} // namespace quillet
