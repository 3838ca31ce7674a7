// Finding the headers a source file includes.
#include "plugin/include_scan.h"

#include "platform/paths.h"
#include "platform/scoped_fd.h"

#include <cerrno>
#include <deque>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace anvbuild {

namespace rc = platform::rc;

namespace {

// A name the plug-in adds lands in make text, where { } ^ ; $ " mean something, and through the
// make's substitutions ($[all] and the like) in shell commands, where the user may have put it
// inside quotes of either kind: it must pass the check the make applies to folder names.
bool refusedName(std::string_view name) {
    return name.find_first_of("{}^") != std::string_view::npos || platform::unsafeInCommand(name);
}

} // namespace

IncludeLine includeLine(std::string_view line, std::string& name) {
    static constexpr std::string_view kInclude = "#include";
    std::size_t at = line.find(kInclude);
    if (at == std::string_view::npos || line.find_first_not_of(' ') != at)
        return IncludeLine::None;
    std::size_t open = line.find_first_not_of(" \t", at + kInclude.size());
    if (open == std::string_view::npos || line[open] != '"') return IncludeLine::None;
    std::size_t close = line.find('"', open + 1);
    // Without its closing quote the line names nothing.
    if (close == std::string_view::npos) return IncludeLine::None;
    std::string_view header = line.substr(open + 1, close - open - 1);
    if (header.empty()) return IncludeLine::None;
    name.assign(header);
    return refusedName(header) ? IncludeLine::Refused : IncludeLine::Header;
}

platform::ReturnCode scanIncludes(const std::string& path, IncludeScan& out) {
    out = {};
    platform::ScopedFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.fd < 0) return platform::fromErrno(errno);
    struct stat info {};
    if (::fstat(fd.fd, &info) != 0) return platform::fromErrno(errno);
    if (!S_ISREG(info.st_mode)) return rc::AccessDenied;

    char chunk[16384];
    std::string line;       // the line being read, at most kIncludeLineLength bytes
    bool overlong = false;  // the line went beyond that: the rest of it is skipped
    auto endLine = [&] {
        std::string name;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        switch (includeLine(line, name)) {
        case IncludeLine::Header:
            out.headers.push_back(std::move(name));
            break;
        case IncludeLine::Refused:
            out.refused.push_back(std::move(name));
            break;
        case IncludeLine::None:
            break;
        }
        line.clear();
        overlong = false;
    };
    for (;;) {
        ssize_t n = ::read(fd.fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return platform::fromErrno(errno);
        }
        if (n == 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            char c = chunk[i];
            if (c == '\n') {
                endLine();
            } else if (!overlong) {
                if (line.size() < kIncludeLineLength)
                    line.push_back(c);
                else
                    overlong = true;
            }
        }
    }
    if (!line.empty()) endLine();
    return rc::NoError;
}

const HeaderIndex::Known* HeaderIndex::scanOf(const std::string& path, FileId& id) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    id = {info.st_dev, info.st_ino};
    // The status change time moves with every write and every change of mode or owner.
    const std::int64_t changed =
        static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    const std::int64_t written =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    auto found = known_.find(id);
    if (found != known_.end() && found->second.size == info.st_size &&
        found->second.changed == changed && found->second.written == written)
        return &found->second;
    Known known{info.st_size, changed, written, {}, rc::NoError};
    known.code = scanIncludes(path, known.scan);
    ++filesRead_;
    return &(known_[id] = std::move(known));
}

std::string HeaderIndex::locate(const std::string& name, const std::string& folder,
                                const std::string& workPath) {
    struct stat info {};
    for (const std::string* base : {&folder, &workPath}) {
        std::string path = platform::resolvePath(*base, name);
        if (!path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return path;
    }
    return {};
}

platform::ReturnCode HeaderIndex::reach(const std::string& sourcePath, const std::string& workPath,
                                        ReachedHeaders& out) {
    out = {};
    FileId id{};
    const Known* source = scanOf(sourcePath, id);
    if (!source) {
        // Not a regular file: the reason the scan would give.
        IncludeScan none;
        platform::ReturnCode code = scanIncludes(sourcePath, none);
        return code != rc::NoError ? code : rc::AccessDenied;
    }
    if (source->code != rc::NoError) return source->code;

    std::unordered_set<FileId, FileIdHash> seen{id};
    std::unordered_set<std::string> named;
    struct Pending {
        std::string path;
        const IncludeScan* scan;
    };
    std::deque<Pending> pending;
    auto refuse = [&out](const std::string& file, const IncludeScan& scan) {
        for (const std::string& name : scan.refused)
            out.refused.push_back({file, name});
    };
    // Follows the header at `path`; false when it was reached before.
    auto follow = [&](const std::string& path) {
        FileId header{};
        const Known* known = scanOf(path, header);
        if (!known || !seen.insert(header).second) return false;
        if (known->code == rc::NoError) pending.push_back({path, &known->scan});
        return true;
    };
    refuse(sourcePath, source->scan);
    const std::string sourceFolder = platform::folderOf(sourcePath);
    // The source's own headers keep their names, found or not: the make looks for them.
    for (const std::string& name : source->scan.headers) {
        if (!named.insert(name).second) continue;
        out.names.push_back(name);
        std::string path = locate(name, sourceFolder, workPath);
        if (!path.empty()) follow(path);
    }
    while (!pending.empty()) {
        Pending file = std::move(pending.front());
        pending.pop_front();
        refuse(file.path, *file.scan);
        const std::string folder = platform::folderOf(file.path);
        for (const std::string& name : file.scan->headers) {
            std::string path = locate(name, folder, workPath);
            if (path.empty() || !follow(path)) continue;
            std::string item = platform::resolvePath(workPath, name) == path ? name : path;
            // A full path is checked as the name is: a folder on the way may hold what the
            // name does not.
            if (item != name && refusedName(item))
                out.refused.push_back({file.path, std::move(item)});
            else if (named.insert(item).second)
                out.names.push_back(std::move(item));
        }
    }
    return rc::NoError;
}

} // namespace anvbuild
