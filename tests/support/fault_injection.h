// Faults injected into the real system calls of a test program: a full disk or an I/O error
// part-way through a file's bytes, a failing flush, or the process killed at a chosen point.
//
// A program that links this library gets its own write(), fsync(), rename() and renameat(), which
// pass every call on unchanged until a plan is armed. Armed, they count the bytes written to files
// inside the plan's folder and fail, or kill the process, where the plan says. Arm plans only in a
// child process (see runChild): a plan that kills ends the process it is armed in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace fault_injection {

enum class Fault {
    DiskFull,   // a write that makes a file longer fails with ENOSPC once the budget of bytes
                // is used (a last short write first); writing over existing bytes still works
    IoError,    // every write fails with EIO once the budget is used
    FlushError, // fsync fails with EIO
    Kill,       // SIGKILL at the point
};

enum class Point {
    Write,        // once `afterBytes` bytes were written to files in the folder
    Flush,        // at the first fsync of a file in the folder
    BeforeRename, // at the first rename inside the folder, before it happens
    AfterRename,  // right after that rename
};

struct Plan {
    Fault fault = Fault::DiskFull;
    Point point = Point::Write;
    std::string folder; // only files below this folder count
    std::uint64_t afterBytes = 0;
};

void arm(const Plan& plan);
void disarm();

// How a child ended: its exit code, or the signal that killed it.
struct ChildEnd {
    int exitCode = -1; // -1 when killed
    int signal = 0;
};

// Runs `body` in a forked child with `plan` armed; the child exits with body's result (cut to
// 0-255). Nothing of the child's state comes back but how it ended.
ChildEnd runChild(const Plan& plan, const std::function<int()>& body);

} // namespace fault_injection
