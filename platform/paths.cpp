// Path names in their Linux form: classifying, resolving against a base, changing directory.
#include "paths.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int classifyPath(std::string_view name) {
    if (name.empty()) return 0;
    // Rejects ".", "..", and any one- or two-byte name starting with ".", such as ".x".
    if (name.size() <= 2 && name[0] == '.') return 0;
    if (name[0] == '/') return 1;
    // Checked after the absolute case, so "/a/" is class 1 and "a/" is class 0.
    if (name.back() == '/') return 0;
    if (name[0] == '.') return 2;
    if (name.find('/') != std::string_view::npos) return 2;
    // E.g. "./a" and "a/b" are class 2, "abc" is class 3.
    return 3;
}

namespace {

// The base without its last level ("/a/b" -> "/a", "/a" -> "/").
std::string_view parentOf(std::string_view base) {
    while (base.size() > 1 && base.back() == '/') base.remove_suffix(1);
    std::size_t slash = base.rfind('/');
    // A base without any "/" has no parent and gives the empty string.
    if (slash == std::string_view::npos) return {};
    if (slash == 0) return base.substr(0, 1);
    return base.substr(0, slash);
}

} // namespace

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string out(folder);
    while (!out.empty() && out.back() == '/' && out.size() > 1) out.pop_back();
    if (out.empty() || out.back() != '/') out.push_back('/');
    while (!name.empty() && name.front() == '/') name.remove_prefix(1);
    out.append(name);
    return out;
}

std::string folderOf(std::string_view path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    return std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

ReturnCode resolveLinks(const std::string& path, std::string& real) {
    real = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        // A failed lstat, e.g. a missing file, ends the walk with the path reached so far, so the
        // final name need not exist.
        if (::lstat(real.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return rc::NoError;
        // st_size is the target's length; 4096 covers a link reporting 0. The extra byte leaves
        // room beyond the target.
        std::string target(std::size_t(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        ssize_t n = ::readlink(real.c_str(), target.data(), target.size());
        if (n < 0) return fromErrno(errno);
        target.resize(std::size_t(n));
        // A relative target counts from the link's own folder.
        real = !target.empty() && target[0] == '/' ? target : joinPath(folderOf(real), target);
    }
    return rc::PathNotFound;
}

std::string currentFolder() {
    // getcwd with a null buffer allocates the string, which the unique_ptr frees.
    std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    return cwd ? std::string(cwd.get()) : std::string();
}

std::string resolvePath(std::string_view base, std::string_view name) {
    switch (classifyPath(name)) {
    case 1: return std::string(name);
    case 3: return joinPath(base, name);
    case 2: {
        while (name.substr(0, 2) == "./") name.remove_prefix(2);
        // Only leading "../" parts are handled; "a/../b" is kept as it is. E.g. base "/a/b/c" with
        // "../../x" gives "/a/x", and at "/" the base stays "/".
        while (name.substr(0, 3) == "../") {
            name.remove_prefix(3);
            base = parentOf(base);
        }
        return joinPath(base, name);
    }
    default: return {};
    }
}

std::string changePath(std::string_view current, std::string_view to) {
    // Handled here because classifyPath rejects "." and "..".
    if (to == "..") return std::string(parentOf(current));
    if (to == ".") return std::string(current);
    if (to == "/") return "/";
    return resolvePath(current, to);
}

std::string tempFolder() {
    // $TMP wins over $TMPDIR; set but empty values are skipped.
    for (const char* var : {"TMP", "TMPDIR"}) {
        const char* v = std::getenv(var);
        if (v && *v) return v;
    }
    return "/tmp";
}

bool unsafeInCommand(std::string_view text) {
    constexpr std::string_view kActive = "`$\\\"';&|<>()";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || kActive.find(c) != std::string_view::npos) return true;
    }
    return false;
}

// E.g. it's becomes 'it'\''s': close the quote, an escaped quote, then reopen.
std::string shellQuote(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
    return out;
}

} // namespace platform
