// The undo store's chain of records: recording, merging, reset, the menu texts and the list's data.
#include "editor/undo/undo_store.h"

#include "editor/core/editor.h"
#include "editor/core/memory_regions.h"

#include <cstring>

namespace quillet {

// Insert Text and Paste Over share their texts. Every other kind, kind 0 included, gives an empty
// string. undoList strips the leading '~' and everything from the tab on.
std::string undoKindText(std::uint32_t kind) {
    switch (kind) {
    case kUndoInsertText:
    case kUndoPasteOver:
        return "~Undo Insert Text\tAlt+Backspace";
    case kUndoTyping:
        return "~Undo Typing\tAlt+Backspace";
    case kUndoOvertype:
        return "~Undo Overtype\tAlt+Backspace";
    case kUndoDelete:
        return "~Undo Delete\tAlt+Backspace";
    case kUndoBackspace:
        return "~Undo Backspace\tAlt+Backspace";
    case kUndoClear:
        return "~Undo Clear\tAlt+Backspace";
    case kUndoInsertText + kRedoKindOffset:
    case kUndoPasteOver + kRedoKindOffset:
        return "~Redo Insert Text\tCtrl+Backspace";
    case kUndoTyping + kRedoKindOffset:
        return "~Redo Typing\tCtrl+Backspace";
    case kUndoOvertype + kRedoKindOffset:
        return "~Redo Overtype\tCtrl+Backspace";
    case kUndoDelete + kRedoKindOffset:
        return "~Redo Delete\tCtrl+Backspace";
    case kUndoBackspace + kRedoKindOffset:
        return "~Redo Backspace\tCtrl+Backspace";
    case kUndoClear + kRedoKindOffset:
        return "~Redo Clear\tCtrl+Backspace";
    default:
        return {};
    }
}

// The store's records live at base_ in the editor's undo region. resetUndo commits the first page
// and zeroes the first header.
UndoStore::UndoStore(Editor& ed) : ed_(ed), base_(ed.region(RegionId::Undo).base()) {
    ed_.undo = this;
    resetUndo();
}

// Detaches only if the editor still points at this store.
UndoStore::~UndoStore() {
    if (ed_.undo == this) ed_.undo = nullptr;
}

bool UndoStore::editBufferCurrent() const {
    return ed_.current == kEditBuffer;
}

// Reads through memcpy because a record starts wherever the previous record's text ends, at any
// byte offset.
std::uint32_t UndoStore::field(std::uint32_t offset, int index) const {
    std::uint32_t value;
    std::memcpy(&value, base_ + offset + 4 * index, 4);
    return value;
}

void UndoStore::setField(std::uint32_t offset, int index, std::uint32_t value) {
    std::memcpy(base_ + offset + 4 * index, &value, 4);
}

char* UndoStore::textOf(std::uint32_t offset) const {
    return base_ + offset + kUndoHeaderSize;
}

// Copies the whole 32-byte header in stored field order.
UndoRecordHeader UndoStore::header(std::uint32_t offset) const {
    UndoRecordHeader h;
    std::memcpy(&h, base_ + offset, sizeof h);
    return h;
}

// Commits the undo region up to `end`, updating committed_.
platform::ReturnCode UndoStore::makeRoom(std::uint64_t end) {
    return ensureCommitted(ed_, ed_.region(RegionId::Undo), end, committed_);
}

// Decommits every page but the first and commits the first page if none is held. It then zeroes
// the header at 0, leaving a single kind-0 record with forward 0. If the commit fails, committed_
// stays 0; openUndoRecord then refuses changes, and recordOffsets returns nothing.
void UndoStore::resetUndo() {
    EditorLock::Guard guard(ed_.lock);
    platform::Region& region = ed_.region(RegionId::Undo);
    if (committed_ > platform::kPageSize) {
        region.decommit(platform::kPageSize, committed_ - platform::kPageSize);
        committed_ = platform::kPageSize;
    }
    if (committed_ == 0 && region.commit(0, platform::kPageSize) == platform::rc::NoError)
        committed_ = platform::kPageSize;
    if (committed_) std::memset(base_, 0, kUndoHeaderSize);
    current_ = 0;
    end_ = kUndoHeaderSize;
    undoAvailable_ = redoAvailable_ = false;
    updateUndoMenu();
    ed_.window().refreshTitle();
}

// A record is extended only when its kind matches and the cursor equals the one saved after its
// last added byte.
bool UndoStore::needNew(std::uint32_t kind, Offset mergeCursor) const {
    // An edit while undone steps lie ahead always starts a record, which drops them.
    if (redoAvailable_ || !undoAvailable_) return true;
    return field(current_, kKind) != kind || field(current_, kLastAppend) != mergeCursor;
}

bool UndoStore::needNewUndoRecord(std::uint32_t kind) const {
    Offset cursor = ed_.buffers[kEditBuffer].cursor;
    // For Backspace the cursor has already moved one byte left, so cursor + 1 is compared.
    return needNew(kind, kind == kUndoBackspace ? cursor + 1 : cursor);
}

bool UndoStore::beginUndoRecord(std::uint32_t kind, Offset position, Offset restoreCursor) {
    // alwaysNew forces a fresh record, so the result is Started or Refused.
    return openUndoRecord({kind, position, restoreCursor, 0, true, 0}) != UndoStart::Refused;
}

UndoStart UndoStore::openUndoRecord(const UndoChange& change) {
    // With another buffer current, nothing is recorded, and the record* calls return early.
    if (!editBufferCurrent()) return UndoStart::Started;
    bool fresh = change.alwaysNew || needNew(change.kind, change.mergeCursor);
    // A new record starts just after the current record's text. When nothing can be undone, it
    // starts at current_ itself, overwriting the first (kind-0 or undone) record.
    std::uint64_t start =
        undoAvailable_ ? current_ + kUndoHeaderSize + field(current_, kTextLength) : current_;
    // For example, with current_ 0 holding 10 bytes of text, a fresh record of 4 bytes needs 42 +
    // 32 + 4 = 78.
    std::uint64_t need = fresh ? start + kUndoHeaderSize + change.bytes : end_ + change.bytes;
    // A new record drops the undone steps beyond it: their pages go back.
    if (fresh && redoAvailable_) trimCommitted(ed_.region(RegionId::Undo), need, committed_);
    if (committed_ == 0 || makeRoom(need) != platform::rc::NoError) {
        // The memory message has been shown; the user may keep the store (and lose the edit)
        // or let it go (and lose the undo steps).
        if (growthFailure_ && !growthFailure_()) return UndoStart::Refused;
        // After the reset the record goes at offset 0, so only its header and bytes are needed.
        resetUndo();
        fresh = true;
        if (committed_ == 0 || makeRoom(kUndoHeaderSize + change.bytes) != platform::rc::NoError)
            return UndoStart::Refused;
    }
    // Extended: the caller appends to the current record.
    if (!fresh) return UndoStart::Extended;
    startRecord(change.kind, change.position, change.restoreCursor);
    return UndoStart::Started;
}

// Links the new record after the current record's text, with forward and back equal to that
// record's size. Setting forward to 0 cuts off any undone records after it. end_ is left just past
// the empty text.
void UndoStore::startRecord(std::uint32_t kind, Offset position, Offset restoreCursor) {
    if (undoAvailable_) {
        std::uint32_t size = kUndoHeaderSize + field(current_, kTextLength);
        setField(current_, kForward, size);
        current_ += size;
        setField(current_, kBack, size);
    }
    setField(current_, kForward, 0);
    setField(current_, kKind, kind);
    setField(current_, kRestore, restoreCursor);
    setField(current_, kPosition, position);
    setField(current_, kTextLength, 0);
    setField(current_, kLastAppend, ed_.buffers[kEditBuffer].cursor);
    setField(current_, kExtra, 0);
    end_ = current_ + kUndoHeaderSize;
    undoAvailable_ = true;
    redoAvailable_ = false;
}

// Only a current record in the edit buffer takes the value.
void UndoStore::setUndoExtra(std::uint32_t value) {
    if (editBufferCurrent() && undoAvailable_) setField(current_, kExtra, value);
}

void UndoStore::setUndoPosition(Offset offset) {
    if (editBufferCurrent() && undoAvailable_) setField(current_, kPosition, offset);
}

// lastAppend follows the cursor even when the byte is dropped, so merging continues. A CR is
// dropped because line ends are kept as one LF. A byte not placed at the end moves the earlier
// bytes up one, keeping the text in buffer order.
void UndoStore::recordUndoByte(char byte, bool atEnd) {
    if (!editBufferCurrent() || !undoAvailable_) return;
    setField(current_, kLastAppend, ed_.buffers[kEditBuffer].cursor);
    // Appending at end_ relies on the current record being the newest, which holds whenever a
    // record was started or extended.
    if (byte == kCr || makeRoom(end_ + 1) != platform::rc::NoError) return;
    char* text = textOf(current_);
    std::uint32_t length = field(current_, kTextLength);
    if (atEnd) {
        text[length] = byte;
    } else {
        std::memmove(text + 1, text, length);
        text[0] = byte;
    }
    setField(current_, kTextLength, length + 1);
    ++end_;
}

// Copies `count` bytes from text + offset, leaving out each CR. For example, "a\r\nb" adds 3
// bytes. Room for all `count` bytes is committed first.
void UndoStore::recordUndoBytes(const char* text, Offset offset, std::uint32_t count) {
    if (!editBufferCurrent() || !undoAvailable_) return;
    setField(current_, kLastAppend, ed_.buffers[kEditBuffer].cursor);
    if (makeRoom(std::uint64_t(end_) + count) != platform::rc::NoError) return;
    char* out = base_ + end_;
    const char* p = text + offset;
    const char* stop = p + count;
    while (p < stop) {
        auto cr = static_cast<const char*>(std::memchr(p, kCr, stop - p));
        const char* runEnd = cr ? cr : stop;
        std::memcpy(out, p, runEnd - p);
        out += runEnd - p;
        p = cr ? cr + 1 : stop;
    }
    std::uint32_t added = static_cast<std::uint32_t>(out - (base_ + end_));
    setField(current_, kTextLength, field(current_, kTextLength) + added);
    end_ += added;
}

// The bytes after the old text move by delta. This record's forward offset and the next record's
// back offset grow by delta, and records further on keep their relative offsets. For example, old
// length 5 and new length 8 turn forward 37 into 40.
void UndoStore::replaceRecordText(std::uint32_t offset, const std::string& text) {
    std::uint32_t old = field(offset, kTextLength);
    std::int64_t delta = std::int64_t(text.size()) - old;
    if (delta != 0) {
        // Later records move with the text; their relative offsets stay valid.
        char* after = textOf(offset) + old;
        std::memmove(after + delta, after, end_ - (offset + kUndoHeaderSize + old));
        end_ = static_cast<std::uint32_t>(end_ + delta);
        setField(offset, kTextLength, static_cast<std::uint32_t>(text.size()));
        if (std::uint32_t forward = field(offset, kForward)) {
            std::uint32_t next = static_cast<std::uint32_t>(offset + forward + delta);
            setField(offset, kForward, static_cast<std::uint32_t>(forward + delta));
            setField(next, kBack, static_cast<std::uint32_t>(field(next, kBack) + delta));
        }
    }
    // The new text is copied only after the move has made or freed its space.
    std::memcpy(textOf(offset), text.data(), text.size());
}

std::string UndoStore::undoMenuText() const {
    return undoAvailable_ ? undoKindText(field(current_, kKind)) : kDefaultUndoText;
}

std::string UndoStore::redoMenuText() const {
    if (!redoAvailable_) return kDefaultRedoText;
    std::uint32_t next = undoAvailable_ ? current_ + field(current_, kForward) : current_;
    return undoKindText(field(next, kKind));
}

void UndoStore::updateUndoMenu() {
    // Nothing is updated while scriptRunState is nonzero.
    if (ed_.scriptRunState.load() != 0) return;
    EditorUi& ui = ed_.window();
    // While another buffer is current, Undo, Redo and the Undo List are shown with their default
    // texts and disabled.
    if (!editBufferCurrent()) {
        ui.setMenuItemText(cmd::Undo, kDefaultUndoText);
        ui.enableMenuItem(cmd::Undo, false);
        ui.setMenuItemText(cmd::Redo, kDefaultRedoText);
        ui.enableMenuItem(cmd::Redo, false);
        ui.enableMenuItem(cmd::UndoList, false);
        return;
    }
    ui.setMenuItemText(cmd::Undo, undoMenuText());
    ui.enableMenuItem(cmd::Undo, undoAvailable_);
    ui.setMenuItemText(cmd::Redo, redoMenuText());
    ui.enableMenuItem(cmd::Redo, redoAvailable_);
    ui.enableMenuItem(cmd::UndoList, undoAvailable_ || redoAvailable_);
    if (!listRefreshSuppressed_) ui.undoListChanged();
}

// Follows the forward offsets from 0 until one is 0, so undone records beyond current_ are
// included.
std::vector<std::uint32_t> UndoStore::recordOffsets() const {
    std::vector<std::uint32_t> offsets;
    if (committed_ == 0) return offsets;
    for (std::uint32_t offset = 0;;) {
        offsets.push_back(offset);
        std::uint32_t forward = field(offset, kForward);
        if (forward == 0) break;
        offset += forward;
    }
    return offsets;
}

std::vector<UndoRecordCopy> UndoStore::records() const {
    std::vector<UndoRecordCopy> all;
    for (std::uint32_t offset : recordOffsets()) {
        UndoRecordHeader h = header(offset);
        all.push_back({offset, h, std::string(textOf(offset), h.textLength)});
    }
    return all;
}

// Item 0 is the fixed first line. Each record with a nonzero kind adds an item such as "Delete
// @120: 3 chars (--> 118)". Undone records keep their redo kind, so their items read "Redo ...".
// currentIndex stays 0 unless a record can be undone. UndoRun takes its step count from the
// distance to it.
UndoListData UndoStore::undoList() const {
    UndoListData list;
    list.items.push_back(undoAvailable_ ? "< Undo everything >" : "< nothing to undo >");
    // Only the headers are read: the list refills after every new step while it is open, and
    // the records' texts may be large.
    for (std::uint32_t offset : recordOffsets()) {
        const UndoRecordHeader h = header(offset);
        // Kind 0 is the header resetUndo zeroes, which is not a step.
        if (h.kind == 0) continue;
        std::string name = undoKindText(h.kind);
        if (!name.empty() && name[0] == '~') name.erase(0, 1);
        name = name.substr(0, name.find('\t'));
        list.items.push_back(name + " @" + std::to_string(h.position) + ": " +
                             std::to_string(h.textLength) + " chars (--> " +
                             std::to_string(h.restoreCursor) + ")");
        if (undoAvailable_ && offset == current_)
            list.currentIndex = static_cast<int>(list.items.size()) - 1;
    }
    list.undoEnabled = undoAvailable_;
    list.redoEnabled = redoAvailable_;
    return list;
}

} // namespace quillet
