// A temporary folder for one test, removed with everything in it when the test ends.
#include "temp_dir.h"

#include "platform/paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {

// mkdtemp replaces the trailing XXXXXX in the string in place and creates the folder; a failure
// throws, so every TempDir owns a created folder.
TempDir::TempDir() {
    std::string pattern = platform::joinPath(platform::tempFolder(), "test-XXXXXX");
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

// Joins with "/" only; a name with subfolders does not create them.
std::string TempDir::file(std::string_view name) const { return path_ + "/" + std::string(name); }

std::string TempDir::write(std::string_view name, std::string_view bytes) const {
    std::string p = file(name);
    // trunc replaces whatever an existing file held with exactly `bytes`.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty stream and so the empty string.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as existing; an error gives
    // false.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

} // namespace testing_support
