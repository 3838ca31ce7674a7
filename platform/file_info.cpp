// File information from stat, attributes in the suite's terms, and directory searches.
#include "file_info.h"

#include "ea.h"
#include "files.h"
#include "paths.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Gives nanoseconds, so 2 s and 5 ns make 2000000005.
std::int64_t stampOf(const struct stat& st) {
    return std::int64_t(st.st_mtim.tv_sec) * 1000000000 + std::int64_t(st.st_mtim.tv_nsec);
}

// Trailing slashes are ignored. "a/b/" gives "b", "name/" gives "name", "/" gives "/"; for "/" the
// loop stops at end 1 and the slash found at 0 hits the end == 1 case.
std::string lastComponent(const std::string& path) {
    std::size_t end = path.size();
    while (end > 1 && path[end - 1] == '/')
        --end;
    std::size_t slash = path.rfind('/', end - 1);
    if (slash == std::string::npos) return path.substr(0, end);
    if (end == 1) return "/";
    return path.substr(slash + 1, end - slash - 1);
}

// `accessPath` is what access(W_OK) asks about: the path, or the descriptor's /proc link.
void fill(const struct stat& st, const std::string& name, const std::string& accessPath,
          FileInfo& out) {
    out.name = name;
    // Directories and other non-regular entries report size 0.
    out.size = S_ISREG(st.st_mode) ? std::uint64_t(st.st_size) : 0;
    out.allocated = std::uint64_t(st.st_blocks) * 512;
    out.lastWrite = stampOf(st);
    std::uint32_t a = attr::Normal;
    if (!name.empty() && name[0] == '.') a |= attr::Hidden;
    if (S_ISDIR(st.st_mode))
        a |= attr::Directory;
    else if (!S_ISREG(st.st_mode))
        a |= attr::System;
    // Only a refusal counts: a dangling link (ENOENT) is not read-only, it names a file to make.
    if (::access(accessPath.c_str(), W_OK) != 0 &&
        (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY))
        a |= attr::ReadOnly;
    out.attributes = a;
    // 4 is the default; callers overwrite it when the extended-attribute list size can be read.
    out.eaSize = 4;
}

// stat, or for a dangling symbolic link the link itself.
int statOrLink(const std::string& path, struct stat& st) {
    if (::stat(path.c_str(), &st) == 0) return 0;
    // errno is kept across lstat so the caller sees stat's error, not lstat's.
    int e = errno;
    if (e == ENOENT && ::lstat(path.c_str(), &st) == 0) return 0;
    errno = e;
    return -1;
}

// C++ division truncates toward zero, so a negative value is normalised. For -1 ns the first
// result is sec 0 and rest -1, which becomes sec -1 and rest 999999999.
struct timespec toTimespec(std::int64_t ns) {
    struct timespec t;
    std::int64_t sec = ns / 1000000000;
    std::int64_t rest = ns % 1000000000;
    if (rest < 0) {
        rest += 1000000000;
        --sec;
    }
    t.tv_sec = time_t(sec);
    t.tv_nsec = long(rest);
    return t;
}

// Folds ASCII letters only; other bytes compare exactly.
char fold(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// `*` and `?` with the usual backtracking to the last star: linear in practice, never recursive.
bool matchCore(std::string_view p, std::string_view n) {
    // star holds the pattern index of the last '*' and mark the name index it currently covers. On
    // a mismatch the star swallows one more name character. For "*b" against "ab", the star first
    // covers nothing, 'b' fails against 'a', mark becomes 1 and 'b' then matches.
    std::size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || (p[pi] != '*' && fold(p[pi]) == fold(n[ni])))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = ni;
        } else if (star != std::string_view::npos) {
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    // Stars left at the pattern's end match the empty rest.
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

bool hasWildcards(std::string_view s) {
    return s.find_first_of("*?") != std::string_view::npos;
}

} // namespace

bool wildcardMatch(std::string_view pattern, std::string_view name) {
    // For "main.*" against "main", the core match fails because "." must match a character. The
    // second try with "main" then succeeds.
    if (matchCore(pattern, name)) return true;
    return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
           matchCore(pattern.substr(0, pattern.size() - 2), name);
}

ReturnCode queryPathInfo(const std::string& path, FileInfo& out) {
    struct stat st;
    if (path.empty()) return rc::FileNotFound;
    // missingCode tells a missing file (2) from a missing folder (3).
    if (statOrLink(path, st) != 0) return errno == ENOENT ? missingCode(path) : fromErrno(errno);
    fill(st, lastComponent(path), path, out);
    std::uint32_t ea = 4;
    if (eaListSize(path, ea) == rc::NoError) out.eaSize = ea;
    return rc::NoError;
}

