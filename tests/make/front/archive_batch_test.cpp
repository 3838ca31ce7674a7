// anvil -B backing a project of a few hundred files up across several small disks and restoring
// it byte for byte, with permissions, times and extended attributes; the disks are folders put
// in place one after another, and (as root) small tmpfs file systems mounted one after another.
#include "temp_dir.h"
#include "wait.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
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
        std::string folder =
            root + "/part" + std::to_string(copy / 10) + "/copy" + std::to_string(copy);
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
        std::string control =
            testing_support::readFile(dir.file("media" + std::to_string(n)) + "/ANVIL~.MDA");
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

// The project of the reports: a root with a.c ("top", newer) and src/a.c ("precious", older).
struct SmallProject {
    TempDir dir;
    std::string root = dir.file("proj");
    std::string makeFile;

    SmallProject() {
        ::setenv("ANVIL_DISK_WAIT", "0", 1); // what the machine has set counts for nothing
        ::unsetenv("ANVIL_DISK_SIZE");
        fs::create_directories(root + "/src");
        setTime(dir.write("proj/a.c", "top"), 1700000100);
        setTime(dir.write("proj/src/a.c", "precious"), 1600000000);
        makeFile =
            dir.write("proj/tool.mak", "^projectroot(" + root + ");\n^files{ a.c; src/a.c; }\n");
    }
    static void setTime(const std::string& path, std::time_t seconds) {
        struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    std::map<std::string, std::string> tree() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            files[entry.path()] = entry.is_regular_file() ? testing_support::readFile(entry.path())
                                                          : std::string("(folder)");
        return files;
    }
};

