// What the fuzz targets share: a failed property ends the run with a message, a reader that takes
// typed choices from the fuzzer's bytes, and a private environment with its own folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

namespace fuzzing {

// A property that does not hold is a finding: say which and abort, so the fuzzer keeps the input.
inline void require(bool holds, const char* property, std::string_view detail = {}) {
    if (holds) return;
    std::fprintf(stderr, "\nproperty failed: %s\n", property);
    if (!detail.empty())
        std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
    std::abort();
}

// Bytes made readable for a failure message.
inline std::string shown(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

// Takes choices from the front of the fuzzer's bytes; an exhausted reader gives zeros.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size)
        : p_(reinterpret_cast<const char*>(data)), left_(size) {}

    bool empty() const { return left_ == 0; }
    std::size_t left() const { return left_; }
    std::uint8_t byte() {
        if (left_ == 0) return 0;
        --left_;
        return static_cast<std::uint8_t>(*p_++);
    }
    std::uint32_t word() {
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w |= std::uint32_t(byte()) << (8 * i);
        return w;
    }
    // A number below `n` (n > 0).
    std::uint32_t below(std::uint32_t n) { return (n <= 256 ? byte() : word()) % n; }
    bool flag() { return byte() & 1; }
    // Up to `n` bytes.
    std::string take(std::size_t n) {
        n = n < left_ ? n : left_;
        std::string out(p_, n);
        p_ += n;
        left_ -= n;
        return out;
    }
    // A piece of up to `most` bytes whose length comes first.
    std::string piece(std::size_t most) { return take(below(std::uint32_t(most) + 1)); }
    std::string rest() { return take(left_); }

private:
    const char* p_;
    std::size_t left_;
};

// A folder of this process's own, removed when the process ends: in $WESTHOLM_FUZZ_FOLDER when
// set (scripts/fuzz.sh sets it), else preferably on a memory file system that keeps user
// attributes (/dev/shm), so no run waits for a disk.
inline const std::string& privateFolder() {
    // Kept for the whole process: the exit handler below still needs it.
    static const std::string* folder = [] {
        std::string path;
        const char* bases[] = {std::getenv("WESTHOLM_FUZZ_FOLDER"), "/dev/shm",
                               std::getenv("TMPDIR"), "/tmp"};
        for (const char* base : bases) {
            if (!base || !*base) continue;
            std::string pattern = std::string(base) + "/westholm-fuzz-XXXXXX";
            if (::mkdtemp(pattern.data())) {
                path = pattern;
                break;
            }
        }
        require(!path.empty(), "a private folder can be made");
        return new std::string(path);
    }();
    static const bool removedAtExit = std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(*folder, ec);
    }) == 0;
    (void)removedAtExit;
    return *folder;
}

// Points HOME, the XDG folders and TMP into the private folder, as the tests do, so that no run
// reads or changes the machine's own settings or sockets.
inline void sealEnvironment() {
    const std::string& root = privateFolder();
    for (const char* sub : {"home", "config", "runtime", "tmp"})
        std::filesystem::create_directories(root + "/" + sub);
    std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all);
    ::setenv("HOME", (root + "/home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
    ::setenv("TMP", (root + "/tmp").c_str(), 1);
    ::setenv("TMPDIR", (root + "/tmp").c_str(), 1);
}

// The number of descriptors this process has open.
inline std::size_t openDescriptors() {
    std::size_t n = 0;
    std::error_code ec;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec))
        ++n;
    return n;
}

// Empties a folder, keeping the folder itself.
inline void emptyFolder(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        std::filesystem::remove_all(entry.path(), ec);
}

} // namespace fuzzing
