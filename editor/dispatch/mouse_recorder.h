// The mouse recorder: button and motion events of the first button kept in a small ring until the
// painter turns their positions into text offsets.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace quillet {

enum class MouseState : std::uint8_t {
    Empty = 0,
    Click = 1,
    ShiftClick = 0x11,
    Dragging = 2,
    DragEnded = 3,
    DoubleClick = 4,
};

// A pointer position in the client window: pixels from its top-left corner.
struct MouseEntry {
    int x = 0;
    int y = 0;
    MouseState state = MouseState::Empty;
    // Where the event was recorded: a drag anchors its block there even when the pointer has
    // moved on before the first paint.
    int startX = 0;
    int startY = 0;
};

class MouseRecorder {
public:
    static constexpr int kRingSize = 5;

    // Records an event; when the ring is full the newest entry is replaced.
    void record(int x, int y, MouseState state);
    // Motion with the button held: the newest entry follows the pointer while it is a drag.
    void follow(int x, int y);
    // The button was let go: a drag in progress ends.
    void release();

    // The oldest event the painter has not consumed.
    std::optional<MouseEntry> pending() const;
    // After a paint: the oldest event is done, unless it is a drag still in progress (the
    // newest entry), which is applied again at every paint while the pointer rests. True when
    // another event waits.
    bool consume();
    bool empty() const { return count_ == 0; }
    // The newest event is a drag still in progress.
    bool dragInProgress() const;
    void clear();

    // Set while a drag has anchored the block (the painter keeps it).
    bool dragging = false;

private:
    std::array<MouseEntry, kRingSize> ring_{};
    int read_ = 0;
    int count_ = 0;
    MouseEntry* newest();
    const MouseEntry* newest() const;
};

} // namespace quillet
