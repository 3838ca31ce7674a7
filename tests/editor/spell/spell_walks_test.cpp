// The check walk and the add walk on their threads: the range, the unknown word with its
// highlight and cursor, Skip and Change, progress, stop and Escape, and adding a text's words.
#include "editor/spell/spell_walks.h"

#include "dictionary_image.h"
#include "editor/core/editor.h"
#include "editor/spell/words.h"
#include "test_editor.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

using editor_testing::dictionaryImage;

using namespace quillet;
using namespace quillet::spell;
using editor_testing::TestEditor;

// Records what a walk tells its dialog.
class FakeView : public CheckView, public AddView {
public:
    // The walks call these methods from their own thread, so every write is taken under the mutex.
    void progress(int percent) override {
        std::lock_guard<std::mutex> hold(mutex);
        percents.push_back(percent);
    }
    void unknownWord(const std::string& word) override { record("unknown " + word); }
    void endOfRange() override { record("end"); }
    void stopped() override { record("stopped"); }
    void finished() override { record("finished"); }
    void record(const std::string& what) {
        std::lock_guard<std::mutex> hold(mutex);
        events.push_back(what);
    }
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<int> percents;
};

class WalkTest : public ::testing::Test {
protected:
    // The list "a", "cat", "the", "then" makes "thw", "zzz", "yy" and "xx" the unknown words in
    // the tests below.
    WalkTest() {
        region.reserve(1 << 20);
        EXPECT_EQ(dict.loadImage(dictionaryImage({"a", "cat", "the", "then"})), 0);
    }
    // Runs a check walk to its end and gives what it reported last.
    std::string check(bool fromTop = true) {
        // The view's events are read without the lock only after wait() returns, when the walk
        // thread has finished.
        EXPECT_TRUE(walk.start(view, fromTop));
        walk.wait();
        EXPECT_FALSE(te.ed.spellRunning);
        return view.events.empty() ? "" : view.events.back();
    }
    TestEditor te;
    platform::Region region;
    Dictionary dict{region};
    std::atomic<bool> escape{false};
    // The walk holds references to te, dict and escape, which are declared before it and so are
    // built first.
    SpellCheck walk{te.ed, dict, escape};
    FakeView view;
};

TEST_F(WalkTest, StopsAtTheUnknownWordWithItHighlightedAndTheCursorAtItsEnd) {
    te.load("The cat\nTHEN thw a|");
    EXPECT_EQ(check(), "unknown thw");
    const TextBuffer& b = te.ed.buf();
    EXPECT_EQ(editor_testing::markedText(b), "The cat\nTHEN [thw]| a");
    EXPECT_TRUE(walk.stoppedAtWord());
    // Skip: the walk goes on behind the word and reaches the end.
    EXPECT_EQ(check(), "end");
    EXPECT_EQ(view.percents.back(), 100);
}

TEST_F(WalkTest, WithoutStartAtTopTheRangeRunsFromTheCursor) {
    te.load("thw |cat zzz");
    EXPECT_EQ(check(false), "unknown zzz");
    te.load("thw |cat");
    // reset forgets where the last walk stopped, so the next start begins a fresh range in the
    // newly loaded text.
    walk.reset();
    EXPECT_EQ(check(false), "end");
}

TEST_F(WalkTest, AHighlightedBlockIsTheRange) {
    te.load("xx cat yy zz|");
    // Offsets 3 to 7 cover "cat " only. Widening to 9 takes in "yy", and the block wins over
    // start-at-top.
    editor_testing::highlight(te.ed, 3, 7);
    EXPECT_EQ(check(false), "end") << "only 'cat' is in the block";
    editor_testing::highlight(te.ed, 3, 9);
    walk.reset();
    EXPECT_EQ(check(), "unknown yy");
}