// An archive path that reaches the project through ".." or a link: the backup stops, nothing
// in the project changes, and the run ends 255.
TEST(AnvilArchiveBatch, AnArchivePathThroughDotDotOrALinkIntoTheProjectIsRefused) {
    SmallProject p;
    fs::create_directories(p.dir.file("x"));
    ASSERT_EQ(::symlink((p.root + "/src").c_str(), p.dir.file("link").c_str()), 0);
    const auto before = p.tree();
    for (const std::string& path : {p.dir.file("x/../proj/src"), p.dir.file("link")}) {
        SCOPED_TRACE(path);
        AnvilRun run = runAnvil({"-B", "-K", path, p.makeFile}, p.dir.path(), [](unsigned) {});
        EXPECT_EQ(run.exitCode, 255);
        EXPECT_NE(run.err.find("STOP - " + path + "-> Archive path lies inside the project\n"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(p.tree(), before);
    }
}

// A restore from a folder that holds no control file of this project (loose files of the same
// names, another project's archive) replaces nothing: disk 1 is asked for three times and the
// run ends 255, at once when it is not to wait.
TEST(AnvilArchiveBatch, ARestoreFromAFolderThatIsNotThisProjectsArchiveReplacesNothing) {
    SmallProject p;
    const auto before = p.tree();
    for (const char* control : {"", "/some/other/project\n00001 DO NOT EDIT THIS FILE!!!\n"}) {
        SCOPED_TRACE(control);
        std::string other = p.dir.file("other");
        fs::remove_all(other);
        fs::create_directories(other + "/src");
        p.dir.write("other/a.c", "unrelated");
        p.dir.write("other/src/a.c", "unrelated");
        if (*control) p.dir.write("other/ANVIL~.MDA", control);
        AnvilRun run = runAnvil({"-B", "-G", other, p.makeFile}, p.dir.path(), [](unsigned) {});
        EXPECT_EQ(run.exitCode, 255);
        EXPECT_EQ(run.asked, (std::vector<unsigned>{1, 1, 1}));
        EXPECT_NE(run.err.find("STOP - " + other + "-> Cannot get disk 1\n"), std::string::npos)
            << run.err;
        EXPECT_EQ(p.tree(), before);
    }
}

// A backup that could not archive a file ends 255 and says how many files it left out.
TEST(AnvilArchiveBatch, AnIncompleteBackupEndsNonZeroAndSaysHowManyFilesAreMissing) {
    SmallProject p;
    p.dir.write("proj/big.c", std::string(30000, 'b'));
    p.dir.write("proj/tool.mak", "^projectroot(" + p.root + ");\n^files{ big.c; a.c; }\n");
    ::setenv("ANVIL_DISK_SIZE", "20000", 1);
    std::string save = p.dir.file("save");
    AnvilRun run = runAnvil({"-B", "-K", save, p.makeFile}, p.dir.path(), [](unsigned) {});
    ::unsetenv("ANVIL_DISK_SIZE");
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_NE(run.err.find("This file cannot be saved: " + p.root + "/big.c\n"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("ERROR - " + save + "-> 1 file not archived\n"), std::string::npos);
    EXPECT_EQ(testing_support::readFile(save + "/a.c"), "top");
    EXPECT_FALSE(fs::exists(save + "/big.c"));
}

// A malformed disk size or wait is refused with a STOP line naming the variable, before the
// make file is read or anything is written.
TEST(AnvilArchiveBatch, MalformedDiskSettingsAreRefusedNamingTheVariable) {
    SmallProject p;
    const std::string size = "must be a whole number of bytes above 0";
    const std::string wait = "must be a whole number of seconds from 0 to 86400";
    const std::tuple<const char*, const char*, std::string> cases[] = {
        {"ANVIL_DISK_SIZE", "50000x", size}, {"ANVIL_DISK_SIZE", "abc", size},
        {"ANVIL_DISK_SIZE", "-5", size},     {"ANVIL_DISK_SIZE", "0", size},
        {"ANVIL_DISK_SIZE", "1e9", size},    {"ANVIL_DISK_SIZE", " 5", size},
        {"ANVIL_DISK_WAIT", "abc", wait},    {"ANVIL_DISK_WAIT", "-1", wait},
        {"ANVIL_DISK_WAIT", "86401", wait},  {"ANVIL_DISK_WAIT", "1.5", wait},
    };
    std::string save = p.dir.file("save");
    for (const auto& [variable, value, rule] : cases) {
        for (const char* option : {"-K", "-G"}) {
            SCOPED_TRACE(std::string(variable) + "=" + value + " " + option);
            ::unsetenv("ANVIL_DISK_SIZE");
            ::setenv("ANVIL_DISK_WAIT", "0", 1);
            ::setenv(variable, value, 1);
            AnvilRun run =
                runAnvil({"-B", option, save, p.makeFile}, p.dir.path(), [](unsigned) {});
            EXPECT_EQ(run.exitCode, 255);
            EXPECT_EQ(run.err,
                      "STOP - " + std::string(variable) + "=" + value + "-> " + rule + "\n");
            EXPECT_FALSE(fs::exists(save));
        }
    }
    ::unsetenv("ANVIL_DISK_SIZE");
}

// Status and Results lines go out as they come when the streams are pipes: here standard
// output is a small pipe nobody reads yet, so the backup blocks on it early, and by then its
// first status lines have reached standard error (a run that held them back would write them
// only at its end).
TEST(AnvilArchiveBatch, LinesAreWrittenAsTheyComeToPipes) {
    TempDir dir;
    std::string makeFile;
    makeProject(dir, makeFile);
    ::unsetenv("ANVIL_DISK_SIZE");
    ::setenv("ANVIL_DISK_WAIT", "0", 1);
    int out[2], err[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
    ASSERT_GT(::fcntl(out[1], F_SETPIPE_SZ, 4096), 0);
    std::vector<std::string> argv{ANVIL_PROGRAM, "-B", "-K", dir.file("save"), makeFile};
    std::vector<char*> pointers;
    for (auto& a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);

    // Reads what `fd` has within `milliseconds`: 1 some, 0 nothing yet, -1 its end.
    auto readSome = [](int fd, std::string& into, int milliseconds) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, milliseconds) <= 0) return 0;
        char block[4096];
        ssize_t got = ::read(fd, block, sizeof block);
        if (got > 0) into.append(block, static_cast<std::size_t>(got));
        return got > 0 ? 1 : -1;
    };
    // Once standard output holds a few kilobytes, the status lines of the files copied so far
    // are on standard error; a run that holds them back writes them (and its end) first.
    const std::string early = "/part0/copy2/main.c  ->bytes=";
    std::string errText, outText;
    bool ended = false;
    EXPECT_TRUE(testing_support::waitUntil(
        [&] {
            ended = ended || readSome(err[0], errText, 10) < 0;
            int waiting = 0;
            return ended || (::ioctl(out[0], FIONREAD, &waiting) == 0 && waiting >= 3000);
        },
        std::chrono::seconds(60)));
    while (!ended && readSome(err[0], errText, 0) > 0) {
    }
    EXPECT_NE(errText.find(early), std::string::npos) << errText;
    EXPECT_EQ(errText.find("End -> Backup finished"), std::string::npos)
        << "the status lines came only with the end";

    bool errOpen = true, outOpen = true;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while ((errOpen || outOpen) && std::chrono::steady_clock::now() < giveUp) {
        if (outOpen) outOpen = readSome(out[0], outText, 100) >= 0;
        if (errOpen) errOpen = readSome(err[0], errText, 100) >= 0;
    }
    if (errOpen || outOpen) {
        ::kill(pid, SIGKILL);
        ADD_FAILURE() << "anvil did not end:\n" << errText;
    }
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << errText;
    EXPECT_NE(errText.find("End -> Backup finished"), std::string::npos);
    EXPECT_NE(outText.find("/part5/copy59/count.h and verify\n"), std::string::npos);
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
    backupThenRestore(
        dir_, point_, [this](unsigned n) { insert(n); }, 3);
}

} // namespace
