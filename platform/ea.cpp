// Extended attributes: full-EA lists built and read byte by byte, kept as Linux "user." attributes.
#include "ea.h"

#include "files.h"
#include "paths.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform {

namespace {

// Every attribute of the suite is stored as "user." plus its name. Names in other namespaces are
// never listed, read or written.
constexpr std::string_view kUserPrefix = "user.";
// The value length must fit the 16-bit length word of an entry, and the name length must fit its
// one length byte.
constexpr std::size_t kMaxValue = 0xFFFF;
constexpr std::size_t kMaxName = 255;

// Little-endian, low byte first: put16 of 0x1234 appends 0x34 then 0x12.
void put16(std::string& out, std::size_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}
void put32(std::string& out, std::size_t v) {
    put16(out, v & 0xFFFF);
    put16(out, (v >> 16) & 0xFFFF);
}
// No bounds check: callers must make sure at + 1 (for get32, at + 3) lies inside `s`.
std::uint32_t get16(std::string_view s, std::size_t at) {
    return std::uint32_t(std::uint8_t(s[at])) | std::uint32_t(std::uint8_t(s[at + 1])) << 8;
}
std::uint32_t get32(std::string_view s, std::size_t at) {
    return get16(s, at) | get16(s, at + 2) << 16;
}

bool validName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxName && name.find('\0') == std::string_view::npos;
}

ReturnCode checkEntries(const std::vector<EaEntry>& entries) {
    for (const EaEntry& e : entries) {
        if (!validName(e.name) || e.value.size() > kMaxValue) return rc::InvalidParameter;
    }
    return rc::NoError;
}

// Reads the cbList word and bounds the list by it and by the bytes present.
ReturnCode listBody(std::string_view bytes, std::string_view& list) {
    if (bytes.size() < 4) return rc::EaListInconsistent;
    std::uint32_t cbList = get32(bytes, 0);
    // cbList must cover at least its own 4 bytes and may not exceed the bytes given. Bytes past it
    // are ignored: 10 bytes whose cbList is 8 give an 8-byte list.
    if (cbList < 4 || cbList > bytes.size()) return rc::EaListInconsistent;
    list = bytes.substr(0, cbList);
    return rc::NoError;
}

// The part of an entry both list forms share: flags, name length, value length (2), name, NUL,
// value.
void putEntry(std::string& out, const EaEntry& e) {
    out.push_back(char(e.flags));
    // This fits in one byte because every builder runs checkEntries first, which caps names at
    // 255.
    out.push_back(char(e.name.size()));
    put16(out, e.value.size());
    out.append(e.name);
    out.push_back('\0');
    out.append(e.value);
}

// Reads that part at `at`; false when it does not fit in the list.
bool takeEntry(std::string_view list, std::size_t at, EaEntry& e, std::size_t& length) {
    // Comparing `at` with the size before subtracting keeps the unsigned difference from wrapping.
    if (at > list.size() || list.size() - at < 4) return false;
    std::size_t nameLength = std::uint8_t(list[at + 1]);
    std::size_t valueLength = get16(list, at + 2);
    // For name "ab" and a 3-byte value: 4 + 2 + 1 + 3 = 10 bytes. The byte at the NUL position is
    // skipped, not checked.
    length = 4 + nameLength + 1 + valueLength;
    if (length > list.size() - at) return false;
    e.flags = std::uint8_t(list[at]);
    e.name.assign(list.substr(at + 4, nameLength));
    e.value.assign(list.substr(at + 4 + nameLength + 1, valueLength));
    return true;
}

// The file an attribute call acts on: an open descriptor, or a path (symbolic links followed).
struct Target {
    int fd = -1;
    const char* path = nullptr;

    // A descriptor wins. The path is used only when fd is negative.
    ssize_t list(char* buf, std::size_t size) const {
        return fd >= 0 ? ::flistxattr(fd, buf, size) : ::listxattr(path, buf, size);
    }
    ssize_t get(const std::string& name, char* buf, std::size_t size) const {
        return fd >= 0 ? ::fgetxattr(fd, name.c_str(), buf, size)
                       : ::getxattr(path, name.c_str(), buf, size);
    }
    int set(const std::string& name, std::string_view value) const {
        return fd >= 0 ? ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0)
                       : ::setxattr(path, name.c_str(), value.data(), value.size(), 0);
    }
    int remove(const std::string& name) const {
        return fd >= 0 ? ::fremovexattr(fd, name.c_str()) : ::removexattr(path, name.c_str());
    }
};

Target targetOf(const std::string& path) {
    return Target{-1, path.c_str()};
}
Target targetOf(const File& file) {
    return Target{file.fd(), nullptr};
}

