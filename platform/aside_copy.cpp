// Copies kept aside during writes in place: making them, finding those a killed writer left, and
// putting them back.
#include "aside_copy.h"

#include "files.h"
#include "paths.h"
#include "private_file.h"
#include "scoped_fd.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::string_view kPrefix = "aside-";
constexpr std::string_view kRecordEnd = ".info";
constexpr std::string_view kDataEnd = ".copy";
constexpr std::string_view kRecordHeader = "westholm aside copy 1\n";

// XDG_STATE_HOME counts only if absolute; otherwise HOME's .local/state is used, with the
// effective user's password entry standing in when HOME is unset or relative; an empty result
// makes asideFolder report PathNotFound.
std::string stateHome() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return state;
    const char* home = std::getenv("HOME");
    std::string folder = home && home[0] == '/' ? home : "";
    if (folder.empty())
        if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_dir)
            folder = user->pw_dir;
    return folder.empty() ? std::string() : joinPath(folder, ".local/state");
}

std::string randomId() {
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string id;
    for (int i = 0; i < 12; ++i)
        id.push_back(kLetters[random() % (sizeof kLetters - 1)]);
    return id;
}

// Makes the new names themselves durable; a folder that cannot be opened is passed over.
void syncFolder(const std::string& folder) {
    ScopedFd fd{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (fd.fd >= 0) ::fsync(fd.fd);
}

ReturnCode writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes is reported as a full disk rather than looping without progress.
        if (n <= 0) return n == 0 ? rc::DiskFull : fromErrno(errno);
        bytes.remove_prefix(std::size_t(n));
    }
    return rc::NoError;
}

// "westholm aside copy 1", then the device, inode, size and the path's length, then the path.
// A record cut short (its writer killed while writing it) does not parse.
std::string recordText(const AsideCopy& copy) {
    // Example: device 64768, inode 12, size 300 and path /a/b give the header line, then 64768 12
    // 300 4 and a newline, then /a/b; the stored length 4 is what exposes a cut path.
    return std::string(kRecordHeader) + std::to_string(copy.device) + ' ' +
           std::to_string(copy.inode) + ' ' + std::to_string(copy.size) + ' ' +
           std::to_string(copy.path.size()) + '\n' + copy.path;
}

bool parseRecord(std::string_view text, AsideCopy& copy) {
    if (!text.starts_with(kRecordHeader)) return false;
    text.remove_prefix(kRecordHeader.size());
    const std::size_t lineEnd = text.find('\n');
    if (lineEnd == std::string_view::npos) return false;
    std::string numbers(text.substr(0, lineEnd));
    text.remove_prefix(lineEnd + 1);
    unsigned long long device, inode, size, length;
    int used = 0;
    // %n must reach the end of the line, so nothing trails the four numbers, and the remaining
    // bytes must equal the stated path length, which may not be 0.
    if (std::sscanf(numbers.c_str(), "%llu %llu %llu %llu%n", &device, &inode, &size, &length,
                    &used) != 4 ||
        std::size_t(used) != numbers.size() || length != text.size() || length == 0)
        return false;
    copy.device = device;
    copy.inode = inode;
    copy.size = size;
    copy.path = std::string(text);
    return true;
}

bool readRecord(const std::string& path, AsideCopy& copy) {
    // O_NOFOLLOW refuses a symbolic link in place of the record, and O_NONBLOCK keeps a FIFO from
    // stalling the open; records over 64 KiB are not read.
    ScopedFd fd{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    struct stat st;
    if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 65536)
        return false;
    std::string text(std::size_t(st.st_size), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        ssize_t n = ::read(fd.fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += std::size_t(n);
    }
    return parseRecord(text, copy);
}

// Whether the copy at `data` is being written or restored by a process that is still there.
bool inUse(int dataFd) {
    // Probes with a read lock that is let go at once when granted; a refusal counts as use only
    // when lockHeldElsewhere says the errno came from another holder.
    if (lockByte(dataFd, kInUseLockOffset, F_RDLCK) == 0) {
        lockByte(dataFd, kInUseLockOffset, F_UNLCK);
        return false;
    }
    return lockHeldElsewhere(errno);
}

bool sameFile(const struct stat& st, std::uint64_t device, std::uint64_t inode) {
    return std::uint64_t(st.st_dev) == device && std::uint64_t(st.st_ino) == inode;
}

} // namespace