TEST_F(WalkTest, ChangeReplacesTheWordAndTheRangeFollows) {
    te.load("thw cat thw|");
    EXPECT_EQ(check(), "unknown thw");
    // "thw" becomes "then", one byte longer, and the range end moves by the same amount, so the
    // second "thw" is still checked.
    ASSERT_EQ(walk.change("then"), 0);
    EXPECT_EQ(te.bytes(), "then cat thw");
    EXPECT_EQ(check(), "unknown thw") << "the second thw still lies in the range";
    ASSERT_EQ(walk.change("the"), 0);
    EXPECT_EQ(check(), "end");
    EXPECT_EQ(te.bytes(), "then cat the");
}

TEST_F(WalkTest, AWordTooLongForAnEntryIsUnknownNotACrash) {
    const std::string longWord(400, 'q');
    te.load("cat " + longWord + " a|");
    EXPECT_EQ(check(), "unknown " + longWord);
}

TEST_F(WalkTest, StopAndEscapeEndTheWalkSilently) {
    te.load("cat cat cat|");
    // A raised escape flag ends the walk with "stopped" instead of a result.
    escape = true;
    EXPECT_EQ(check(), "stopped");
    escape = false;
    walk.stop(); // a stop before the start is forgotten by the start
    EXPECT_EQ(check(), "end");
    // With the dictionary cleared, the walk stops at once.
    dict.clear();
    EXPECT_EQ(check(), "stopped") << "no dictionary";
}

TEST_F(WalkTest, ProgressRisesToTheEnd) {
    std::string text;
    // 20000 repetitions of the 8-byte "cat the " make a 160000-byte text, long enough to report
    // progress at least twice.
    for (int i = 0; i < 20000; ++i)
        text += "cat the ";
    te.load(text + "|");
    EXPECT_EQ(check(), "end");
    ASSERT_GE(view.percents.size(), 2u);
    EXPECT_TRUE(std::is_sorted(view.percents.begin(), view.percents.end()));
    EXPECT_EQ(view.percents.back(), 100);
}

TEST_F(WalkTest, AddWalkPutsEveryWordOfTheTextIntoTheList) {
    te.load("Zebra yes, zoo: don't 123 Zebra|");
    AddWords add(te.ed, dict, escape);
    ASSERT_TRUE(add.start(view));
    add.wait();
    EXPECT_EQ(view.events.back(), "finished");
    EXPECT_EQ(add.result().rc, 0);
    // The four new words are zebra, yes, zoo and don't. The second "Zebra" is already present, and
    // "123" is not a word.
    EXPECT_EQ(add.result().added, 4u);
    EXPECT_EQ(dict.image(),
              dictionaryImage({"a", "cat", "don't", "the", "then", "yes", "zebra", "zoo"}));
    EXPECT_FALSE(te.ed.spellRunning);
}

TEST_F(WalkTest, AddWalkTakesTheBlockAndStopsOnEscape) {
    te.load("one two three|");
    // Offsets 4 to 7 cover "two" only.
    editor_testing::highlight(te.ed, 4, 7);
    AddWords add(te.ed, dict, escape);
    ASSERT_TRUE(add.start(view));
    add.wait();
    EXPECT_TRUE(dict.lookup("two"));
    EXPECT_FALSE(dict.lookup("one"));
    EXPECT_EQ(firstWordOfText(te.ed), "one") << "the highlight went off at the end";
    // With escape raised, the second add walk ends stopped before adding "three".
    escape = true;
    ASSERT_TRUE(add.start(view));
    add.wait();
    EXPECT_TRUE(add.result().stopped);
    EXPECT_FALSE(dict.lookup("three"));
}

TEST_F(WalkTest, FirstWordOfTheTextForANewDictionary) {
    te.load("12 Hello world|");
    // The first word is lowercased and digits are skipped. Text with no word gives "".
    EXPECT_EQ(firstWordOfText(te.ed), "hello");
    te.load("12 34|");
    EXPECT_EQ(firstWordOfText(te.ed), "");
}

} // namespace
