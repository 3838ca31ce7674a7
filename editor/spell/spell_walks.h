// The spell checker's two walks over the current buffer, each on a thread of its own while the
// dialog that started it waits: the check walk stops at the first word the dictionary does not
// hold; the add walk puts every word of the text into the dictionary.
//
// Each walk reads the buffer in batches under the editor lock and tells its dialog what happened
// through a small interface, called on the walk's thread (the window posts the calls on to the
// dialog). Between batches it ends when its stop flag is set or the Escape key is held down.
// While a walk runs, Editor::spellRunning is set: script runs from keys and menus are refused.
#pragma once

#include "editor/spell/dictionary.h"
#include "platform/return_codes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace quillet {
struct Editor;
}

namespace quillet::spell {

// What the check walk tells its dialog; every call comes from the walk's thread and is its last
// act but for `progress`.
class CheckView {
public:
    virtual ~CheckView() = default;
    // The share of the range checked, in percent, whenever it changes.
    virtual void progress(int percent) = 0;
    // A word the dictionary lacks: it is highlighted, the cursor is at its end and its line is
    // shown.
    virtual void unknownWord(const std::string& word) = 0;
    // The end of the range was reached: the dialog closes.
    virtual void endOfRange() = 0;
    // The walk ended early (the stop flag, Escape held, or a dictionary without an image).
    virtual void stopped() = 0;
};

// What both walks have: the thread, its stop flag and running flag (with the editor's
// spellRunning beside it), and the Escape key it reads.
class SpellWalk {
public:
    SpellWalk(Editor& ed, Dictionary& dict, const std::atomic<bool>& escapeHeld)
        : ed_(ed), dict_(dict), escape_(escapeHeld) {}
    ~SpellWalk(); // stops a running walk and waits for it
    SpellWalk(const SpellWalk&) = delete;
    SpellWalk& operator=(const SpellWalk&) = delete;

    // Asks the walk to end at its next batch; does not wait.
    void stop() { stop_ = true; }
    // Waits for the walk's thread. Not with the editor lock held.
    void wait();
    bool running() const { return running_; }

protected:
    // Runs `body` on a new thread with the running flags set for its life. False when a walk
    // runs already.
    bool launch(std::function<void()> body);
    // The stop flag or the Escape key asks the walk to end.
    bool told() const { return stop_ || escape_; }

    Editor& ed_;
    Dictionary& dict_;

private:
    const std::atomic<bool>& escape_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
};

class SpellCheck : public SpellWalk {
public:
    using SpellWalk::SpellWalk;
    ~SpellCheck() { // the walk reads the members below: it ends before they go
        stop();
        wait();
    }

    // Go: starts the walk. Unless it stopped at an unknown word last time, it takes a fresh
    // range: the highlighted block, else the whole buffer with `fromTop`, else the cursor to the
    // end. False when a walk runs already.
    bool start(CheckView& view, bool fromTop);
    // Change: the highlighted unknown word is replaced by `text` (insertText, which deletes the
    // block first); the range follows the change and the next walk goes on behind the new text.
    platform::ReturnCode change(std::string_view text);
    bool stoppedAtWord() const { return atWord_; }
    // Forgets a word stopped at: the next Go takes a fresh range.
    void reset() { atWord_ = false; }

private:
    void run(CheckView& view);

    // Touched by the walk while it runs and by the dialog between walks.
    bool atWord_ = false;
    std::uint32_t start_ = 0, end_ = 0, scan_ = 0;
    std::string word_;
};

// What the add walk tells its dialog, on the walk's thread.
class AddView {
public:
    virtual ~AddView() = default;
    virtual void progress(int percent) = 0;
    // The walk has ended (`result` tells how); its last act.
    virtual void finished() = 0;
};

struct AddResult {
    platform::ReturnCode rc = platform::rc::NoError; // 8: the grown list did not fit
    std::size_t added = 0;
    bool stopped = false;
};

class AddWords : public SpellWalk {
public:
    using SpellWalk::SpellWalk;
    ~AddWords() {
        stop();
        wait();
    }

    // Adds every word of the highlighted block, or of the whole buffer, to the dictionary. The
    // words are gathered batch by batch and merged into the list in one pass at the end (also
    // after a stop: the words gathered so far go in).
    bool start(AddView& view);
    // After the walk has ended (wait first).
    const AddResult& result() const { return result_; }

private:
    void run(AddView& view);

    AddResult result_;
};

// The first word of the highlighted block, or of the whole buffer, that fits an entry (a new
// dictionary's word); empty when the text has none.
std::string firstWordOfText(Editor& ed);

} // namespace quillet::spell
