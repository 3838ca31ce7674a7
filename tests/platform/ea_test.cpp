// Full-EA lists byte for byte, malformed lists, and attributes kept as Linux user attributes.
#include "platform/ea.h"

#include "platform/file_info.h"
#include "platform/files.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/xattr.h>

namespace {

using platform::EaEntry;
namespace rc = platform::rc;
using testing_support::TempDir;

// Each int is narrowed to char, so values above 127, such as 0x80 or 0xFD, keep their bit pattern
// in the string.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out.push_back(char(v));
    return out;
}

// Two entries, the second with flags 0x80, which kFea2 and kFea encode byte for byte in the two
// list layouts.
const std::vector<EaEntry> kEntries = {{0, "AB", "xyz"}, {0x80, "C", "q"}};

// Each entry padded to 4 bytes; the last entry's offset is 0.
// clang-format off
const std::string kFea2 = bytes({32, 0, 0, 0,
                                 16, 0, 0, 0,  0, 2, 3, 0,  'A', 'B', 0,  'x', 'y', 'z',  0, 0,
                                 0, 0, 0, 0,  0x80, 1, 1, 0,  'C', 0,  'q',  0});
// The same two entries without per-entry offsets or padding; its leading count is the whole list's
// length.
const std::string kFea = bytes({21, 0, 0, 0,
                                0, 2, 3, 0,  'A', 'B', 0,  'x', 'y', 'z',
                                0x80, 1, 1, 0,  'C', 0,  'q'});
// clang-format on

bool sameEntries(const std::vector<EaEntry>& a, const std::vector<EaEntry>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].flags != b[i].flags || a[i].name != b[i].name || a[i].value != b[i].value)
            return false;
    }
    return true;
}

// Round trip in both layouts: building from kEntries must give the tables exactly, parsing each
// table gives kEntries back, and converting kFea must give the padded kFea2.
TEST(EaLists, BuildAndParseByteExact) {
    std::string built;
    ASSERT_EQ(platform::buildFea2List(kEntries, built), 0u);
    EXPECT_EQ(built, kFea2);
    ASSERT_EQ(platform::buildFeaList(kEntries, built), 0u);
    EXPECT_EQ(built, kFea);

    std::vector<EaEntry> parsed;
    ASSERT_EQ(platform::parseFea2List(kFea2, parsed), 0u);
    EXPECT_TRUE(sameEntries(parsed, kEntries));
    ASSERT_EQ(platform::parseFeaList(kFea, parsed), 0u);
    EXPECT_TRUE(sameEntries(parsed, kEntries));

    std::string converted;
    ASSERT_EQ(platform::feaListToFea2List(kFea, converted), 0u);
    EXPECT_EQ(converted, kFea2);

    // An empty list is only its 4-byte count and parses to no entries, not to an error.
    ASSERT_EQ(platform::buildFea2List({}, built), 0u);
    EXPECT_EQ(built, bytes({4, 0, 0, 0}));
    ASSERT_EQ(platform::parseFea2List(built, parsed), 0u);
    EXPECT_TRUE(parsed.empty());
}

// 540 is 538 rounded up to the next multiple of 4, the per-entry padding that kFea2 shows.
TEST(EaLists, JumpMarkEntrySize) {
    EXPECT_EQ(platform::fea2EntryBytes(9, 520), 538u);
    EXPECT_EQ(platform::fea2EntryPadded(9, 520), 540u);
}

TEST(EaLists, UnpaddedOffsetsAreAccepted) {
    // Entries whose next-entry offset is their bare length, as a list converted in place has.
    // clang-format off
    std::string list = bytes({4 + 14 + 11, 0, 0, 0,
                              14, 0, 0, 0,  0, 2, 3, 0,  'A', 'B', 0,  'x', 'y', 'z',
                              0, 0, 0, 0,  0x80, 1, 1, 0,  'C', 0,  'q'});
    // clang-format on
    std::vector<EaEntry> parsed;
    // The missing pad bytes change nothing: the entries come out the same as from the padded
    // kFea2.
    ASSERT_EQ(platform::parseFea2List(list, parsed), 0u);
    EXPECT_TRUE(sameEntries(parsed, kEntries));
}

