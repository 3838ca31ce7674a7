// anvil -B backing a project of a few hundred files up across several small disks and restoring
// it byte for byte, with permissions, times and extended attributes; the disks are folders put
// in place one after another, and (as root) small tmpfs file systems mounted one after another.
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

struct AnvilRun {
    int exitCode = -1;
    std::string err;
    std::vector<unsigned> asked; // the disks asked for, in order
};

// Runs anvil with `args`; each "Please insert disk N" line on standard error calls `insert(N)`.
// A program silent for a minute is killed, so a hang fails the test.
AnvilRun runAnvil(const std::vector<std::string>& args, const std::string& workDir,
             const std::function<void(unsigned)>& insert) {
    std::vector<std::string> argv{ANVIL_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (auto& a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    int err[2];
    EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    pid_t pid = -1;
    EXPECT_EQ(::posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(err[1]);
    AnvilRun run;
    std::string line;
    for (;;) {
        pollfd p{err[0], POLLIN, 0};
        if (::poll(&p, 1, 60000) <= 0) {
            ::kill(pid, SIGKILL);
            ADD_FAILURE() << "anvil was silent for a minute:\n" << run.err;
            break;
        }
        char block[4096];
        ssize_t got = ::read(err[0], block, sizeof block);
        if (got <= 0) break;
        for (char c : std::string_view(block, static_cast<std::size_t>(got))) {
            run.err += c;
            if (c != '\n') {
                line += c;
                continue;
            }
            unsigned n = 0;
            if (std::sscanf(line.c_str(), "Load a disk: Please insert disk %u", &n) == 1) {
                run.asked.push_back(n);
                insert(n);
            }
            line.clear();
        }
    }
    ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

struct Copy {
    std::string bytes;
    mode_t mode;
    std::int64_t mtime;
    std::string jumpMarks; // user.KV.JUMPMK, when the file system keeps it
};

Copy snapshot(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    char value[256];
    ssize_t n = ::getxattr(path.c_str(), "user.KV.JUMPMK", value, sizeof value);
    return {testing_support::readFile(path), st.st_mode & 07777,
            st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
            n > 0 ? std::string(value, static_cast<std::size_t>(n)) : std::string()};
}

// The hello example copied 60 times below the project root: 300 files, each with its own
// permissions and time, some with jump marks.
std::map<std::string, Copy> makeProject(const TempDir& dir, std::string& makeFile) {
    std::string root = dir.file("proj");
    std::string text = "^projectroot(" + root + ");\n^projectname(hello many);\n^files{\n";
    int k = 0;
    for (int copy = 0; copy < 60; ++copy) {
        std::string folder = root + "/part" + std::to_string(copy / 10) + "/copy" +
                             std::to_string(copy);
        fs::create_directories(folder);
        for (const char* name : {"main.c", "greet.c", "greet.h", "count.c", "count.h"}) {
            std::string path = folder + "/" + name;
            fs::copy_file(std::string(HELLO_FOLDER) + "/" + name, path);
            {
                std::FILE* f = std::fopen(path.c_str(), "a");
                std::fprintf(f, "/* copy %d */\n", copy);
                std::fclose(f);
            }
            ::chmod(path.c_str(), ++k % 3 == 0 ? 0750 : 0640);
            struct timespec times[2] = {{1600000000 + k * 7, 0}, {1600000000 + k * 7, 123456789}};
            ::utimensat(AT_FDCWD, path.c_str(), times, 0);
            if (k % 5 == 0) ::setxattr(path.c_str(), "user.KV.JUMPMK", "\x01\x00\x02\x00", 4, 0);
            text += "    " + path + ";\n";
        }
    }
    text += "}\n";
    makeFile = dir.write("p.mak", text);
    std::map<std::string, Copy> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files[entry.path()] = snapshot(entry.path());
    return files;
}

// Points `link` at `target` in one step.
void repoint(const std::string& link, const std::string& target) {
    std::string next = link + ".new";
    ::unlink(next.c_str());
    ASSERT_EQ(::symlink(target.c_str(), next.c_str()), 0);
    ASSERT_EQ(::rename(next.c_str(), link.c_str()), 0);
}

void backupThenRestore(const TempDir& dir, const std::string& archivePath,
                       const std::function<void(unsigned)>& insert, std::size_t expectedDisks) {
    std::string makeFile;
    std::map<std::string, Copy> before = makeProject(dir, makeFile);
    ASSERT_EQ(before.size(), 300u);
    ::setenv("ANVIL_DISK_WAIT", "30", 1);

    insert(1);
    AnvilRun backup = runAnvil({"-B", "-K", archivePath, makeFile}, dir.path(), insert);
    ASSERT_EQ(backup.exitCode, 0) << backup.err;
    EXPECT_NE(backup.err.find("End -> Backup finished:- " + archivePath), std::string::npos);
    ASSERT_GE(backup.asked.size(), 2u);
    std::vector<unsigned> expected;
    for (unsigned n = 2; n <= expectedDisks; ++n)
        expected.push_back(n);
    expected.push_back(1);
    EXPECT_EQ(backup.asked, expected);

    fs::remove_all(dir.file("proj"));
    insert(1);
    AnvilRun restore = runAnvil({"-B", "-G", archivePath, makeFile}, dir.path(), insert);
    ASSERT_EQ(restore.exitCode, 0) << restore.err;
    expected.pop_back();
    EXPECT_EQ(restore.asked, expected);
    std::size_t same = 0;
    for (const auto& [path, copy] : before) {
        SCOPED_TRACE(path);
        Copy now = snapshot(path);
        EXPECT_EQ(now.bytes, copy.bytes);
        EXPECT_EQ(now.mode, copy.mode);
        EXPECT_EQ(now.mtime, copy.mtime);
        EXPECT_EQ(now.jumpMarks, copy.jumpMarks);
        same += now.bytes == copy.bytes;
    }
    EXPECT_EQ(same, before.size());
}

TEST(AnvilArchiveBatch, FolderDisksOfAChosenSizeHoldTheProjectAndGiveItBack) {
    TempDir dir;
    std::string link = dir.file("disk");
    auto insert = [&](unsigned n) {
        std::string medium = dir.file("media" + std::to_string(n));
        fs::create_directories(medium);
        repoint(link, medium);
    };
    ::setenv("ANVIL_DISK_SIZE", "600000", 1);
    backupThenRestore(dir, link, insert, 3);
    for (unsigned n = 1; n <= 3; ++n) {
        std::string control = testing_support::readFile(dir.file("media" + std::to_string(n)) +
                                                        "/ANVIL~.MDA");
        char second[64];
        std::snprintf(second, sizeof second, "hello many\n%.5u DO NOT EDIT THIS FILE!!!\n", n);
        EXPECT_EQ(control.rfind(second, 0), 0u) << control.substr(0, 80);
    }
}

TEST(AnvilArchiveBatch, ADiskThatNeverComesEndsTheRunNonZero) {
    TempDir dir;
    std::string makeFile;
    makeProject(dir, makeFile);
    fs::create_directories(dir.file("only"));
    ::setenv("ANVIL_DISK_SIZE", "200000", 1);
    ::setenv("ANVIL_DISK_WAIT", "0", 1);
    AnvilRun run = runAnvil({"-B", "-K", dir.file("only"), makeFile}, dir.path(), [](unsigned) {});
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_NE(run.err.find("STOP - " + dir.file("only") + "-> Cannot get disk 2\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.asked, (std::vector<unsigned>{2, 2, 2}));
}

// Small tmpfs file systems, each bound in turn at one mount point: real media changing under
// the archive path. Every mount is undone when the test ends, whatever happened.
class TmpfsMedia : public testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "mounting tmpfs media needs root; skipped";
        point_ = dir_.file("mnt");
        fs::create_directories(point_);
        // Root in a container may still be refused mounts.
        if (::mount("tmpfs", point_.c_str(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "this system refuses tmpfs mounts (" << std::strerror(errno)
                         << "); skipped";
        ::umount2(point_.c_str(), MNT_DETACH);
    }
    void TearDown() override {
        if (bound_) ::umount2(point_.c_str(), MNT_DETACH);
        for (auto it = media_.rbegin(); it != media_.rend(); ++it)
            ::umount2(it->c_str(), MNT_DETACH);
    }
    void insert(unsigned n) {
        while (media_.size() < n) {
            std::string medium = dir_.file("tmpfs" + std::to_string(media_.size() + 1));
            fs::create_directories(medium);
            ASSERT_EQ(::mount("tmpfs", medium.c_str(), "tmpfs", 0, "size=600k"), 0)
                << std::strerror(errno);
            media_.push_back(medium);
        }
        if (bound_) {
            ASSERT_EQ(::umount2(point_.c_str(), 0), 0) << std::strerror(errno);
        }
        bound_ = false;
        ASSERT_EQ(::mount(media_[n - 1].c_str(), point_.c_str(), nullptr, MS_BIND, nullptr), 0);
        bound_ = true;
    }

    TempDir dir_;
    std::string point_;
    std::vector<std::string> media_;
    bool bound_ = false;
};

TEST_F(TmpfsMedia, MountedMediaHoldTheProjectAndGiveItBack) {
    ::unsetenv("ANVIL_DISK_SIZE");
    backupThenRestore(dir_, point_, [this](unsigned n) { insert(n); }, 3);
}

} // namespace