// Sets out only on success; with create false, a missing folder returns PathNotFound before
// privateFolder is reached.
ReturnCode asideFolder(std::string& out, bool create) {
    const std::string state = stateHome();
    if (state.empty()) return rc::PathNotFound;
    const std::string folder = joinPath(state, "westholm/aside");
    struct stat st;
    if (!create && ::lstat(folder.c_str(), &st) != 0) return rc::PathNotFound;
    if (ReturnCode code = privateFolder(folder); code != rc::NoError) return code;
    out = folder;
    return rc::NoError;
}

AsideWriter::~AsideWriter() {
    if (data_ >= 0) ::close(data_);
}

ReturnCode AsideWriter::make(int fd, const std::string& path) {
    std::string folder;
    if (ReturnCode code = asideFolder(folder); code != rc::NoError) return code;
    struct stat st;
    if (::fstat(fd, &st) != 0) return fromErrno(errno);
    // O_EXCL makes each name new: EEXIST moves on to a fresh random name, any other error gives
    // up, and 100 clashes in a row give AlreadyExists.
    for (int attempt = 0; attempt < 100 && data_ < 0; ++attempt) {
        const std::string base = joinPath(folder, std::string(kPrefix) + randomId());
        dataPath_ = base + std::string(kDataEnd);
        record_ = base + std::string(kRecordEnd);
        data_ = ::open(dataPath_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (data_ < 0 && errno != EEXIST) return fromErrno(errno);
    }
    if (data_ < 0) return rc::AlreadyExists;
    // Marked in use before anything else, so no other process takes it for a dead writer's.
    lockByte(data_, kInUseLockOffset, F_WRLCK);

    AsideCopy copy;
    copy.path = path;
    copy.device = std::uint64_t(st.st_dev);
    copy.inode = std::uint64_t(st.st_ino);
    // Rewinds fd so the copy starts at byte 0 whatever its offset was; the byte count copied
    // becomes the size that a restore must reproduce.
    ReturnCode code = ::lseek(fd, 0, SEEK_SET) < 0 ? fromErrno(errno) : rc::NoError;
    if (code == rc::NoError) code = copyData(fd, data_, &copy.size);
    // The data is synced before its record exists, so a whole record stands for a whole copy; a
    // copy without a parseable record is what findAsideCopies removes.
    if (code == rc::NoError && ::fsync(data_) != 0) code = fromErrno(errno);
    if (code == rc::NoError) {
        ScopedFd record{
            ::open(record_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
        code = record.fd < 0 ? fromErrno(errno) : writeAll(record.fd, recordText(copy));
        if (code == rc::NoError && ::fsync(record.fd) != 0) code = fromErrno(errno);
    }
    if (code != rc::NoError) {
        // On any failure both files go, while the data descriptor stays open until the destructor.
        remove();
        return code;
    }
    syncFolder(folder);
    return rc::NoError;
}

void AsideWriter::remove() {
    // The record goes first: if the process dies between the two unlinks, the copy left without a
    // record is cleaned up by findAsideCopies.
    if (!record_.empty()) ::unlink(record_.c_str());
    if (!dataPath_.empty()) ::unlink(dataPath_.c_str());
    record_.clear();
    dataPath_.clear();
}

// Leaves both files on disk for findAsideCopies and forgets their names, so a later remove does
// nothing; the data path is handed to the caller.
std::string AsideWriter::keep() {
    std::string kept = dataPath_;
    record_.clear();
    dataPath_.clear();
    return kept;
}

// Each pair is met twice, once by each name: only the record's entry can add to the list, while
// the data's entry cleans up copies whose record never became whole; copies a live process holds
// are skipped untouched.
std::vector<AsideCopy> findAsideCopies(const FileIdentity& file) {
    std::vector<AsideCopy> found;
    std::string folder;
    if (!file.known() || asideFolder(folder, false) != rc::NoError) return found;
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return found;
    std::vector<std::pair<std::int64_t, AsideCopy>> dated;
    while (const dirent* entry = ::readdir(listing)) {
        std::string_view name = entry->d_name;
        if (!name.starts_with(kPrefix)) continue;
        const bool isRecord = name.ends_with(kRecordEnd);
        if (!isRecord && !name.ends_with(kDataEnd)) continue;
        const std::string base = joinPath(
            folder, name.substr(0, name.size() - (isRecord ? kRecordEnd.size() : kDataEnd.size())));
        AsideCopy copy;
        copy.record = base + std::string(kRecordEnd);
        copy.data = base + std::string(kDataEnd);
        ScopedFd data{::open(copy.data.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
        if (data.fd < 0) {
            // A record whose copy is gone describes nothing any more.
            if (isRecord && errno == ENOENT) ::unlink(copy.record.c_str());
            continue;
        }
        struct stat st;
        if (::fstat(data.fd, &st) != 0 || !S_ISREG(st.st_mode) || inUse(data.fd)) continue;
        if (!readRecord(copy.record, copy)) {
            // Its writer died before the record was whole, so the file was never touched.
            if (!isRecord) {
                ::unlink(copy.record.c_str());
                ::unlink(copy.data.c_str());
            }
            continue;
        }
        // A copy counts only if its path, device and inode all match the file, so a different file
        // later placed at the same path is not offered.
        if (!isRecord || copy.path != file.real || copy.device != file.device ||
            copy.inode != file.inode)
            continue;
        // Keyed by the copy's modification time in nanoseconds, so the list comes out oldest
        // first.
        dated.emplace_back(std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                           std::move(copy));
    }
    ::closedir(listing);
    std::sort(dated.begin(), dated.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& entry : dated)
        found.push_back(std::move(entry.second));
    return found;
}

// Takes the in-use lock first, so other processes skip this copy meanwhile; another holder gives
// SharingViolation.
ReturnCode restoreAsideCopy(const AsideCopy& copy) {
    ScopedFd data{::open(copy.data.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC)};
    if (data.fd < 0) return fromErrno(errno);
    if (lockByte(data.fd, kInUseLockOffset, F_WRLCK) != 0)
        return lockHeldElsewhere(errno) ? rc::SharingViolation : fromErrno(errno);
    ScopedFd target{
        ::open(copy.path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    // A symbolic link at the path fails with ELOOP under O_NOFOLLOW and is reported as
    // AccessDenied; O_NONBLOCK and O_NOCTTY keep a FIFO or terminal from stalling or being
    // adopted.
    if (target.fd < 0) return errno == ELOOP ? rc::AccessDenied : fromErrno(errno);
    struct stat st;
    if (::fstat(target.fd, &st) != 0) return fromErrno(errno);
    if (!S_ISREG(st.st_mode) || !sameFile(st, copy.device, copy.inode)) return rc::AccessDenied;
    ReturnCode code = rc::NoError;
    std::uint64_t copied = 0;
    if (::lseek(target.fd, 0, SEEK_SET) < 0) code = fromErrno(errno);
    if (code == rc::NoError) code = copyData(data.fd, target.fd, &copied);
    if (code == rc::NoError && copied != copy.size) code = rc::ReadFault;
    // Truncating cuts off whatever the target had grown beyond the copy's size: a 500-byte file
    // restored from a 300-byte copy ends at 300.
    if (code == rc::NoError && ::ftruncate(target.fd, off_t(copy.size)) != 0)
        code = fromErrno(errno);
    if (code == rc::NoError && ::fsync(target.fd) != 0) code = fromErrno(errno);
    if (code != rc::NoError) return code;
    discardAsideCopy(copy);
    return rc::NoError;
}

// Record before data, for the same reason as in AsideWriter::remove.
void discardAsideCopy(const AsideCopy& copy) {
    ::unlink(copy.record.c_str());
    ::unlink(copy.data.c_str());
}

} // namespace platform