// withByte takes its string by value, so each case is a fresh copy of a valid list with one byte
// overwritten. Every case must give EaListInconsistent.
TEST(EaLists, MalformedListsAreRefused) {
    auto withByte = [](std::string s, std::size_t at, int value) {
        s[at] = char(value);
        return s;
    };
    struct Case {
        const char* what;
        std::string fea2;
    };
    // kFea2 is 32 bytes (4 + 16 + 12). A count of 33, a cut at 31 bytes, or an offset running past
    // byte 32 each point beyond the data. An offset of 8 lands inside the 16-byte first entry, and
    // 28 leaves no room for the second entry.
    const Case cases[] = {
        {"empty", ""},
        {"short count", bytes({4, 0, 0})},
        {"count below 4", bytes({3, 0, 0, 0})},
        {"count beyond the bytes", withByte(kFea2, 0, 33)},
        {"cut list", kFea2.substr(0, 31)},
        {"cut header", bytes({10, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"value past the end", withByte(kFea2, 26, 9)},
        {"name past the end", withByte(kFea2, 25, 200)},
        {"offset inside the entry", withByte(kFea2, 4, 8)},
        {"offset past the end", withByte(kFea2, 4, 32)},
        {"offset to the very end", withByte(kFea2, 4, 28)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<EaEntry> parsed;
        EXPECT_EQ(platform::parseFea2List(c.fea2, parsed), rc::EaListInconsistent);
    }
    // The FEA layout gets the same checks: a cut list, a leading count that does not match the 21
    // bytes there, and a changed byte at 6 that must be refused.
    std::vector<EaEntry> parsed;
    EXPECT_EQ(platform::parseFeaList(kFea.substr(0, 20), parsed), rc::EaListInconsistent);
    EXPECT_EQ(platform::parseFeaList(withByte(kFea, 0, 22), parsed), rc::EaListInconsistent);
    EXPECT_EQ(platform::parseFeaList(withByte(kFea, 0, 7), parsed), rc::EaListInconsistent);
    EXPECT_EQ(platform::parseFeaList(withByte(kFea, 6, 60), parsed), rc::EaListInconsistent);

    // Building checks lengths as well: an empty name, a 256-byte name and a 65536-byte value are
    // each InvalidParameter.
    std::string out;
    EXPECT_EQ(platform::buildFea2List({{0, "", "x"}}, out), rc::InvalidParameter);
    EXPECT_EQ(platform::buildFea2List({{0, std::string(256, 'n'), "x"}}, out),
              rc::InvalidParameter);
    EXPECT_EQ(platform::buildFea2List({{0, "N", std::string(65536, 'v')}}, out),
              rc::InvalidParameter);
}

// Fixture for tests on real files. It is skipped where the temp folder's file system refuses user
// attributes, and otherwise makes one small file to hold them.
class FileEas : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::userEasSupported(dir.path()))
            GTEST_SKIP() << "the test folder's file system keeps no user attributes";
        path = dir.write("file.c", "text");
    }
    // Reads every attribute as one FEA2 list and sorts it by name, so the checks don't depend on
    // the order the file system lists attributes in.
    std::vector<EaEntry> readBack(const std::string& p) {
        std::string list;
        EXPECT_EQ(platform::readAllEas(p, list), 0u);
        std::vector<EaEntry> entries;
        EXPECT_EQ(platform::parseFea2List(list, entries), 0u);
        std::sort(entries.begin(), entries.end(),
                  [](const EaEntry& a, const EaEntry& b) { return a.name < b.name; });
        return entries;
    }
    TempDir dir;
    std::string path;
};

// A fresh file has a list size of 4, the bare count, and reads back with no entries.
TEST_F(FileEas, WriteReadAndSize) {
    std::uint32_t size = 0;
    ASSERT_EQ(platform::eaListSize(path, size), 0u);
    EXPECT_EQ(size, 4u);
    EXPECT_TRUE(readBack(path).empty());

    // The values have leading bytes above 127 and a 520-byte run of zeros, showing binary values
    // pass through unchanged.
    const std::string type = bytes({0xFD, 0xFF, 14, 0}) + "Quillet Edited";
    std::string marks(520, '\0');
    std::string list;
    ASSERT_EQ(platform::buildFea2List({{0, ".TYPE", type}, {0, "KV.JUMPMK", marks}}, list), 0u);
    ASSERT_EQ(platform::writeEas(path, list), 0u);

    // Reads the Linux attribute directly: the entry's name gains the user. prefix, and its value
    // bytes are stored as they are.
    char raw[64];
    ASSERT_EQ(::getxattr(path.c_str(), "user..TYPE", raw, sizeof raw), ssize_t(type.size()));
    EXPECT_EQ(std::string(raw, type.size()), type) << "stored as the value stands in the entry";

    std::vector<EaEntry> entries = readBack(path);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, ".TYPE");
    EXPECT_EQ(entries[0].value, type);
    EXPECT_EQ(entries[1].name, "KV.JUMPMK");
    EXPECT_EQ(entries[1].value, marks);

    // The reported size is the FEA2 list size: 4 for the count plus each padded entry, with 540
    // for the 9-letter name and 520-byte value. queryPathInfo must report the same eaSize.
    ASSERT_EQ(platform::eaListSize(path, size), 0u);
    EXPECT_EQ(size, 4 + platform::fea2EntryPadded(5, type.size()) + 540);
    platform::FileInfo info;
    ASSERT_EQ(platform::queryPathInfo(path, info), 0u);
    EXPECT_EQ(info.eaSize, size);

    // A name that isn't there is reported through found, with a success code rather than an error.
    std::string value;
    bool found = false;
    ASSERT_EQ(platform::readEa(path, "KV.JUMPMK", value, &found), 0u);
    EXPECT_TRUE(found);
    EXPECT_EQ(value.size(), 520u);
    ASSERT_EQ(platform::readEa(path, "NONE", value, &found), 0u);
    EXPECT_FALSE(found);

    // readEas answers the names in the order asked. A missing name still gets an entry, with an
    // empty value.
    ASSERT_EQ(platform::readEas(path, {"KV.JUMPMK", "MISSING", ".TYPE"}, list), 0u);
    ASSERT_EQ(platform::parseFea2List(list, entries), 0u);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].value.size(), 520u);
    EXPECT_EQ(entries[1].name, "MISSING");
    EXPECT_TRUE(entries[1].value.empty());
    EXPECT_EQ(entries[2].value, type);
}

