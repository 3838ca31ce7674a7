// The ring of recorded mouse events.
#include "editor/dispatch/mouse_recorder.h"

namespace quillet {

const MouseEntry* MouseRecorder::newest() const {
    if (count_ == 0) return nullptr;
    // The newest entry sits count_ - 1 slots after the oldest, wrapping at kRingSize: with read_ 3
    // and count_ 4 it is slot (3 + 4 - 1) % 5 = 1.
    return &ring_[(read_ + count_ - 1) % kRingSize];
}

MouseEntry* MouseRecorder::newest() {
    // The writable overload reuses the const one; casting the constness away is sound because this
    // object itself is not const.
    return const_cast<MouseEntry*>(static_cast<const MouseRecorder*>(this)->newest());
}

bool MouseRecorder::dragInProgress() const {
    const MouseEntry* entry = newest();
    return entry && entry->state == MouseState::Dragging;
}

void MouseRecorder::record(int x, int y, MouseState state) {
    // The ring keeps one slot free, as the write index never reaches the read index.
    if (count_ == kRingSize - 1) {
        *newest() = {x, y, state, x, y};
        return;
    }
    // Start and current position begin equal, so a drag anchors at the place it was recorded even
    // after follow moves x and y.
    ring_[(read_ + count_) % kRingSize] = {x, y, state, x, y};
    ++count_;
}

void MouseRecorder::follow(int x, int y) {
    MouseEntry* entry = newest();
    if (entry && entry->state == MouseState::Dragging) {
        entry->x = x;
        entry->y = y;
    }
}

void MouseRecorder::release() {
    MouseEntry* entry = newest();
    if (entry && entry->state == MouseState::Dragging) entry->state = MouseState::DragEnded;
}

std::optional<MouseEntry> MouseRecorder::pending() const {
    if (count_ == 0) return std::nullopt;
    return ring_[read_];
}

bool MouseRecorder::consume() {
    if (count_ == 0) return false;
    // A lone drag still in progress stays for the next paint; a drag followed by other entries is
    // consumed like any event.
    if (ring_[read_].state == MouseState::Dragging && count_ == 1) return false;
    // The freed slot is reset to an Empty entry at zero.
    ring_[read_] = {};
    read_ = (read_ + 1) % kRingSize;
    --count_;
    return count_ != 0;
}

void MouseRecorder::clear() {
    ring_.fill({});
    read_ = count_ = 0;
    // The dragging flag is reset with the ring, so no anchored block outlives a clear.
    dragging = false;
}

} // namespace quillet
