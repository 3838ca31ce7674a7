// Finding the headers a source file includes.
#include "plugin/include_scan.h"

#include "platform/scoped_fd.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace anvbuild {

namespace rc = platform::rc;

namespace {

bool unsafeInName(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == ';' || c == '{' || c == '}' || c == '^' || c == '$' ||
           c == '"';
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
    for (char c : header)
        if (unsafeInName(static_cast<unsigned char>(c))) return IncludeLine::Refused;
    name.assign(header);
    return IncludeLine::Header;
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
            ++out.refused;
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

} // namespace anvbuild