// An entry with an empty value deletes that attribute. Deleting one that was never set (GONE) is
// not an error. OTHER, set straight through setxattr and not named in the list, is left alone.
TEST_F(FileEas, EmptyValueDeletesAndOthersAreKept) {
    ::setxattr(path.c_str(), "user.OTHER", "keep", 4, 0);
    std::string list;
    ASSERT_EQ(platform::buildFea2List({{0, "A", "1"}, {0, "B", "2"}}, list), 0u);
    ASSERT_EQ(platform::writeEas(path, list), 0u);
    ASSERT_EQ(platform::buildFea2List({{0, "A", ""}, {0, "GONE", ""}}, list), 0u);
    ASSERT_EQ(platform::writeEas(path, list), 0u);
    std::vector<EaEntry> entries = readBack(path);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "B");
    EXPECT_EQ(entries[1].name, "OTHER");
    std::vector<std::string> names;
    ASSERT_EQ(platform::listEaNames(path, names), 0u);
    EXPECT_EQ(names.size(), 2u);

    // A cut list is refused, and writing to a missing file is FileNotFound.
    EXPECT_EQ(platform::writeEas(path, kFea2.substr(0, 20)), rc::EaListInconsistent);
    EXPECT_EQ(platform::writeEas(dir.file("missing"), list), rc::FileNotFound);
}

// The same calls work through an open File instead of a path.
TEST_F(FileEas, ThroughAnOpenFile) {
    platform::File f;
    ASSERT_EQ(f.open(path, platform::openForUpdate()), 0u);
    ASSERT_EQ(platform::writeEas(f, kFea2), 0u);
    std::string list;
    ASSERT_EQ(platform::readAllEas(f, list), 0u);
    std::vector<EaEntry> entries;
    ASSERT_EQ(platform::parseFea2List(list, entries), 0u);
    EXPECT_EQ(entries.size(), 2u);
    std::uint32_t size = 0;
    ASSERT_EQ(platform::eaListSize(f, size), 0u);
    // The count plus both padded entries, the full 32 bytes of kFea2.
    EXPECT_EQ(size, 4u + 16 + 12);
    EXPECT_EQ(entries[0].flags, 0) << "the critical flag is not kept";
}

// copyUserEas works on raw descriptors and carries both attributes over to the empty target.
TEST_F(FileEas, CopyBetweenFiles) {
    std::string target = dir.write("copy.c", "");
    ASSERT_EQ(platform::writeEas(path, kFea2), 0u);
    platform::File from, to;
    ASSERT_EQ(from.open(path, platform::openForReading()), 0u);
    ASSERT_EQ(to.open(target, platform::openForUpdate()), 0u);
    ASSERT_EQ(platform::copyUserEas(from.fd(), to.fd()), 0u);
    EXPECT_EQ(readBack(target).size(), 2u);
}

// Where setxattr fails with ENOTSUP, reads still succeed with an empty list of size 4, while
// writing a non-empty list is NeedEas.
TEST(EaUnsupported, FileSystemWithoutUserAttributes) {
    const std::string path = "/proc/self/status";
    if (::setxattr(path.c_str(), "user.x", "1", 1, 0) == 0 || errno != ENOTSUP)
        GTEST_SKIP() << "/proc does not refuse user attributes here";
    std::string list;
    ASSERT_EQ(platform::readAllEas(path, list), 0u);
    EXPECT_EQ(list, bytes({4, 0, 0, 0}));
    std::uint32_t size = 0;
    ASSERT_EQ(platform::eaListSize(path, size), 0u);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(platform::writeEas(path, kFea2), rc::NeedEas);
}

} // namespace
