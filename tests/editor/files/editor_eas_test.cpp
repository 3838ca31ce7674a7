// The editor's extended attributes: the type test, jump-mark values, and the lists for new and
// updated files.
#include "editor/files/editor_eas.h"

#include "file_fixture.h"

#include "editor/core/editor.h"
#include "platform/ea.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace quillet;
using files_testing::attribute;
using files_testing::FileTest;
using files_testing::markAsEditors;
using files_testing::setAttribute;
using files_testing::typedValue;
using platform::EaEntry;
namespace eat = platform::eat;

// Writes a 16-bit value as two bytes, low byte first; for example, 0x0102 becomes "\x02\x01".
std::string word(std::uint16_t v) {
    return {char(v & 0xFF), char(v >> 8)};
}

// A multi-valued value: code page, count, then (type,) length and data of each value.
std::string multiValue(std::uint16_t type, std::string_view first) {
    // This is code page 0 and a count of 1. The single value then carries its own ASCII type word
    // and length word before the text.
    std::string v = word(type) + word(0) + word(1);
    v += word(eat::Ascii) + word(std::uint16_t(first.size()));
    return v + std::string(first);
}

// Builds a binary jump-mark value: a 32-bit count, then 128 32-bit line slots, all low byte first,
// with slots past the given lines set to zero. That comes to 516 data bytes before they are cut or
// padded to length.
std::string marksValue(std::uint32_t count, const std::vector<std::uint32_t>& lines,
                       std::uint16_t length = kJumpMarksDataLength) {
    std::string data;
    auto put32 = [&data](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data.push_back(char((v >> (8 * i)) & 0xFF));
    };
    put32(count);
    for (std::size_t i = 0; i < 128; ++i)
        put32(i < lines.size() ? lines[i] : 0);
    // The resize cuts or zero-pads the data to the requested length, so a test can offer a mark
    // value of the wrong size. A length under 4 still keeps the count word.
    data.resize(std::size_t(length) >= 4 ? length : 4);
    return typedValue(eat::Binary, data);
}

