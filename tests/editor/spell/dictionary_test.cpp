// The dictionary image: lookup, insertion point, add and remove byte for byte, the whole-image
// checks that refuse damaged files, the lock, and the merge of a text's words.
#include "editor/spell/dictionary.h"

#include "dictionary_image.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using editor_testing::dictionaryImage;

using namespace quillet::spell;
using testing_support::TempDir;

// The dictionary image lives in a region that the fixture reserves at 1 MiB. Tests that need
// growth to fail build their own one-page region instead.
class DictionaryTest : public ::testing::Test {
protected:
    DictionaryTest() { region.reserve(1 << 20); }
    // A failed ASSERT here returns only from this helper, so the calling test goes on with an
    // unloaded dictionary.
    void take(const std::vector<std::string>& words) {
        ASSERT_EQ(dict.loadImage(dictionaryImage(words)), 0);
    }
    platform::Region region;
    Dictionary dict{region};
    TempDir dir;
};

TEST_F(DictionaryTest, LookupIgnoresCaseAndLeavesTheInsertionPoint) {
    take({"the", "then"});
    EXPECT_TRUE(dict.lookup("The"));
    EXPECT_TRUE(dict.lookup("THEN"));
    // After a hit, the insertion point is the matched word's index. After a miss, it is where the
    // word would go: "thw" sorts after "then" (index 2), while "a" and the prefix "th" both go to
    // 0.
    EXPECT_EQ(dict.insertionPoint(), 2u);
    EXPECT_FALSE(dict.lookup("thw"));
    EXPECT_EQ(dict.insertionPoint(), 2u) << "thw comes after then";
    EXPECT_FALSE(dict.lookup("a"));
    EXPECT_EQ(dict.insertionPoint(), 0u);
    EXPECT_FALSE(dict.lookup("th"));
    EXPECT_EQ(dict.insertionPoint(), 0u) << "a prefix comes before the longer word";
}

TEST_F(DictionaryTest, AddingZebraStoresItBetweenYesAndZooAndGrowsBySevenBytes) {
    take({"yes", "zoo"});
    const std::size_t before = dict.image().size();
    EXPECT_TRUE(dict.add("Zebra"));
    EXPECT_EQ(dict.image(), dictionaryImage({"yes", "zebra", "zoo"}));
    // Each entry takes two bytes more than its letters, so the five letters of "zebra" add 7
    // bytes.
    EXPECT_EQ(dict.image().size(), before + 7);
    EXPECT_FALSE(dict.add("ZEBRA")) << "present already";
    EXPECT_TRUE(dict.lookup("zoo")) << "the index follows the move";
    EXPECT_TRUE(dict.add("aa"));
    EXPECT_TRUE(dict.add("zz"));
    EXPECT_EQ(dict.image(), dictionaryImage({"aa", "yes", "zebra", "zoo", "zz"}));
    for (const char* w : {"aa", "yes", "zebra", "zoo", "zz"})
        EXPECT_TRUE(dict.lookup(w)) << w;
}

TEST_F(DictionaryTest, RemovingKeepsTheRestFindable) {
    take({"ant", "bee", "cat"});
    EXPECT_FALSE(dict.remove("dog"));
    EXPECT_TRUE(dict.remove("Bee"));
    EXPECT_EQ(dict.image(), dictionaryImage({"ant", "cat"}));
    EXPECT_TRUE(dict.lookup("cat"));
    EXPECT_FALSE(dict.lookup("bee"));
}

TEST_F(DictionaryTest, RemovingTheOnlyWordLeavesTheEndMark) {
    ASSERT_EQ(dict.create("Only"), 0);
    EXPECT_EQ(dict.image(), dictionaryImage({"only"})) << "L + 4 bytes";
    EXPECT_TRUE(dict.remove("only"));
    // An empty list is the two-byte end mark alone, and it still accepts words.
    EXPECT_EQ(dict.image(), std::string(2, '\0'));
    EXPECT_TRUE(dict.add("again")) << "an empty list still takes words";
    EXPECT_EQ(dict.image(), dictionaryImage({"again"}));
}

TEST_F(DictionaryTest, AWordLongerThanAnEntryIsNeverAddedAndNeverFound) {
    take({"a"});
    const std::string longWord(300, 'x');
    EXPECT_FALSE(dict.add(longWord));
    EXPECT_FALSE(dict.lookup(longWord));
    EXPECT_EQ(dict.create(longWord), platform::rc::InvalidParameter);
    // 255 letters is the longest word an entry can hold. 300 letters is refused by add, create and
    // lookup, and so is the empty word.
    const std::string longest(255, 'y');
    take({"a"});
    EXPECT_TRUE(dict.add(longest));
    EXPECT_TRUE(dict.lookup(longest));
    EXPECT_FALSE(dict.add(""));
}

