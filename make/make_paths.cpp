// Path parts and file stamps for the make language.
#include "make_paths.h"

#include "platform/paths.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace anvil {

std::string_view tokenAt(std::string_view text) {
    std::size_t n = 0;
    // Stops at the first delimiter or at the view's end, so "a.c, b.c" gives "a.c" and a view
    // without any delimiter comes back whole.
    while (n < text.size() && !isTokenDelimiter(text[n]))
        ++n;
    return text.substr(0, n);
}

std::string_view pathPartOf(std::string_view path, int part) {
    // Worked through for "/usr/lib/x.tar.gz": part 1 gives "x.tar.gz", part 2 gives "/usr/lib" and
    // part 3 gives ".gz"; for "/x", part 2 gives "/"; part 4 falls to the default and is empty.
    std::size_t slash = path.rfind('/');
    switch (part) {
    case 0:
        return path;
    case 1:
        return slash == std::string_view::npos ? path : path.substr(slash + 1);
    case 2:
        if (slash == std::string_view::npos) return {};
        return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
    case 3: {
        std::size_t dot = path.rfind('.');
        // A dot that sits before the last slash, as in "a.d/name", lies in a folder name, so the
        // path has no extension.
        if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
            return {};
        return path.substr(dot);
    }
    default:
        return {};
    }
}

std::string_view pathPart(const char* text, int part) {
    std::size_t n = 0;
    // The scan has no length bound, so the text must hold a delimiter, such as its terminating
    // NUL.
    while (!isTokenDelimiter(text[n]))
        ++n;
    return pathPartOf(std::string_view(text, n), part);
}

void resolveInto(std::string& out, std::string_view base, std::string_view name) {
    switch (platform::classifyPath(name)) {
    // Class 1 names are taken unchanged and class 3 names are joined here; any other class goes to
    // platform::resolvePath.
    case 1:
        out.assign(name);
        return;
    case 3: // joinPath's rule: the folder without trailing slashes, one slash, the name
        // Trailing slashes are trimmed but a lone "/" is kept: base "/src//" with "a.c" gives
        // "/src/a.c", and base "/" gives "/a.c".
        while (base.size() > 1 && base.back() == '/')
            base.remove_suffix(1);
        out.assign(base);
        if (out.empty() || out.back() != '/') out.push_back('/');
        out.append(name);
        return;
    default:
        out = platform::resolvePath(base, name);
        return;
    }
}

std::optional<std::uint64_t> fileStampAt(int folderFd, const char* name) {
    struct stat st {};
    // An empty name, a failed fstatat or a folder gives no stamp.
    if (!*name || ::fstatat(folderFd, name, &st, 0) != 0 || S_ISDIR(st.st_mode))
        return std::nullopt;
    if (st.st_mtim.tv_sec < 0) return 0; // before 1970: older than anything we compare with
    // For example, 2 seconds and 5 nanoseconds give 2000000005.
    return static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000ull +
           static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
}

std::optional<std::uint64_t> fileStamp(const char* path) {
    // With AT_FDCWD, a relative path is looked up from the process's current folder.
    return fileStampAt(AT_FDCWD, path);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Only A to Z are folded, so "Make.C" equals "make.c", while every other byte must match
        // exactly.
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

} // namespace anvil
