// Extended attributes on Linux user attributes, and the 16-bit and 32-bit full-EA list forms.
#pragma once

#include "return_codes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class File;

// Value types as they stand in the first word of a typed value.
namespace eat {
inline constexpr std::uint16_t Binary = 0xFFFE;
inline constexpr std::uint16_t Ascii = 0xFFFD;
inline constexpr std::uint16_t Bitmap = 0xFFFB;
inline constexpr std::uint16_t Metafile = 0xFFFA;
inline constexpr std::uint16_t Icon = 0xFFF9;
inline constexpr std::uint16_t Ea = 0xFFEE;
inline constexpr std::uint16_t Mvmt = 0xFFDF;
inline constexpr std::uint16_t Mvst = 0xFFDE;
inline constexpr std::uint16_t Asn1 = 0xFFDD;
} // namespace eat

// One attribute: its name (1..255 bytes, no NUL) and its value as it stands in a full-EA entry
// (for typed values: type word, length word, data). An empty value means "absent" in lists
// returned by readEas and "delete" in lists given to writeEas.
struct EaEntry {
    std::uint8_t flags = 0; // 0x80 marks a critical attribute; not kept on Linux
    std::string name;
    std::string value;
};

// The bytes of one entry in the 32-bit list form, unpadded: offset (4), flags, name length,
// value length (2), name, NUL, value.
inline constexpr std::size_t fea2EntryBytes(std::size_t nameLength, std::size_t valueLength) {
    return 8 + nameLength + 1 + valueLength;
}
// The same rounded up to 4 bytes: what an entry adds to the list size of a file.
inline constexpr std::size_t fea2EntryPadded(std::size_t nameLength, std::size_t valueLength) {
    return (fea2EntryBytes(nameLength, valueLength) + 3) & ~std::size_t(3);
}

// 32-bit list (FEA2LIST): cbList (4) then entries, each padded to 4 bytes, each entry's first
// word the offset to the next one (0 for the last). An empty list is the 4 bytes of cbList = 4.
// Fails with 87 for a name that is empty, longer than 255 or holds a NUL, or a value over 65535.
ReturnCode buildFea2List(const std::vector<EaEntry>& entries, std::string& out);
// Reads a 32-bit list: every length and offset is checked against the bytes present; a list
// that does not fit is 255 (inconsistent), never read past its end. Entries may be unpadded.
ReturnCode parseFea2List(std::string_view bytes, std::vector<EaEntry>& out);

// 16-bit list (FEALIST): cbList (4) then entries without padding: flags, name length, value
// length (2), name, NUL, value.
ReturnCode buildFeaList(const std::vector<EaEntry>& entries, std::string& out);
ReturnCode parseFeaList(std::string_view bytes, std::vector<EaEntry>& out);
// Converts a 16-bit list to the 32-bit form.
ReturnCode feaListToFea2List(std::string_view feaList, std::string& fea2List);

// Finds an entry by name (exact bytes); null when absent.
const EaEntry* findEaEntry(const std::vector<EaEntry>& entries, std::string_view name);

// All user attributes of a file (symbolic links followed) as a 32-bit list. A file system
// without user attributes gives the empty list. Attributes whose value would not fit an entry
// (over 65535 bytes) are left out: the suite neither reads nor changes them.
ReturnCode readAllEas(const std::string& path, std::string& fea2List);
ReturnCode readAllEas(const File& file, std::string& fea2List);
// The names of a file's user attributes (the "user." prefix taken off), in the system's order.
ReturnCode listEaNames(const std::string& path, std::vector<std::string>& names);
ReturnCode listEaNames(const File& file, std::vector<std::string>& names);
// The named attributes as a 32-bit list in the order asked; a missing one has an empty value.
ReturnCode readEas(const std::string& path, const std::vector<std::string>& names,
                   std::string& fea2List);
ReturnCode readEas(const File& file, const std::vector<std::string>& names, std::string& fea2List);
// One attribute's value; `found` false (and rc 0) when the file does not carry it.
ReturnCode readEa(const std::string& path, std::string_view name, std::string& value,
                  bool* found = nullptr);

// Sets every attribute of a 32-bit list; an empty value removes it. 282 when the file system
// keeps no user attributes, 255 for a malformed list.
ReturnCode writeEas(const std::string& path, std::string_view fea2List);
ReturnCode writeEas(const File& file, std::string_view fea2List);

// The list size of a file: 4 plus every attribute's 32-bit entry rounded up to 4 bytes.
ReturnCode eaListSize(const std::string& path, std::uint32_t& size);
ReturnCode eaListSize(const File& file, std::uint32_t& size);
ReturnCode eaListSize(int fd, std::uint32_t& size);

// Copies every user attribute of one open file to another. A target file system without user
// attributes is not an error (there is nowhere to keep them); a source without any copies none.
ReturnCode copyUserEas(int fromFd, int toFd);

// Whether the file system holding `folder` keeps user attributes (tries one on a scratch file).
bool userEasSupported(const std::string& folder);

} // namespace platform