ReturnCode readError(int e, const Target& t) {
    // Only path calls send ENOENT through missingCode with that path. Descriptor calls and every
    // other errno go to fromErrno.
    if (e == ENOENT && t.path) return missingCode(t.path);
    return fromErrno(e);
}

// Every attribute name the system lists (all namespaces), growing the buffer while they change.
ReturnCode rawNames(const Target& t, std::vector<std::string>& names) {
    names.clear();
    std::string buf;
    for (;;) {
        // A null buffer asks for the size needed. If names are added before the second call, that
        // call fails with ERANGE and the loop asks again.
        ssize_t need = t.list(nullptr, 0);
        // A file system without attributes yields no names and success.
        if (need < 0) return errno == ENOTSUP ? rc::NoError : readError(errno, t);
        buf.resize(std::size_t(need) + 1);
        ssize_t got = t.list(buf.data(), buf.size());
        if (got < 0 && errno == ERANGE) continue;
        if (got < 0) return errno == ENOTSUP ? rc::NoError : readError(errno, t);
        for (std::size_t at = 0; at < std::size_t(got);) {
            std::size_t end = buf.find('\0', at);
            // A last name without a closing NUL is taken up to the returned length.
            if (end == std::string::npos || end > std::size_t(got)) end = std::size_t(got);
            if (end > at) names.emplace_back(buf, at, end - at);
            at = end + 1;
        }
        return rc::NoError;
    }
}

// The attribute names the suite uses: the "user." attributes, with that prefix taken off.
ReturnCode userNames(const Target& t, std::vector<std::string>& names) {
    std::vector<std::string> all;
    ReturnCode code = rawNames(t, all);
    names.clear();
    for (std::string& n : all) {
        // Requiring more than the prefix drops a bare "user." with nothing after it.
        if (n.size() > kUserPrefix.size() && n.compare(0, kUserPrefix.size(), kUserPrefix) == 0)
            names.push_back(n.substr(kUserPrefix.size()));
    }
    // This returns rawNames' code. On failure `all` is empty, so `names` is empty too.
    return code;
}

// One raw attribute's value; `found` false when absent or when the file system keeps none.
ReturnCode rawValue(const Target& t, const std::string& rawName, std::string& value, bool& found) {
    value.clear();
    found = false;
    for (;;) {
        // The same size-then-read pattern as rawNames. A value that grows between the calls makes
        // the read fail with ERANGE and retries.
        ssize_t need = t.get(rawName, nullptr, 0);
        if (need < 0) {
            if (errno == ENODATA || errno == ENOTSUP) return rc::NoError;
            return readError(errno, t);
        }
        value.resize(std::size_t(need));
        ssize_t got = t.get(rawName, value.data(), value.size());
        if (got < 0 && errno == ERANGE) continue;
        if (got < 0) {
            if (errno == ENODATA || errno == ENOTSUP) return rc::NoError;
            return readError(errno, t);
        }
        // The value may have shrunk between the calls, so it is trimmed to what was read.
        value.resize(std::size_t(got));
        found = true;
        return rc::NoError;
    }
}

std::string rawNameOf(std::string_view name) {
    std::string raw(kUserPrefix);
    raw.append(name);
    return raw;
}

ReturnCode readAll(const Target& t, std::string& out) {
    std::vector<std::string> names;
    ReturnCode code = userNames(t, names);
    if (code != rc::NoError) return code;
    std::vector<EaEntry> entries;
    for (const std::string& name : names) {
        EaEntry e;
        bool found = false;
        code = rawValue(t, rawNameOf(name), e.value, found);
        if (code != rc::NoError) return code;
        // Names or values the list form cannot hold belong to other programs: left alone.
        if (!found || !validName(name) || e.value.empty() || e.value.size() > kMaxValue) continue;
        e.name = name;
        entries.push_back(std::move(e));
    }
    // Every entry kept has passed the same checks as checkEntries, so this build cannot fail with
    // 87.
    return buildFea2List(entries, out);
}

ReturnCode readNamed(const Target& t, const std::vector<std::string>& names, std::string& out) {
    std::vector<EaEntry> entries;
    for (const std::string& name : names) {
        // An invalid name fails before any later name is read. A missing attribute keeps an empty
        // value, which marks it absent in the list.
        if (!validName(name)) return rc::InvalidParameter;
        EaEntry e;
        e.name = name;
        bool found = false;
        ReturnCode code = rawValue(t, rawNameOf(name), e.value, found);
        if (code != rc::NoError) return code;
        // Asking for an oversized value by name is an error, unlike readAll, which skips such
        // values silently.
        if (e.value.size() > kMaxValue) return rc::EasDidntFit;
        entries.push_back(std::move(e));
    }
    return buildFea2List(entries, out);
}

