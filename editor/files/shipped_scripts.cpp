// Finding the installed script library and copying it into a script directory that has none.
#include "editor/files/shipped_scripts.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/shared_data.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace quillet {

namespace fs = std::filesystem;

namespace {

bool isFolder(const fs::path& p) {
    // The error_code overload turns any failure into false instead of throwing.
    std::error_code ec;
    return fs::is_directory(p, ec);
}

bool present(const fs::path& p) {
    // symlink_status does not follow a link, so even a dangling link of that name counts as
    // present and is never written over. An entry that cannot be examined counts as absent.
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

bool endsWithScr(const std::string& name) {
    // The match is case-sensitive and needs at least one character before ".SCR": "MAIN.SCR"
    // matches, while "main.scr" and ".SCR" do not.
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".SCR") == 0;
}

// Writes `bytes` to a new file at `path`; false (and no file left behind) when it cannot.
bool writeNewFile(const std::string& path, const std::string& bytes) {
    // createNew fails when the name already exists, so a file that appears after the presence
    // check is still never replaced.
    platform::OpenMode mode = platform::createNew(platform::Share::DenyNone);
    mode.createPermissions = 0644;
    platform::File out;
    if (out.open(path, mode) != platform::rc::NoError) return false;
    const bool written = out.write(bytes.data(), bytes.size()) == platform::rc::NoError;
    out.close();
    if (written) return true;
    platform::deleteFile(path); // a cut script would fail where it is used
    return false;
}

} // namespace

std::string shippedScriptFolder() {
    // Empty when the data lookup finds nothing or the result is not a folder.
    const std::string folder = platform::sharedDataFile("quillet-scripts");
    return !folder.empty() && isFolder(folder) ? folder : std::string();
}

std::vector<std::string> shippedScriptNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // Stops at the first error without reporting it, and keeps the names gathered so far.
    // is_regular_file follows links, so a link to a script is listed too.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (endsWithScr(name) && it->is_regular_file(ec)) names.push_back(name);
    }
    // Sorted so the copy order does not depend on directory order.
    std::sort(names.begin(), names.end());
    return names;
}

// Copies `name` from `from` into `scriptDirectory` as a new file.
bool copyNew(const std::string& from, const std::string& scriptDirectory, const std::string& name) {
    std::ifstream in(fs::path(from) / name, std::ios::binary);
    if (!in) return false;
    // Reads the whole file into memory. Reaching the end sets failbit, which is normal here, so
    // only bad() counts as a failed read.
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return !in.bad() && writeNewFile(platform::joinPath(scriptDirectory, name), bytes);
}

int installShippedScripts(const std::string& from, const std::string& scriptDirectory) {
    if (from.empty() || scriptDirectory.empty() || !isFolder(scriptDirectory)) return 0;
    const std::vector<std::string> names = shippedScriptNames(from);
    // One library file already present stops the whole install, so a library the user has thinned
    // out is never filled up again.
    for (const std::string& name : names)
        if (present(fs::path(scriptDirectory) / name)) return 0; // the user has the library
    int copied = 0;
    // A failed copy does not stop the rest; the count holds only the copies that succeeded.
    for (const std::string& name : names)
        if (copyNew(from, scriptDirectory, name)) ++copied;
    return copied;
}

bool installShippedDictionary(const std::string& from, const std::string& scriptDirectory) {
    if (from.empty() || scriptDirectory.empty() || !isFolder(scriptDirectory)) return false;
    std::error_code ec;
    // The source must be a regular file; the target is refused when any entry of that name exists,
    // even a link or a folder.
    if (!fs::is_regular_file(fs::path(from) / kShippedDictionaryName, ec)) return false;
    if (present(fs::path(scriptDirectory) / kShippedDictionaryName)) return false;
    return copyNew(from, scriptDirectory, kShippedDictionaryName);
}

} // namespace quillet
