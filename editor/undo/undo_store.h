// The undo store: a chain of undo records, undo and redo, Edit menu texts and the Undo List's data.
//
// Only the edit buffer has undo: while the error buffer is current nothing is recorded and undo
// and redo do nothing. Consecutive keystrokes of one kind at one place share a record.
#pragma once

#include "editor/core/command_ids.h"
#include "editor/core/undo_recorder.h"
#include "platform/return_codes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillet {

struct Editor;

inline constexpr std::uint32_t kUndoHeaderSize = 32;

// A record's header as stored: eight 32-bit fields, followed by the record's text (the bytes
// inserted, deleted or overwritten, in buffer order, each line end as one LF).
struct UndoRecordHeader {
    std::uint32_t backOffset = 0;    // to the previous record's start; 0 for the first
    std::uint32_t forwardOffset = 0; // to the next record's start; 0 for the newest
    std::uint32_t kind = 0;          // 160, 163-168; + 9 once undone
    std::uint32_t restoreCursor = 0; // exchanged with the cursor at every undo and redo
    std::uint32_t position = 0;      // where the change begins
    std::uint32_t textLength = 0;
    std::uint32_t lastAppendCursor = 0; // the cursor when the last byte was added (merging)
    std::uint32_t extra = 0; // Overtype: the length before the step; Insert Text: the anchor
};

struct UndoRecordCopy {
    std::uint32_t offset = 0; // where the record starts in the store
    UndoRecordHeader header;
    std::string text;
};

// The Undo List's contents: "< Undo everything >" (or "< nothing to undo >") and one item per
// record; the current index is the current record's item (0 when nothing can be undone).
struct UndoListData {
    std::vector<std::string> items;
    int currentIndex = 0;
    bool undoEnabled = false;
    bool redoEnabled = false;
};

// The Edit menu text of a kind (undo kinds and their redo kinds); empty for others.
std::string undoKindText(std::uint32_t kind);
inline constexpr const char* kDefaultUndoText = "~Undo\tAlt+Backspace";
inline constexpr const char* kDefaultRedoText = "~Redo\tCtrl+Backspace";

class UndoStore : public UndoRecorder {
public:
    // Uses the editor's undo region, attaches itself as the editor's recorder and starts empty.
    explicit UndoStore(Editor& ed);
    ~UndoStore() override;
    UndoStore(const UndoStore&) = delete;
    UndoStore& operator=(const UndoStore&) = delete;

    // Recording, as the editing operations use it.
    UndoStart openUndoRecord(const UndoChange& change) override;
    void setUndoExtra(std::uint32_t value) override;
    void setUndoPosition(Offset offset) override;
    void recordUndoByte(char byte, bool atEnd) override;
    void recordUndoBytes(const char* text, Offset offset, std::uint32_t count) override;
    void updateUndoMenu() override;
    // Empties the store, disables Undo and Redo and refreshes the title.
    void resetUndo() override;

    // True when an edit of `kind` at the cursor cannot extend the current record (for
    // Backspace the cursor has already moved one byte left).
    bool needNewUndoRecord(std::uint32_t kind) const;
    // Starts a new record; false when the store could not grow and the user kept it.
    bool beginUndoRecord(std::uint32_t kind, Offset position, Offset restoreCursor);

    // Undoes the current step: 0 with another buffer current; 1 otherwise (a beep when there is
    // nothing to undo).
    int undoLast();
    // Redoes the next undone step; results as undoLast.
    int redoNext();

    bool undoAvailable() const { return undoAvailable_; }
    bool redoAvailable() const { return redoAvailable_; }
    std::string undoMenuText() const;
    std::string redoMenuText() const;

    UndoListData undoList() const;
    // The Undo List's buttons: steps back to (or forward to) the selected item, at least one
    // step, stopping early when `escapeHeld` says Esc is down. The steps do not ask the window
    // to refill the Undo List; it is asked once at the end.
    // An UndoRun takes the same steps one at a time.
    void undoToItem(int selectedIndex, const std::function<bool()>& escapeHeld = {});
    void redoToItem(int selectedIndex, const std::function<bool()>& escapeHeld = {});

    // Called after the store failed to grow (the memory message has been shown): false keeps
    // the store and refuses the change; true empties it and the change goes on. The main window
    // offers to save the file here; without a handler the store is emptied.
    void setGrowthFailureHandler(std::function<bool()> handler) {
        growthFailure_ = std::move(handler);
    }

    std::uint32_t committed() const { return committed_; }
    std::uint32_t currentOffset() const { return current_; }
    UndoRecordHeader header(std::uint32_t offset) const;
    // Every record from the first to the newest (kind-0 records included).
    std::vector<UndoRecordCopy> records() const;

private:
    // Header fields, in stored order (see UndoRecordHeader).
    enum Field : int {
        kBack,
        kForward,
        kKind,
        kRestore,
        kPosition,
        kTextLength,
        kLastAppend,
        kExtra,
    };

    bool editBufferCurrent() const;
    // The offsets of every record from the first to the newest (kind-0 records included).
    std::vector<std::uint32_t> recordOffsets() const;
    bool needNew(std::uint32_t kind, Offset mergeCursor) const;
    platform::ReturnCode makeRoom(std::uint64_t end);
    void startRecord(std::uint32_t kind, Offset position, Offset restoreCursor);
    std::uint32_t field(std::uint32_t offset, int index) const;
    void setField(std::uint32_t offset, int index, std::uint32_t value);
    char* textOf(std::uint32_t offset) const;
    // Replaces the record's text with `text`, moving later records when the size differs.
    void replaceRecordText(std::uint32_t offset, const std::string& text);
    void runSteps(int selectedIndex, bool undo, const std::function<bool()>& escapeHeld);
    friend class UndoRun;
    // Replays the record at `offset` backwards (undo) or forwards; false when the memory could
    // not hold it (nothing changed).
    bool applyStep(std::uint32_t offset, bool undo);
    // Every action starts at the record's position, remembering the cursor, and ends at the
    // record's restore cursor, which then keeps the remembered one for the next replay.
    Offset enterStep(Offset position);
    void leaveStep(std::uint32_t offset, Offset restore, Offset saved);
    bool deleteText(std::uint32_t offset, std::uint32_t kind);
    bool reinsertText(std::uint32_t offset);
    bool exchangeText(std::uint32_t offset);

    Editor& ed_;
    char* base_;
    std::uint32_t committed_ = 0;
    std::uint32_t current_ = 0;
    std::uint32_t end_ = 0; // just after the newest record's text
    bool undoAvailable_ = false;
    bool redoAvailable_ = false;
    bool listRefreshSuppressed_ = false; // while the Undo List's buttons step
    std::function<bool()> growthFailure_;
};

// The Undo List's steps back to (or forward to) a selected item taken one at a time, so that the
// window can look at its keys between them (Esc stops a long run). While the run lasts the store
// holds its Undo List refills back; ending the run asks for one.
class UndoRun {
public:
    // At least one step, as the buttons take.
    UndoRun(UndoStore& store, int selectedIndex, bool undo);
    ~UndoRun();
    UndoRun(const UndoRun&) = delete;
    UndoRun& operator=(const UndoRun&) = delete;

    // Takes the next step; false when the run had none left.
    bool step();
    int stepsLeft() const { return left_; }

private:
    UndoStore& store_;
    bool undo_;
    int left_;
};

} // namespace quillet
