// The fault shim: this program's own write(), fsync(), rename() and renameat(), which hand every
// call to the next definition (the C library's, or a sanitizer's in front of it) unless a plan is
// armed.
#include "fault_injection.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using WriteFn = ssize_t (*)(int, const void*, size_t);
using FsyncFn = int (*)(int);
using RenameFn = int (*)(const char*, const char*);
using RenameAtFn = int (*)(int, const char*, int, const char*);

template <typename Fn> Fn next(const char* name) {
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

// Looked up before main, so the functions below stay safe in signal handlers (the exit list
// writes to its pipe from one); a call during start-up, before that, looks up for itself.
WriteFn realWrite = next<WriteFn>("write");
FsyncFn realFsync = next<FsyncFn>("fsync");
RenameFn realRename = next<RenameFn>("rename");
RenameAtFn realRenameAt = next<RenameAtFn>("renameat");

std::atomic<bool> armed{false};
fault_injection::Plan plan;
std::uint64_t written = 0;

bool inFolder(const char* path) {
    std::size_t n = plan.folder.size();
    return std::strncmp(path, plan.folder.c_str(), n) == 0 && (path[n] == '/' || path[n] == 0);
}

bool fdInFolder(int fd) {
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0) return false;
    target[n] = '\0';
    return inFolder(target);
}

// Whether writing `size` bytes at the file's offset makes it longer. A full disk still lets a
// file's existing bytes be written over: they need no new room.
bool growsFile(int fd, std::size_t size) {
    struct stat st;
    off_t at = ::lseek(fd, 0, SEEK_CUR);
    return at < 0 || ::fstat(fd, &st) != 0 || std::uint64_t(at) + size > std::uint64_t(st.st_size);
}

[[noreturn]] void killSelf() {
    ::kill(::getpid(), SIGKILL);
    for (;;)
        ::pause();
}

int failWith(int error) {
    errno = error;
    return -1;
}

} // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    using fault_injection::Fault;
    if (!realWrite) realWrite = next<WriteFn>("write");
    using fault_injection::Point;
    if (!armed.load(std::memory_order_relaxed) || plan.point != Point::Write ||
        plan.fault == Fault::FlushError || !fdInFolder(fd))
        return realWrite(fd, data, size);
    std::uint64_t left = plan.afterBytes > written ? plan.afterBytes - written : 0;
    if (size <= left || (plan.fault == Fault::DiskFull && !growsFile(fd, size))) {
        ssize_t n = realWrite(fd, data, size);
        if (n > 0) written += std::uint64_t(n);
        return n;
    }
    // The budget ends inside this write: what fits goes out first, as on a filling disk.
    if (left > 0) {
        ssize_t n = realWrite(fd, data, left);
        if (n > 0) written += std::uint64_t(n);
        if (plan.fault != Fault::Kill) return n;
    }
    if (plan.fault == Fault::Kill) killSelf();
    return failWith(plan.fault == Fault::DiskFull ? ENOSPC : EIO);
}

extern "C" int fsync(int fd) {
    using fault_injection::Fault;
    if (!realFsync) realFsync = next<FsyncFn>("fsync");
    if (armed.load(std::memory_order_relaxed) && plan.point == fault_injection::Point::Flush &&
        fdInFolder(fd)) {
        if (plan.fault == Fault::Kill) killSelf();
        return failWith(EIO);
    }
    return realFsync(fd);
}

extern "C" int rename(const char* from, const char* to) {
    using fault_injection::Point;
    if (!realRename) realRename = next<RenameFn>("rename");
    const bool here = armed.load(std::memory_order_relaxed) && inFolder(to) &&
                      plan.fault == fault_injection::Fault::Kill;
    if (here && plan.point == Point::BeforeRename) killSelf();
    int result = realRename(from, to);
    if (here && plan.point == Point::AfterRename) killSelf();
    return result;
}

// The same for a rename relative to a folder's descriptor: the target's folder is read back from
// the descriptor.
extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    using fault_injection::Point;
    if (!realRenameAt) realRenameAt = next<RenameAtFn>("renameat");
    bool here = false;
    if (armed.load(std::memory_order_relaxed) && plan.fault == fault_injection::Fault::Kill) {
        char link[64], target[4096];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", toFolder);
        ssize_t n = to[0] == '/' ? 0 : ::readlink(link, target, sizeof target - 1);
        target[n > 0 ? n : 0] = '\0';
        here = inFolder(to[0] == '/' ? to : target);
    }
    if (here && plan.point == Point::BeforeRename) killSelf();
    int result = realRenameAt(fromFolder, from, toFolder, to);
    if (here && plan.point == Point::AfterRename) killSelf();
    return result;
}

namespace fault_injection {

void arm(const Plan& p) {
    plan = p;
    written = 0;
    armed = true;
}

void disarm() {
    armed = false;
}

ChildEnd runChild(const Plan& p, const std::function<int()>& body) {
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
        arm(p);
        int result = body();
        disarm();
        ::_exit(result & 0xFF);
    }
    ChildEnd end;
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return end;
    if (WIFEXITED(status)) end.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    return end;
}

} // namespace fault_injection
