// The editor's extended attributes: type test, jump-mark values, and the lists for new and
// updated files.
#include "editor/files/editor_eas.h"

#include "editor/core/editor.h"
#include "editor/files/borrowed_file.h"
#include "editor/files/file_session.h"
#include "platform/file_info.h"
#include "platform/files.h"
#include "platform/shared_data.h"

#include <algorithm>
#include <array>

namespace quillet {

namespace {

using platform::EaEntry;
using platform::ReturnCode;
namespace rc = platform::rc;

// The largest template read: far more than any sensible list of attributes.
constexpr std::uint64_t kLargestTemplate = 1 << 20;

// Reads a little-endian 16-bit word from two bytes; callers make sure both bytes lie inside s.
std::uint32_t get16(std::string_view s, std::size_t at) {
    return std::uint32_t(std::uint8_t(s[at])) | std::uint32_t(std::uint8_t(s[at + 1])) << 8;
}
void put16(std::string& out, std::uint32_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}
// The low half is written first, giving a little-endian 32-bit word.
void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// For these types the value is one type word, one length word and the data.
bool isSingleValuedType(std::uint32_t type) {
    switch (type) {
    case platform::eat::Binary:
    case platform::eat::Ascii:
    case platform::eat::Bitmap:
    case platform::eat::Metafile:
    case platform::eat::Icon:
    case platform::eat::Ea:
    case platform::eat::Asn1:
        return true;
    default:
        return false;
    }
}

// A buffer too small for the list is the code the user knows for it.
ReturnCode listCode(ReturnCode code) {
    return code == rc::BufferOverflow ? rc::InsufficientBuffer : code;
}

void report(Editor& ed, const std::string& caption, ReturnCode code) {
    ed.window().showSystemError(caption, code);
}

// Runs `call` on the open file or on the path.
template <typename ByFile, typename ByPath>
ReturnCode onPlace(const EaPlace& place, ByFile byFile, ByPath byPath) {
    // A descriptor is lent through BorrowedFile, which releases it on return, so the buffer's file
    // stays open for its owner.
    if (place.fd >= 0) {
        BorrowedFile lent(place.fd, place.path);
        return byFile(lent.file());
    }
    return byPath(place.path);
}

ReturnCode listSize(const EaPlace& place, std::uint32_t& size) {
    if (place.fd >= 0) return platform::eaListSize(place.fd, size);
    return platform::eaListSize(place.path, size);
}

// The 32-bit list of `entries`; a failure is shown under `caption` and leaves no list.
bool buildList(Editor& ed, const std::vector<EaEntry>& entries, const char* caption,
               std::string& fea2List) {
    // On failure the list is cleared, so a caller never writes a half-built list.
    ReturnCode code = platform::buildFea2List(entries, fea2List);
    if (code == rc::NoError) return true;
    report(ed, caption, code);
    fea2List.clear();
    return false;
}

EaEntry jumpMarksEntry(const JumpMarks& marks) {
    EaEntry e;
    e.name = std::string(kJumpMarksEa);
    e.value = jumpMarksValue(marks);
    return e;
}

// The value of a "KV.JUMPMK" entry as stored: whether it has the one length the editor writes.
bool hasJumpMarksLength(const EaEntry& e) {
    // The value must be 520 bytes with its length word (offset 2) saying 516; its type word is not
    // checked.
    return e.value.size() == 4u + kJumpMarksDataLength && get16(e.value, 2) == kJumpMarksDataLength;
}

} // namespace

bool findEA(const EaEntry& entry, std::string_view name, std::string_view& data) {
    if (entry.name != name) return false;
    std::string_view v = entry.value;
    // At least a type word and a length word must be present.
    if (v.size() < 4) return false;
    std::uint32_t type = get16(v, 0);
    std::size_t at;
    if (isSingleValuedType(type)) {
        // Single-valued values keep their length at offset 2 and their data from offset 4.
        at = 2;
    } else if (type == platform::eat::Mvmt || type == platform::eat::Mvst) {
        // Code page and count, then the first value's type and length.
        if (v.size() < 10 || get16(v, 4) == 0) return false;
        at = 8;
    } else {
        return false;
    }
    std::uint32_t length = get16(v, at);
    // With a 20-byte value and the length at offset 2, a length of 16 ends exactly at the end (2 +
    // 2 + 16) and is taken, while 17 is refused.
    if (at + 2 + length > v.size()) return false;
    data = v.substr(at + 2, length);
    return true;
}

bool isEditorFileType(const EaEntry& typeEntry) {
    std::string_view data;
    if (!findEA(typeEntry, kTypeEa, data)) return false;
    // The text is cut at its first NUL and then compared as a prefix, so any type text that begins
    // with kEditorFileType counts.
    data = data.substr(0, data.find('\0'));
    return data.substr(0, kEditorFileType.size()) == kEditorFileType;
}

std::string jumpMarksValue(const JumpMarks& marks) {
    std::string v;
    v.reserve(4u + kJumpMarksDataLength);
    put16(v, platform::eat::Binary);
    put16(v, kJumpMarksDataLength);
    // The stored count never exceeds kMaxJumpMarks, whatever marks.count holds.
    put32(v, std::min(marks.count, kMaxJumpMarks));
    for (std::uint32_t line : marks.lines)
        put32(v, line);
    return v;
}

bool takeJumpMarks(const std::vector<EaEntry>& list, JumpMarks& marks) {
    const EaEntry* e = platform::findEaEntry(list, kJumpMarksEa);
    if (!e || !hasJumpMarksLength(*e)) return false;
    // The type and length words are skipped; data then holds the count and the line numbers.
    std::string_view data = std::string_view(e->value).substr(4);
    // Joins two little-endian 16-bit words into one 32-bit word.
    auto word = [&](std::size_t at) { return get16(data, at) | get16(data, at + 2) << 16; };
    // Capping the count keeps every read inside data: the last line, index 127, ends at byte 4 + 4
    // * 127 + 4 = 516.
    std::uint32_t count = std::min(word(0), kMaxJumpMarks);
    std::array<std::uint32_t, kMaxJumpMarks> lines{};
    for (std::uint32_t i = 0; i < count; ++i)
        lines[i] = word(4 + 4 * std::size_t(i));
    // Only the first count lines are handed on; the rest of the array is ignored.
    assignJumpMarks(marks, std::span<const std::uint32_t>(lines.data(), count));
    return true;
}

bool readEditorEAs(Editor& ed, const EaPlace& place, std::vector<EaEntry>* list) {
    // The list is emptied first, so every failing path leaves it empty.
    if (list) list->clear();
    // Without a descriptor and without a path there is nothing to query.
    if (place.fd < 0 && place.path.empty()) return false;
    std::uint32_t size = 0;
    ReturnCode code = listSize(place, size);
    if (code != rc::NoError) {
        report(ed, "@QueryEAsize", code);
        return false;
    }
    // A list size of at most 31 bytes holds no attribute, so the file is not read and is not the
    // editor's own.
    if (size <= kEmptyEaListSize) return false;

    // Only the two names the editor uses are asked for, not the whole list.
    const std::vector<std::string> names{std::string(kTypeEa), std::string(kJumpMarksEa)};
    std::string raw;
    code = onPlace(
        place, [&](const platform::File& f) { return platform::readEas(f, names, raw); },
        [&](const std::string& p) { return platform::readEas(p, names, raw); });
    std::vector<EaEntry> entries;
    if (code == rc::NoError) code = platform::parseFea2List(raw, entries);
    if (code != rc::NoError) {
        report(ed, "@QueryEAfromlist", listCode(code));
        return false;
    }
    // A name the file does not carry comes back with an empty value.
    std::erase_if(entries, [](const EaEntry& e) { return e.value.empty(); });
    const EaEntry* type = platform::findEaEntry(entries, kTypeEa);
    // Ownership needs a ".TYPE" entry whose text begins with the editor's file type.
    bool owned = type && isEditorFileType(*type);
    // The entries are handed back even when the file is not the editor's own, for example for its
    // jump marks.
    if (list) *list = std::move(entries);
    return owned;
}

namespace {

// The list for a new file from a template's bytes; a broken template is shown under `caption`.
bool newFileListFrom(Editor& ed, std::string_view bytes, const std::string& caption,
                     std::string& fea2List) {
    // Every length in the template is checked against the bytes actually read.
    std::vector<EaEntry> entries;
    ReturnCode code = platform::parseFeaList(bytes, entries);
    if (code != rc::NoError) {
        report(ed, caption, code);
        return false;
    }
    // Jump marks carried in the template are dropped, so the current marks always appear exactly
    // once, as the last entry.
    std::erase_if(entries, [](const EaEntry& e) { return e.name == kJumpMarksEa; });
    entries.push_back(jumpMarksEntry(ed.jumpMarks));
    return buildList(ed, entries, "@EALoad savejump", fea2List);
}

// A template file's bytes; 8 when it is larger than any sensible list of attributes.
ReturnCode readTemplate(const std::string& path, std::string& bytes) {
    bytes.clear();
    platform::File source;
    // Any failure to open or to query the size is returned before anything is read.
    ReturnCode code = source.open(path, platform::openForReading());
    std::uint64_t size = 0;
    if (code == rc::NoError) code = source.querySize(size);
    if (code != rc::NoError) return code;
    // More than 1 << 20 bytes (1,048,576) answers NotEnoughMemory, which buildNewFileEAs shows
    // under "@EALoad getmem".
    if (size > kLargestTemplate) return rc::NotEnoughMemory;
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    code = source.read(bytes.data(), bytes.size(), &got);
    // After a short read the bytes are cut to what arrived, and the read's own code is returned
    // with them.
    bytes.resize(got);
    return code;
}

// Writes the installed template at `path` unless a file is there (created exclusively, so an
// existing template is never replaced, even one another copy has just written).
bool writeDefaultTemplate(const std::string& path) {
    // createNew fails when a file already exists at the path, and that failure answers false here
    // without touching the file.
    platform::OpenMode mode = platform::createNew(platform::Share::DenyNone);
    // The new template gets read and write for its owner and read for everyone else.
    mode.createPermissions = 0644;
    platform::File out;
    if (out.open(path, mode) != rc::NoError) return false;
    const std::string bytes = installedTemplate();
    if (out.write(bytes.data(), bytes.size()) == rc::NoError) return true;
    out.close();
    platform::deleteFile(path); // a cut template would fail every later new file
    return false;
}

} // namespace

std::string defaultTemplate() {
    std::string type;
    // Same layout that findEA reads for multi-valued types: type, code page, count, then the
    // value's type and length at offset 8.
    put16(type, platform::eat::Mvmt);
    put16(type, 0); // code page: the default
    put16(type, 1); // one value
    put16(type, platform::eat::Ascii);
    put16(type, static_cast<std::uint32_t>(kEditorFileType.size()));
    type += kEditorFileType;
    std::string list;
    // A list with one ".TYPE" entry whose flags are 0.
    platform::buildFeaList({EaEntry{0, std::string(kTypeEa), type}}, list);
    return list;
}

std::string shippedTemplate(const std::string& path) {
    std::string bytes;
    std::vector<EaEntry> entries;
    // The shipped file is used only when it can be read and parses as a list; otherwise the
    // built-in template stands in.
    if (!path.empty() && readTemplate(path, bytes) == rc::NoError &&
        platform::parseFeaList(bytes, entries) == rc::NoError)
        return bytes;
    return defaultTemplate();
}

std::string installedTemplate() {
    return shippedTemplate(platform::sharedDataFile(kTemplateName));
}

bool buildTemplateEAs(Editor& ed, const FileSession& session, std::string& fea2List) {
    platform::FileInfo info;
    // A template that is not the user's own is taken as present and goes straight to
    // buildNewFileEAs.
    ReturnCode there = session.personalTemplate
                           ? platform::queryPathInfo(session.templatePath, info)
                           : rc::NoError;
    // Only "not found" answers count as missing; any other query failure falls through to
    // buildNewFileEAs, which reports its own error.
    bool missing = there == rc::FileNotFound || there == rc::PathNotFound;
    // When the write works, the fresh file is read back below like any template; when it fails,
    // the list is built from the installed template in memory, with errors shown under the
    // template's path.
    if (missing && !writeDefaultTemplate(session.templatePath)) {
        fea2List.clear();
        return newFileListFrom(ed, installedTemplate(), session.templatePath, fea2List);
    }
    return buildNewFileEAs(ed, session.templatePath, fea2List);
}

bool buildNewFileEAs(Editor& ed, const std::string& templatePath, std::string& fea2List) {
    fea2List.clear();
    std::string bytes;
    ReturnCode code = readTemplate(templatePath, bytes);
    // A template over the size limit gets its own caption; every other read failure is shown under
    // the template's path.
    if (code == rc::NotEnoughMemory) {
        report(ed, "@EALoad getmem", code);
        return false;
    }
    if (code != rc::NoError) {
        report(ed, templatePath, code);
        return false;
    }
    return newFileListFrom(ed, bytes, templatePath, fea2List);
}

bool buildUpdatedEAs(Editor& ed, const EaPlace& place, std::string& fea2List) {
    fea2List.clear();
    std::uint32_t size = 0;
    // A failing size query is shown as "@QueryEAsize" before any attribute is read.
    ReturnCode code = listSize(place, size);
    if (code != rc::NoError) {
        report(ed, "@QueryEAsize", code);
        return false;
    }
    // Reading every attribute enumerates their names itself.
    std::string raw;
    code = onPlace(
        place, [&](const platform::File& f) { return platform::readAllEas(f, raw); },
        [&](const std::string& p) { return platform::readAllEas(p, raw); });
    std::vector<EaEntry> entries;
    if (code == rc::NoError) code = platform::parseFea2List(raw, entries);
    if (code != rc::NoError) {
        report(ed, "@DosGetAllEAs", listCode(code));
        return false;
    }
    // Three cases: no jump marks are appended, a well-formed value is overwritten in place, and
    // any other length stops the build with EaFileCorrupt.
    auto jump = std::find_if(entries.begin(), entries.end(),
                             [](const EaEntry& e) { return e.name == kJumpMarksEa; });
    if (jump == entries.end()) {
        entries.push_back(jumpMarksEntry(ed.jumpMarks));
    } else if (hasJumpMarksLength(*jump)) {
        jump->value = jumpMarksValue(ed.jumpMarks);
    } else {
        report(ed, "@FindJumpEA", rc::EaFileCorrupt);
        return false;
    }
    return buildList(ed, entries, "@DosGetAllEAs", fea2List);
}

ReturnCode writeEAs(const EaPlace& place, std::string_view fea2List) {
    // The list goes through the lent descriptor when one is open, else it is written by path.
    return onPlace(
        place, [&](const platform::File& f) { return platform::writeEas(f, fea2List); },
        [&](const std::string& p) { return platform::writeEas(p, fea2List); });
}

} // namespace quillet