TEST_F(DictionaryTest, SavedFileIsTheImageAndTheLockWritesNothing) {
    take({"one", "two"});
    const std::string path = dir.file("my words.dic");
    ASSERT_EQ(dict.save(path, false), 0);
    EXPECT_EQ(testing_support::readFile(path), dictionaryImage({"one", "two"}));
    EXPECT_TRUE(dict.add("three"));
    // A locked save returns success but leaves the file as it was, even though the list in memory
    // has grown.
    ASSERT_EQ(dict.save(path, true), 0);
    EXPECT_EQ(testing_support::readFile(path), dictionaryImage({"one", "two"})) << "locked";
    EXPECT_TRUE(dict.lookup("three")) << "the list in memory changed";
    platform::Region other;
    other.reserve(1 << 16);
    Dictionary reloaded(other);
    ASSERT_EQ(reloaded.load(path), 0);
    EXPECT_EQ(reloaded.wordCount(), 2u);
}

// Every damaged form is refused whole, before anything is read from it.
TEST_F(DictionaryTest, DamagedImagesAreRefused) {
    const std::string good = dictionaryImage({"ab", "cd"});
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"no end mark", good.substr(0, good.size() - 2)},
        {"half an end mark", good.substr(0, good.size() - 1)},
        {"cut inside a word", good.substr(0, 5)},
        {"bytes after the end mark", good + "x"},
        {"entry without its mark", std::string("\x01\x02"
                                               "ab\0\0",
                                               6)},
        {"length past the end", std::string("\0\x09"
                                            "ab\0\0",
                                            6)},
        {"out of order", dictionaryImage({"cd", "ab"})},
        {"twice the same word", dictionaryImage({"ab", "ab"})},
        {"longer word before its prefix", dictionaryImage({"abc", "ab"})},
        {"text file", "hello\nworld\n"},
    };
    // Each damaged form is tried both from memory and from a file. A refused load must leave the
    // dictionary unloaded and unable to find "ab".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(validImage(c.bytes));
        EXPECT_EQ(dict.loadImage(c.bytes), kFormatError);
        EXPECT_FALSE(dict.loaded());
        EXPECT_FALSE(dict.lookup("ab"));
        const std::string path = dir.write("bad.dic", c.bytes);
        EXPECT_EQ(dict.load(path), kFormatError);
    }
    EXPECT_TRUE(validImage(std::string(2, '\0'))) << "an empty list";
    EXPECT_EQ(dict.loadImage(good), 0);
}

TEST_F(DictionaryTest, MissingFilesFoldersAndOversizedFilesAreRefusedWithTheirCodes) {
    EXPECT_EQ(dict.load(dir.file("none.dic")), platform::rc::FileNotFound);
    // A folder is not a file, so loading it gives some nonzero code.
    EXPECT_NE(dict.load(dir.path()), 0);
    platform::Region small;
    small.reserve(platform::kPageSize);
    Dictionary tiny(small);
    std::vector<std::string> many;
    // Each of the 2000 words has 7 letters and costs 9 bytes, so the image is 18002 bytes, too big
    // for a one-page region.
    for (int i = 0; i < 2000; ++i)
        many.push_back("w" + std::to_string(100000 + i));
    const std::string path = dir.write("big.dic", dictionaryImage(many));
    EXPECT_EQ(tiny.load(path), platform::rc::NotEnoughMemory);
    EXPECT_FALSE(tiny.loaded());
}

TEST_F(DictionaryTest, GrowthBeyondTheRegionIsRefused) {
    platform::Region small;
    small.reserve(platform::kPageSize);
    Dictionary tiny(small);
    ASSERT_EQ(tiny.create("a"), 0);
    int added = 0;
    // The loop stops at the first refused add. The test then checks that the refusal is flagged
    // and that the image is still whole.
    for (int i = 0; i < 1000 && tiny.add("word" + std::to_string(1000 + i)); ++i)
        ++added;
    EXPECT_LT(added, 1000);
    EXPECT_TRUE(tiny.memoryRefused());
    EXPECT_TRUE(validImage(tiny.image())) << "a refused add leaves the image whole";
}

TEST_F(DictionaryTest, SortedWordsMergeInOnePass) {
    take({"bee", "dog"});
    std::size_t added = 0;
    // Only words not already present are counted, so "bee" is merged without being counted: ant,
    // cat and emu give 3.
    ASSERT_EQ(dict.addSorted({"ant", "bee", "cat", "emu"}, &added), 0);
    EXPECT_EQ(added, 3u);
    EXPECT_EQ(dict.image(), dictionaryImage({"ant", "bee", "cat", "dog", "emu"}));
    EXPECT_TRUE(dict.lookup("emu"));
    // Input that is not sorted is refused with InvalidParameter.
    EXPECT_EQ(dict.addSorted({"cat", "ant"}), platform::rc::InvalidParameter) << "not sorted";
}

} // namespace