// A value counts as the editor's when its first value starts with "Quillet Edited", whether typed
// ASCII, binary or multi-valued. A trailing NUL or longer text still matches, while only
// "Quillet", a later value in a list, an unknown type, a length past the bytes, an empty list or a
// one-byte value do not.
TEST(EditorEas, TypeTest) {
    struct {
        const char* what;
        std::string value;
        bool owned;
    } cases[] = {
        {"ASCII exact", typedValue(eat::Ascii, "Quillet Edited"), true},
        {"ended by NUL", typedValue(eat::Ascii, std::string("Quillet Edited\0x", 16)), true},
        {"longer text", typedValue(eat::Ascii, "Quillet Edited file"), true},
        {"binary type", typedValue(eat::Binary, "Quillet Edited"), true},
        {"multi-valued, multi-type", multiValue(eat::Mvmt, "Quillet Edited"), true},
        {"multi-valued, single type", multiValue(eat::Mvst, "Quillet Edited"), true},
        {"other text", typedValue(eat::Ascii, "C Code"), false},
        {"only the start of the type", typedValue(eat::Ascii, "Quillet"), false},
        {"second value of a list",
         multiValue(eat::Mvmt, "Plain Text") + word(eat::Ascii) + word(14) + "Quillet Edited",
         false},
        {"unknown value type", typedValue(0x1234, "Quillet Edited"), false},
        {"length past the bytes", typedValue(eat::Ascii, "Quillet Edited").substr(0, 10), false},
        {"multi-valued with no values",
         word(eat::Mvmt) + word(0) + word(0) + word(eat::Ascii) + word(14) + "Quillet Edited",
         false},
        {"too short for a type", "Q", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case uses the name ".TYPE", so only the value decides the result.
        EXPECT_EQ(isEditorFileType(EaEntry{0, ".TYPE", c.value}), c.owned);
    }
    // The name must match exactly: ".TYPES" with a matching value is still refused.
    EXPECT_FALSE(isEditorFileType(EaEntry{0, ".TYPES", typedValue(eat::Ascii, "Quillet Edited")}));
}

// A count past 128 is cut to the 128 slots, and the zero slots are then dropped. So a count of
// 5000 over {5, 6} yields just {5, 6}, while a count of 1 over {8, 9} reads only 8.
TEST(EditorEas, JumpMarksAreTakenCheckedAndSorted) {
    struct {
        const char* what;
        std::string value;
        bool taken;
        std::vector<std::uint32_t> marks;
    } cases[] = {
        {"as written", marksValue(3, {4, 9, 20}), true, {4, 9, 20}},
        {"zero and repeated lines dropped, rest sorted",
         marksValue(6, {30, 0, 7, 30, 2, 7}),
         true,
         {2, 7, 30}},
        {"count beyond 128 is cut", marksValue(5000, {5, 6}), true, {5, 6}},
        {"count smaller than the entries", marksValue(1, {8, 9}), true, {8}},
        {"another length is ignored", marksValue(2, {1, 2}, 200), false, {11}},
        {"a value shorter than its length word", marksValue(2, {1, 2}).substr(0, 300), false, {11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JumpMarks marks;
        marks.lines[0] = 11;
        marks.count = 1;
        marks.changed = true;
        // A value cut to 300 bytes is refused because its length word still claims the full
        // length.
        EXPECT_EQ(takeJumpMarks({EaEntry{0, "KV.JUMPMK", c.value}}, marks), c.taken);
        // Copies only the first count slots, so the comparison ignores whatever lies in the unused
        // slots.
        std::vector<std::uint32_t> got(marks.lines.begin(), marks.lines.begin() + marks.count);
        EXPECT_EQ(got, c.marks);
        if (c.taken) {
            EXPECT_FALSE(marks.changed);
        }
    }
    // What the editor writes reads back the same.
    JumpMarks marks;
    // This is a round trip: the value jumpMarksValue writes for {3, 17, 400} is taken back with
    // the same 128 slots and a count of 3. The whole value, header included, is 520 bytes.
    assignJumpMarks(marks, std::vector<std::uint32_t>{3, 17, 400});
    JumpMarks back;
    ASSERT_TRUE(takeJumpMarks({EaEntry{0, "KV.JUMPMK", jumpMarksValue(marks)}}, back));
    EXPECT_EQ(back.lines, marks.lines);
    EXPECT_EQ(back.count, 3u);
    EXPECT_EQ(jumpMarksValue(marks).size(), 520u);
}

// This is the file fixture under its own name for the attribute-list cases.
class EditorEasTest : public FileTest {};

TEST_F(EditorEasTest, NewFileListIsTheTemplateWithTheMarksLast) {
    writeTemplate(
        {{0, "Author", typedValue(eat::Ascii, "me")}, {0, "KV.JUMPMK", marksValue(1, {99})}});
    assignJumpMarks(ed.jumpMarks, std::vector<std::uint32_t>{5});
    std::string list;
    ASSERT_TRUE(buildNewFileEAs(ed, session.templatePath, list));
    std::vector<EaEntry> entries;
    // parseFea2List returns 0 when the built list parses, which shows buildNewFileEAs produced a
    // well-formed list.
    ASSERT_EQ(platform::parseFea2List(list, entries), 0u);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, ".TYPE");
    EXPECT_EQ(entries[1].name, "Author");
    EXPECT_EQ(entries[2].name, "KV.JUMPMK");
    EXPECT_EQ(entries[2].value, jumpMarksValue(ed.jumpMarks));
    EXPECT_TRUE(ui.boxes().empty());
}

// A good one-entry template is spoiled in three ways. Its last three bytes are cut; its first four
// bytes, which the case calls the total, are set to 0xFF; or byte 5, which the case calls the name
// length, is set to 0x7F.
TEST_F(EditorEasTest, ABrokenOrMissingTemplateGivesNoList) {
    std::string good;
    ASSERT_EQ(
        platform::buildFeaList({{0, ".TYPE", typedValue(eat::Ascii, "Quillet Edited")}}, good), 0u);
    struct {
        const char* what;
        std::string bytes;
        std::string box;
    } cases[] = {
        {"cut short", good.substr(0, good.size() - 3), "rc = 255"},
        {"total beyond the bytes read", std::string("\xff\x00\x00\x00", 4) + good.substr(4),
         "rc = 255"},
        {"name length beyond the bytes", good.substr(0, 5) + "\x7f" + good.substr(6), "rc = 255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui.events.clear();
        session.templatePath = write("quillet.eas", c.bytes);
        // The list starts non-empty to show that a failed build clears it.
        std::string list = "left over";
        EXPECT_FALSE(buildNewFileEAs(ed, session.templatePath, list));
        EXPECT_TRUE(list.empty());
        ASSERT_EQ(ui.boxes().size(), 1u);
        // The prefix length is the path plus 11 characters, covering " | " and "rc = 255", so
        // anything the box adds after that is ignored.
        EXPECT_EQ(ui.boxes()[0].substr(0, session.templatePath.size() + 11),
                  session.templatePath + " | " + c.box);
    }
    ui.events.clear();
    std::string list;
    // A template that does not exist also fails and shows one box ending " | rc = 2"; the +9
    // covers exactly that text.
    EXPECT_FALSE(buildNewFileEAs(ed, path("absent.eas"), list));
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].substr(0, path("absent.eas").size() + 9),
              path("absent.eas") + " | rc = 2");
}

// The user's own template is written with the default when it is missing, and the default
// serves when it cannot be written; an administrator's template is never made up.
TEST_F(EditorEasTest, AMissingPersonalTemplateIsTheDefault) {
    const std::string custom = writeTemplate({{0, "Author", typedValue(eat::Ascii, "me")}});
    const std::string customBytes = testing_support::readFile(custom);
    // Only the "scripts" folder is created. The "gone" folder never exists, so writing the default
    // there cannot succeed.
    ASSERT_EQ(::mkdir(path("scripts").c_str(), 0700), 0);
    struct {
        const char* what;
        bool personal;
        std::string path;
        bool built;
        const char* box;       // the start of the one box expected, or nothing
        std::string fileAfter; // the template's bytes afterwards; empty: no file
    } cases[] = {
        {"personal, missing: written", true, path("scripts/quillet.eas"), true, nullptr,
         defaultTemplate()},
        {"personal, folder missing: used all the same", true, path("gone/quillet.eas"), true,
         nullptr, ""},
        {"personal, present: read as it is", true, custom, true, nullptr, customBytes},
        {"administered, missing: a box", false, path("admin.eas"), false, " | rc = 2", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui.events.clear();
        session.templatePath = c.path;
        session.personalTemplate = c.personal;
        std::string list;
        EXPECT_EQ(buildTemplateEAs(ed, session, list), c.built);
        if (c.box) {
            ASSERT_EQ(ui.boxes().size(), 1u);
            EXPECT_EQ(ui.boxes()[0].substr(0, c.path.size() + 9), c.path + c.box);
        } else {
            EXPECT_TRUE(ui.boxes().empty());
        }
        // The file exists afterwards exactly when bytes are expected. So the "gone" case builds
        // its list from the default while leaving no file, and the administered case writes none.
        EXPECT_EQ(testing_support::fileExists(c.path), !c.fileAfter.empty());
        EXPECT_EQ(testing_support::readFile(c.path), c.fileAfter);
        // Lists are checked only for the cases that built one: each starts with the editor's type
        // entry and ends with the marks.
        if (!c.built) continue;
        std::vector<EaEntry> entries;
        ASSERT_EQ(platform::parseFea2List(list, entries), 0u);
        ASSERT_FALSE(entries.empty());
        EXPECT_TRUE(isEditorFileType(entries.front()));
        EXPECT_EQ(entries.back().name, "KV.JUMPMK");
    }
}

TEST_F(EditorEasTest, UpdatedListKeepsOtherAttributesAndReplacesTheMarks) {
    // The test is skipped where the temporary folder cannot store user attributes, since every
    // step here reads or writes them.
    if (!easHere()) GTEST_SKIP() << "the test folder's file system keeps no user attributes";
    std::string file = write("a.c", "x\n");
    markAsEditors(file);
    setAttribute(file, "Author", typedValue(eat::Ascii, "me"));
    setAttribute(file, "KV.JUMPMK", marksValue(1, {3}));
    assignJumpMarks(ed.jumpMarks, std::vector<std::uint32_t>{8, 12});

    std::vector<EaEntry> read;
    // readEditorEAs succeeds because the file carries the editor's type, and it fills read with
    // the entries it found.
    EXPECT_TRUE(readEditorEAs(ed, EaPlace{kNoFile, file}, &read));
    EXPECT_EQ(read.size(), 2u);

    std::string list;
    ASSERT_TRUE(buildUpdatedEAs(ed, EaPlace{kNoFile, file}, list));
    ASSERT_EQ(writeEAs(EaPlace{kNoFile, file}, list), 0u);
    EXPECT_EQ(attribute(file, "Author"), typedValue(eat::Ascii, "me"));
    EXPECT_EQ(attribute(file, ".TYPE"), typedValue(eat::Ascii, "Quillet Edited"));
    EXPECT_EQ(attribute(file, "KV.JUMPMK"), jumpMarksValue(ed.jumpMarks));

    // Without a mark value one is appended.
    std::string other = write("b.c", "y\n");
    // This file has an Author attribute but neither a type nor marks.
    setAttribute(other, "Author", typedValue(eat::Ascii, "you"));
    // With no mark value to replace, one carrying the editor's marks is appended, and Author
    // survives.
    ASSERT_TRUE(buildUpdatedEAs(ed, EaPlace{kNoFile, other}, list));
    ASSERT_EQ(writeEAs(EaPlace{kNoFile, other}, list), 0u);
    EXPECT_EQ(attribute(other, "KV.JUMPMK"), jumpMarksValue(ed.jumpMarks));
    // After the update, readEditorEAs still returns false for this file, and no box was shown for
    // either file.
    EXPECT_FALSE(readEditorEAs(ed, EaPlace{kNoFile, other}));
    EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(EditorEasTest, AMarkValueOfAnotherLengthStopsTheUpdate) {
    if (!easHere()) GTEST_SKIP() << "the test folder's file system keeps no user attributes";
    std::string file = write("a.c", "x\n");
    // A 100-byte mark value has a different length from the one the editor reads, so the update
    // stops with one box naming @FindJumpEA and the text of system error 276.
    setAttribute(file, "KV.JUMPMK", marksValue(1, {3}, 100));
    std::string list;
    EXPECT_FALSE(buildUpdatedEAs(ed, EaPlace{kNoFile, file}, list));
    EXPECT_EQ(ui.boxes(), std::vector<std::string>{"@FindJumpEA | " + systemErrorText(276)});
}

TEST_F(EditorEasTest, AFileWithoutAttributesIsNotTheEditors) {
    std::string file = write("plain.c", "x\n");
    std::vector<EaEntry> read{{0, "stale", "x"}};
    // The stale entry is cleared even though the file has no attributes to report.
    EXPECT_FALSE(readEditorEAs(ed, EaPlace{kNoFile, file}, &read));
    EXPECT_TRUE(read.empty());
    // An empty place and a missing file both return false. Only the missing file shows a box
    // (@QueryEAsize with error 2), since exactly one box is expected across all three calls.
    EXPECT_FALSE(readEditorEAs(ed, EaPlace{}));
    EXPECT_FALSE(readEditorEAs(ed, EaPlace{kNoFile, path("missing.c")}));
    EXPECT_EQ(ui.boxes(), std::vector<std::string>{"@QueryEAsize | " + systemErrorText(2)});
}

} // namespace