ReturnCode writeError(int e, const Target& t) {
    switch (e) {
    case ENOTSUP:
        return rc::NeedEas;
    case E2BIG:
    case ERANGE:
        return rc::EasDidntFit;
    default:
        return readError(e, t);
    }
}

// Names are checked in a first pass, so a bad name leaves the file unchanged. A set failing in the
// second pass leaves the entries before it written.
ReturnCode writeList(const Target& t, std::string_view fea2List) {
    std::vector<EaEntry> entries;
    ReturnCode code = parseFea2List(fea2List, entries);
    if (code != rc::NoError) return code;
    for (const EaEntry& e : entries) {
        // The raw name must also fit 255 bytes: a 251-byte name becomes 256 with "user." and is
        // refused.
        if (!validName(e.name) || e.name.size() + kUserPrefix.size() > kMaxName)
            return rc::InvalidName;
    }
    for (const EaEntry& e : entries) {
        std::string raw = rawNameOf(e.name);
        if (e.value.empty()) {
            // Removing an attribute that is not there (ENODATA) counts as done.
            if (t.remove(raw) != 0 && errno != ENODATA) return writeError(errno, t);
        } else if (t.set(raw, e.value) != 0) {
            return writeError(errno, t);
        }
    }
    return rc::NoError;
}

ReturnCode listSize(const Target& t, std::uint32_t& size) {
    std::vector<std::string> names;
    ReturnCode code = userNames(t, names);
    if (code != rc::NoError) return code;
    // This counts only what readAll would return. Absent, empty, unreadable or oversized values
    // add nothing. For name "ab" and a 3-byte value, 14 bytes pad to 16, giving a size of 20.
    std::size_t total = 4;
    for (const std::string& name : names) {
        ssize_t n = t.get(rawNameOf(name), nullptr, 0);
        if (n <= 0 || std::size_t(n) > kMaxValue || !validName(name)) continue;
        total += fea2EntryPadded(name.size(), std::size_t(n));
    }
    size = std::uint32_t(total);
    return rc::NoError;
}

} // namespace

ReturnCode buildFea2List(const std::vector<EaEntry>& entries, std::string& out) {
    out.clear();
    ReturnCode code = checkEntries(entries);
    if (code != rc::NoError) return code;
    std::size_t total = 4;
    for (const EaEntry& e : entries)
        total += fea2EntryPadded(e.name.size(), e.value.size());
    out.reserve(total);
    // cbList includes every entry's padding, so it equals the list's full length.
    put32(out, total);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const EaEntry& e = entries[i];
        std::size_t padded = fea2EntryPadded(e.name.size(), e.value.size());
        // Each offset is the entry's padded size, so the next entry starts right after the
        // padding. The last entry's offset is 0.
        put32(out, i + 1 < entries.size() ? padded : 0);
        putEntry(out, e);
        // Zero bytes up to the next multiple of 4: a 14-byte entry gets 2.
        out.append(padded - fea2EntryBytes(e.name.size(), e.value.size()), '\0');
    }
    return rc::NoError;
}

ReturnCode parseFea2List(std::string_view bytes, std::vector<EaEntry>& out) {
    out.clear();
    std::string_view list;
    ReturnCode code = listBody(bytes, list);
    if (code != rc::NoError) return code;
    std::size_t at = 4;
    while (at < list.size()) {
        // Eight bytes: the offset word plus the four fixed bytes of an entry.
        if (list.size() - at < 8) return rc::EaListInconsistent;
        std::uint32_t next = get32(list, at);
        EaEntry e;
        std::size_t length = 0;
        if (!takeEntry(list, at + 4, e, length)) return rc::EaListInconsistent;
        std::size_t entry = 4 + length;
        out.push_back(std::move(e));
        if (next == 0) return rc::NoError;
        if (next < entry || next >= list.size() - at) return rc::EaListInconsistent;
        at += next;
    }
    return rc::NoError;
}

// No offset words and no padding: entries follow one another, and cbList is 4 plus their plain
// sizes.
ReturnCode buildFeaList(const std::vector<EaEntry>& entries, std::string& out) {
    out.clear();
    ReturnCode code = checkEntries(entries);
    if (code != rc::NoError) return code;
    std::size_t total = 4;
    for (const EaEntry& e : entries)
        total += 4 + e.name.size() + 1 + e.value.size();
    put32(out, total);
    for (const EaEntry& e : entries)
        putEntry(out, e);
    return rc::NoError;
}

