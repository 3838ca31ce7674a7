// The trace log file.
#include "editor/script/trace_log.h"

#include <cstdarg>

namespace quillet::script {

bool TraceLog::open(const std::string& path) {
    // Any log already open is closed first, so reopening switches files without leaking the old
    // handle.
    close();
    // "e": close-on-exec, so a program a script starts does not inherit the log.
    file_ = std::fopen(path.c_str(), "we");
    if (!file_) return false;
    std::setvbuf(file_, nullptr, _IOLBF, 0);
    return true;
}

void TraceLog::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void TraceLog::indent() {
    // Four spaces are written per level, so at level 2 a line starts eight spaces in.
    for (std::uint32_t i = 0; i < level_; ++i)
        std::fputs("    ", file_);
}

void TraceLog::line(const char* format, ...) {
    if (!active()) return;
    indent();
    va_list args;
    va_start(args, format);
    std::vfprintf(file_, format, args);
    va_end(args);
    std::fputc('\n', file_);
}

void TraceLog::plain(const char* format, ...) {
    if (!active()) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(file_, format, args);
    va_end(args);
    std::fputc('\n', file_);
}

// Unlike line, no LF is written. The next call writes on the same line, and if it is line(), it
// adds its own indent first.
void TraceLog::partial(const char* text) {
    if (!active()) return;
    indent();
    std::fputs(text, file_);
}

} // namespace quillet::script
