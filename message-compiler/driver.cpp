// The quipc program: reads the source, creates the output next to it and reports the outcome.
#include "driver.h"

#include "compiler.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quipc {

namespace {

const char* const kBanner = "WESTHOLM MESSAGE COMPILER V1.01\n"
                            "Compiles message sources into message files\n"
                            "\n";
const char* const kClosing = "\ncompilation complete\n";

class StdoutConsole final : public Console {
public:
    void put(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stdout); }
};

// A key press counts only on a terminal; other standard inputs (files, pipes) never interrupt.
// poll() looks for waiting input without reading it or changing the terminal's modes.
class TerminalKeys final : public KeyProbe {
public:
    bool keyWaiting() override {
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        return ::poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN);
    }
};

// Buffered writes to the output file; remembers the first failure.
class FileSink final : public RecordSink {
public:
    explicit FileSink(int fd) : fd_(fd) { buffer_.reserve(kBufferSize); }

    bool write(std::string_view bytes) override {
        if (error_) return false;
        if (buffer_.size() + bytes.size() > kBufferSize && !flush()) return false;
        if (bytes.size() >= kBufferSize) return writeAll(bytes);
        buffer_.append(bytes);
        return true;
    }

    bool flush() {
        bool ok = writeAll(buffer_);
        buffer_.clear();
        return ok;
    }

    // Flushes and closes; false when anything failed on the way.
    bool finish() {
        flush();
        if (::close(fd_) != 0 && !error_) error_ = errno;
        fd_ = -1;
        return error_ == 0;
    }

    int error() const { return error_; }

private:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    bool writeAll(std::string_view bytes) {
        while (!error_ && !bytes.empty()) {
            ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                error_ = errno;
            } else {
                bytes.remove_prefix(static_cast<std::size_t>(n));
            }
        }
        return error_ == 0;
    }

    int fd_;
    int error_ = 0;
    std::string buffer_;
};

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

// Reads the whole source into `buffer`, which holds `capacity` bytes (one more than the file's
// size, so a file that did not change reads without growing). A file that grew since it was
// measured makes the buffer grow.
// Returns an errno value, 0 on success.
int readSource(int fd, std::unique_ptr<char, FreeDeleter>& buffer, std::size_t capacity,
               std::size_t& length) {
    length = 0;
    for (;;) {
        if (length == capacity) {
            std::size_t bigger = capacity < 4096 ? 4096 : capacity * 2;
            char* grown = static_cast<char*>(std::realloc(buffer.get(), bigger));
            if (!grown) return ENOMEM;
            buffer.release();
            buffer.reset(grown);
            capacity = bigger;
        }
        ssize_t n = ::read(fd, buffer.get() + length, capacity - length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        length += static_cast<std::size_t>(n);
    }
}

// True when `outputName` names the very file that is open as the source.
bool isSourceItself(const std::string& outputName, const char* sourceName, const struct stat& src) {
    if (outputName == sourceName) return true;
    struct stat out;
    return ::stat(outputName.c_str(), &out) == 0 && out.st_dev == src.st_dev &&
           out.st_ino == src.st_ino;
}

} // namespace

int runQuipc(int argc, char** argv) {
    std::fputs(kBanner, stdout);
    if (argc != 2) {
        std::fputs(kExampleSource, stdout);
        std::fputs("usage:- quipc <sourcefile>\n", stdout);
        return 1;
    }
    const char* sourceName = argv[1];

    // Without waiting: a FIFO's open would wait for a writer.
    int in = ::open(sourceName, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat st {};
    if (in < 0 || ::fstat(in, &st) != 0) {
        if (in >= 0) ::close(in);
        std::printf("\n%s not found\n", sourceName);
        return 1;
    }
    // Only a regular file is a source: a device, a FIFO, a socket or a folder could be read
    // forever, wait for ever, or is no text.
    if (!S_ISREG(st.st_mode)) {
        ::close(in);
        std::printf("\ncannot read %s: not a regular file\n", sourceName);
        return 1;
    }
    ::fcntl(in, F_SETFL, O_RDONLY);

    const std::size_t size = static_cast<std::size_t>(st.st_size);
    std::unique_ptr<char, FreeDeleter> buffer(static_cast<char*>(std::malloc(size + 1)));
    if (!buffer) {
        ::close(in);
        std::printf("\nfailure in malloc(%zu bytes)\n", size);
        return 1;
    }
    std::size_t length = 0;
    int readError = readSource(in, buffer, size + 1, length);
    ::close(in);
    if (readError) {
        std::printf("\ncannot read %s: %s\n", sourceName, std::strerror(readError));
        return 1;
    }
    length = dropCarriageReturns(buffer.get(), length);

    const std::string outputName = outputNameFor(sourceName);
    if (isSourceItself(outputName, sourceName, st)) {
        // Writing the output would truncate the source before it was compiled.
        std::printf("\ncannot create %s: it is the source file\n", outputName.c_str());
        std::fputs(kClosing, stdout);
        return 1;
    }
    int out = ::open(outputName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        std::printf("\ncannot create %s\n", outputName.c_str());
        std::fputs(kClosing, stdout);
        return 1;
    }

    FileSink sink(out);
    sink.write("MESS");
    StdoutConsole console;
    TerminalKeys keys;
    const bool interactive = ::isatty(STDIN_FILENO) == 1;
    CompileResult result =
        compile(std::string_view(buffer.get(), length), sink, console, interactive ? &keys : nullptr);
    buffer.reset();

    bool written = sink.finish();
    if (!written)
        std::printf("\nwrite error on %s: %s\n", outputName.c_str(), std::strerror(sink.error()));
    std::fputs(kClosing, stdout);
    return result.ok && written ? 0 : 1;
}

} // namespace quipc
