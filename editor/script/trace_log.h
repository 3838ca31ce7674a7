// The trace log: "script.log" in the script directory, one line per step of a run while tracing.
//
// Lines end with LF. Indented lines begin with four spaces per level; the level rises while a
// block or a function body runs and while an argument is evaluated. The file is line-buffered,
// so what was written survives a crash of the program.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace quillet::script {

class TraceLog {
public:
    TraceLog() = default;
    ~TraceLog() { close(); }
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;

    // Opens the file for writing (emptied); false when it cannot be opened (nothing is written).
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return file_ != nullptr; }

    // Writing is on (the trace value reads 1) while tracing is on; lines need an open log too.
    bool tracing() const { return on_; }
    void setTracing(bool on) { on_ = on; }
    bool active() const { return on_ && file_; }

    void raise() { ++level_; }
    void lower() {
        if (level_) --level_;
    }
    void resetLevel() { level_ = 0; }

    // An indented line.
    void line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A line at the margin.
    void plain(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Indented text without a line end (the next line written runs on from it).
    void partial(const char* text);

private:
    void indent();

    std::FILE* file_ = nullptr;
    bool on_ = false;
    std::uint32_t level_ = 0;
};

} // namespace quillet::script