ReturnCode parseFeaList(std::string_view bytes, std::vector<EaEntry>& out) {
    out.clear();
    std::string_view list;
    ReturnCode code = listBody(bytes, list);
    if (code != rc::NoError) return code;
    // Entries are read back to back up to cbList. One that runs past the end makes the whole list
    // inconsistent.
    for (std::size_t at = 4; at < list.size();) {
        EaEntry e;
        std::size_t length = 0;
        if (!takeEntry(list, at, e, length)) return rc::EaListInconsistent;
        out.push_back(std::move(e));
        at += length;
    }
    return rc::NoError;
}

// The build step rechecks the entries, so a 16-bit list holding an empty name fails here with 87.
ReturnCode feaListToFea2List(std::string_view feaList, std::string& fea2List) {
    std::vector<EaEntry> entries;
    ReturnCode code = parseFeaList(feaList, entries);
    if (code != rc::NoError) return code;
    return buildFea2List(entries, fea2List);
}

// With duplicate names, the first match wins.
const EaEntry* findEaEntry(const std::vector<EaEntry>& entries, std::string_view name) {
    for (const EaEntry& e : entries) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

ReturnCode readAllEas(const std::string& path, std::string& out) {
    return readAll(targetOf(path), out);
}
ReturnCode readAllEas(const File& file, std::string& out) {
    // A closed File gives InvalidHandle before any system call.
    if (!file.isOpen()) return rc::InvalidHandle;
    return readAll(targetOf(file), out);
}

ReturnCode listEaNames(const std::string& path, std::vector<std::string>& names) {
    return userNames(targetOf(path), names);
}
ReturnCode listEaNames(const File& file, std::vector<std::string>& names) {
    if (!file.isOpen()) return rc::InvalidHandle;
    return userNames(targetOf(file), names);
}

ReturnCode readEas(const std::string& path, const std::vector<std::string>& names,
                   std::string& out) {
    return readNamed(targetOf(path), names, out);
}
ReturnCode readEas(const File& file, const std::vector<std::string>& names, std::string& out) {
    if (!file.isOpen()) return rc::InvalidHandle;
    return readNamed(targetOf(file), names, out);
}

ReturnCode readEa(const std::string& path, std::string_view name, std::string& value, bool* found) {
    if (!validName(name)) return rc::InvalidParameter;
    bool present = false;
    ReturnCode code = rawValue(targetOf(path), rawNameOf(name), value, present);
    if (found) *found = present;
    return code;
}

ReturnCode writeEas(const std::string& path, std::string_view fea2List) {
    return writeList(targetOf(path), fea2List);
}
ReturnCode writeEas(const File& file, std::string_view fea2List) {
    if (!file.isOpen()) return rc::InvalidHandle;
    return writeList(targetOf(file), fea2List);
}

ReturnCode eaListSize(const std::string& path, std::uint32_t& size) {
    return listSize(targetOf(path), size);
}
ReturnCode eaListSize(const File& file, std::uint32_t& size) {
    if (!file.isOpen()) return rc::InvalidHandle;
    return listSize(targetOf(file), size);
}
ReturnCode eaListSize(int fd, std::uint32_t& size) {
    return listSize(Target{fd, nullptr}, size);
}

// Values are copied raw with no size limit, including those readAll leaves out. The first read
// failure stops the copy. ENOTSUP on the target returns success but leaves the remaining names
// uncopied.
ReturnCode copyUserEas(int fromFd, int toFd) {
    Target from{fromFd, nullptr};
    Target to{toFd, nullptr};
    std::vector<std::string> names;
    ReturnCode code = userNames(from, names);
    if (code != rc::NoError) return code;
    for (const std::string& name : names) {
        std::string raw = rawNameOf(name);
        std::string value;
        bool found = false;
        code = rawValue(from, raw, value, found);
        if (code != rc::NoError) return code;
        if (!found) continue;
        if (to.set(raw, value) != 0) {
            if (errno == ENOTSUP) return rc::NoError;
            return writeError(errno, to);
        }
    }
    return rc::NoError;
}

bool userEasSupported(const std::string& folder) {
    std::string path = joinPath(folder, ".westholm-ea-probe-XXXXXX");
    // mkostemp replaces the XXXXXX in the string's own buffer, so `path` then names the file that
    // was created.
    int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // The scratch file is closed and unlinked whether or not the attribute was set.
    bool ok = ::fsetxattr(fd, "user.westholm.probe", "1", 1, 0) == 0;
    ::close(fd);
    ::unlink(path.c_str());
    return ok;
}

} // namespace platform
