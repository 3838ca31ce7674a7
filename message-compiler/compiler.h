// The message compiler's engine: scans a message source and produces message records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quipc {

// Error numbers reported by the compiler.
enum class ErrorCode : int {
    MissingAssignment = 19,
    TerminatorMissing = 24,
    CommentAtEof = 25,
    QuotesAtEof = 26,
    MessageTooLong = 27,
    IdSyntax = 28,
};

// Where the compiler's console output goes (the "." per definition and the error reports).
class Console {
public:
    virtual ~Console() = default;
    virtual void put(std::string_view text) = 0;
};

// Where the message records go. Returns false once writing has failed.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    virtual bool write(std::string_view bytes) = 0;
};

// Tells whether the user has pressed a key; a waiting key ends the source where it is.
class KeyProbe {
public:
    virtual ~KeyProbe() = default;
    virtual bool keyWaiting() = 0;
};

struct CompileResult {
    bool ok = true;          // false when a compile error was reported
    int errorNumber = 0;     // the number of that error
    unsigned definitions = 0; // definitions begun (one "." each)
};

// Identifiers are stored in 8 bytes, padded with '~'.
inline constexpr std::size_t kIdLength = 8;
// The largest text that fits a record's 16-bit length field.
inline constexpr std::size_t kMaxTextLength = 0xFFFF;
// Excerpts in error reports are cut to this many bytes.
inline constexpr std::size_t kMaxExcerpt = 511;

// Compiles `source` (already in text form, see dropCarriageReturns) into records on `sink`.
// The "MESS" header is not written here. Stops at the first error, after reporting it.
CompileResult compile(std::string_view source, RecordSink& sink, Console& console,
                      KeyProbe* keys = nullptr);

// Reading in text mode: a CR directly before an LF is dropped. Returns the new length.
std::size_t dropCarriageReturns(char* text, std::size_t length);

// The output file's name: the extension (from the last "." after the last "/") replaced by ".msg".
std::string outputNameFor(std::string_view sourceName);

// The example source shown with the usage text.
extern const char* const kExampleSource;

} // namespace quipc