ReturnCode queryFileInfo(const File& file, FileInfo& out) {
    struct stat st;
    if (!file.isOpen()) return rc::InvalidHandle;
    if (::fstat(file.fd(), &st) != 0) return fromErrno(errno);
    // access goes through the descriptor's /proc link, so the write test applies to the opened
    // file even if its name changed.
    fill(st, lastComponent(file.path()), "/proc/self/fd/" + std::to_string(file.fd()), out);
    std::uint32_t ea = 4;
    if (eaListSize(file.fd(), ea) == rc::NoError) out.eaSize = ea;
    return rc::NoError;
}

ReturnCode setLastWrite(const std::string& path, std::int64_t nanoseconds) {
    // UTIME_OMIT in the first slot leaves the access time untouched.
    struct timespec times[2] = {{0, UTIME_OMIT}, toTimespec(nanoseconds)};
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0) return rc::NoError;
    return errno == ENOENT ? missingCode(path) : fromErrno(errno);
}

ReturnCode setLastWrite(const File& file, std::int64_t nanoseconds) {
    if (!file.isOpen()) return rc::InvalidHandle;
    struct timespec times[2] = {{0, UTIME_OMIT}, toTimespec(nanoseconds)};
    if (::futimens(file.fd(), times) == 0) return rc::NoError;
    return fromErrno(errno);
}

std::int64_t fileStamp(const std::string& path) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return 0;
    return stampOf(st);
}

// All state is reset, so one object can run several searches. A name without wildcards is queued
// without reading the folder; if it does not exist, accept rejects it and the search yields
// NoMoreFiles. Names sort by byte value, so uppercase comes before lowercase.
ReturnCode DirSearch::first(const std::string& pattern, std::uint32_t filter, FileInfo& out,
                            bool withEaSize) {
    names_.clear();
    index_ = 0;
    filter_ = filter;
    withEaSize_ = withEaSize;
    std::size_t slash = pattern.rfind('/');
    folder_ = folderOf(pattern);
    pattern_ = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    if (pattern_.empty()) return rc::PathNotFound;

    struct stat st;
    if (::stat(folder_.c_str(), &st) != 0)
        return errno == EACCES ? rc::AccessDenied : rc::PathNotFound;
    if (!S_ISDIR(st.st_mode)) return rc::PathNotFound;
    if (!hasWildcards(pattern_)) {
        if (pattern_ != "." && pattern_ != "..") names_.push_back(pattern_);
    } else {
        std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder_.c_str()), ::closedir);
        if (!dir) return errno == ENOENT || errno == ENOTDIR ? rc::PathNotFound : fromErrno(errno);
        while (struct dirent* entry = ::readdir(dir.get())) {
            std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            if (wildcardMatch(pattern_, name)) names_.emplace_back(name);
        }
        std::sort(names_.begin(), names_.end());
    }
    return next(out);
}

bool DirSearch::accept(const std::string& name, FileInfo& out) {
    std::string full = joinPath(folder_, name);
    struct stat st;
    if (statOrLink(full, st) != 0) return false; // gone since the folder was read
    FileInfo info;
    fill(st, name, full, info);
    // Must-have bits are also allowed. With filter MustHaveDirectory | Hidden (0x1002), mustHave
    // is 0x10 and allowed is 0x12. A hidden directory passes, a plain file fails the must-have
    // test, and a system entry fails the selective test.
    std::uint32_t mustHave = (filter_ >> 8) & 0xFF;
    std::uint32_t allowed = (filter_ & 0xFF) | mustHave;
    const std::uint32_t selective = attr::Hidden | attr::System | attr::Directory;
    if (info.attributes & selective & ~allowed) return false;
    if ((info.attributes & mustHave) != mustHave) return false;
    if (withEaSize_) {
        std::uint32_t ea = 4;
        if (eaListSize(full, ea) == rc::NoError) info.eaSize = ea;
    }
    out = std::move(info);
    return true;
}

ReturnCode DirSearch::next(FileInfo& out) {
    while (index_ < names_.size()) {
        // index_ advances past rejected names, so next() never looks at them again.
        if (accept(names_[index_++], out)) return rc::NoError;
    }
    return rc::NoMoreFiles;
}

ReturnCode findAll(const std::string& pattern, std::uint32_t filter, std::vector<FileInfo>& out) {
    out.clear();
    DirSearch search;
    FileInfo info;
    ReturnCode code = search.first(pattern, filter, info);
    while (code == rc::NoError) {
        out.push_back(info);
        code = search.next(info);
    }
    // A search with no matches gives NoError and an empty list; other errors, such as a missing
    // folder, pass through.
    return code == rc::NoMoreFiles ? rc::NoError : code;
}

} // namespace platform
