// The message compiler's scanner: definitions, comments, quoted texts with escapes, errors.
#include "compiler.h"

#include <algorithm>
#include <cstring>

namespace quipc {

namespace {

bool isSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The double quote counts as a word byte, so an identifier or unquoted text such as AB"C runs
// through it; compile refuses a quote only at the very start of an identifier.
bool isWord(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '"' || c == '*' || c == '.' || c == '/' || c == ':' || c == '?' || c == '_';
}

// Values up to 35 cover every base readNumber uses, and 99 exceeds them all, so any other byte
// ends a number.
int digitValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

const char* errorText(ErrorCode code) {
    switch (code) {
    case ErrorCode::MissingAssignment: return "missing assignment";
    case ErrorCode::TerminatorMissing: return "command terminator missing";
    case ErrorCode::CommentAtEof: return "comment at eof";
    case ErrorCode::QuotesAtEof: return "quotes at eof";
    case ErrorCode::MessageTooLong: return "message longer than 65535 bytes";
    case ErrorCode::IdSyntax: return "message id syntax error";
    }
    return "";
}

// A compile error on its way to the definition loop, which reports it.
struct CompileError {
    ErrorCode code;
    std::size_t from; // where the failing construct began
    std::size_t to;   // end of what had been examined
};

// The key probe is a system call; asking it once per this many end tests keeps scanning fast
// while a key press still ends the source within a fraction of a second.
constexpr unsigned kKeyProbeInterval = 4096;

// All reads go through atEnd, so once a key press has pulled the end in, every later scan stops
// there; positions are passed in and out, not stored.
class Scanner {
public:
    Scanner(std::string_view source, KeyProbe* keys)
        : s_(source), limit_(source.size()), keys_(keys) {}

    // Every test for the end of the source; a waiting key makes the current place the end.
    bool atEnd(std::size_t q) {
        // A q past the end also counts, so callers may test p + 1 or p + 2 without first testing
        // p.
        if (q >= limit_) return true;
        // Calls are counted only while a probe is present, and a hit clears keys_, so no probe
        // follows the first key seen.
        if (keys_ && ++probeCount_ % kKeyProbeInterval == 0 && keys_->keyWaiting()) {
            limit_ = q;
            keys_ = nullptr;
            return true;
        }
        return false;
    }

    unsigned char at(std::size_t q) const { return static_cast<unsigned char>(s_[q]); }

    // Skips white space and comments; a "/" that begins no comment ends the skipping.
    void skipSpace(std::size_t& p) {
        // After each comment the inner loop eats the white space that follows, so spaces, block
        // comments and line comments may alternate freely.
        while (!atEnd(p) && (isSpace(at(p)) || at(p) == '/')) {
            if (at(p) == '/') {
                if (!atEnd(p + 1) && at(p + 1) == '*') {
                    std::size_t start = p;
                    p += 2;
                    for (;;) {
                        // An unclosed block comment is reported from its opening slash to the end;
                        // a line comment needs no closing.
                        if (atEnd(p)) throw CompileError{ErrorCode::CommentAtEof, start, p};
                        if (at(p) == '*' && !atEnd(p + 1) && at(p + 1) == '/') {
                            p += 2;
                            break;
                        }
                        ++p;
                    }
                } else if (!atEnd(p + 1) && at(p + 1) == '/') {
                    p += 2;
                    while (!atEnd(p) && at(p) != '\n') ++p;
                    if (!atEnd(p)) ++p; // the LF belongs to the comment
                } else {
                    // A lone slash stays for the caller, where isWord takes it as part of a word.
                    break;
                }
            }
            while (!atEnd(p) && isSpace(at(p))) ++p;
        }
    }

    std::size_t wordRun(std::size_t p) {
        while (!atEnd(p) && isWord(at(p))) ++p;
        return p;
    }

    // Reads the number of a numeric escape at q like a signed 32-bit strtol with base 0.
    // Returns false, leaving q, when no number can be read there.
    bool readNumber(std::size_t& q, unsigned char& byte) {
        // Works on r and writes q only on success, so a failed read leaves q after the backslash.
        std::size_t r = q;
        bool negative = false;
        if (!atEnd(r) && (at(r) == '+' || at(r) == '-')) {
            negative = at(r) == '-';
            ++r;
        }
        if (atEnd(r) || at(r) < '0' || at(r) > '9') return false;
        int base = 10;
        // 0x selects hex only when a hex digit follows: \0x41 is 65, while \0xg reads just the 0
        // in octal and leaves x and g as text.
        if (at(r) == '0') {
            base = 8;
            if (!atEnd(r + 2) && (at(r + 1) == 'x' || at(r + 1) == 'X') &&
                digitValue(at(r + 2)) < 16) {
                base = 16;
                r += 2;
            }
        }
        std::uint64_t magnitude = 0;
        // Saturating at 2^32 keeps the product from overflowing while staying above both clamps.
        constexpr std::uint64_t kSaturated = std::uint64_t{1} << 32;
        while (!atEnd(r) && digitValue(at(r)) < base) {
            magnitude = std::min(magnitude * base + digitValue(at(r)), kSaturated);
            ++r;
        }
        std::int64_t value;
        // Clamps as a 32-bit strtol would, then keeps the low byte: \300 gives 44, \-1 gives 0xFF,
        // and \99999999999 clamps to INT32_MAX, whose low byte is 0xFF.
        if (negative)
            value = magnitude > 0x80000000u ? INT32_MIN : -static_cast<std::int64_t>(magnitude);
        else
            value = magnitude > 0x7FFFFFFFu ? INT32_MAX : static_cast<std::int64_t>(magnitude);
        byte = static_cast<unsigned char>(static_cast<std::uint64_t>(value) & 0xFF);
        q = r;
        return true;
    }

    // Scans the quoted string whose opening quote is at p into `text`; returns the place after it.
    std::size_t quoted(std::size_t p, std::string& text) {
        const std::size_t start = p;
        std::size_t q = p + 1;
        for (;;) {
            if (atEnd(q)) throw CompileError{ErrorCode::QuotesAtEof, start, q};
            unsigned char c = at(q);
            // The closing quote is not stored; the result points past it.
            if (c == '"') return q + 1;
            if (c != '\\') {
                text.push_back(static_cast<char>(c));
                ++q;
                continue;
            }
            ++q;
            if (atEnd(q)) throw CompileError{ErrorCode::QuotesAtEof, start, q};
            c = at(q);
            char simple = 0;
            switch (c) {
            case '"': simple = '"'; break;
            case '\'': simple = '\''; break;
            case '\\': simple = '\\'; break;
            case 'a': simple = 7; break;
            case 'b': simple = 8; break;
            case 'f': simple = 12; break;
            case 'n': simple = 10; break;
            case 't': simple = 9; break;
            case 'v': simple = 11; break;
            default: break;
            }
            if (simple) {
                text.push_back(simple);
                ++q;
            } else if (isSpace(c) || c == '/') {
                // Line continuation: the next character after the skipped space goes in as it is.
                skipSpace(q);
                if (atEnd(q)) throw CompileError{ErrorCode::QuotesAtEof, start, q};
                // Example: a backslash, a newline and four spaces before world store w here and
                // orld on later rounds.
                text.push_back(static_cast<char>(at(q)));
                ++q;
            } else {
                // With an unknown escape such as \z no number is read, so a 0 byte is stored and z
                // follows as ordinary text.
                unsigned char byte = 0;
                readNumber(q, byte); // without a number the byte is 0 and q stays
                text.push_back(static_cast<char>(byte));
            }
        }
    }

private:
    std::string_view s_;
    // Starts at the source size and shrinks once, on a key press.
    std::size_t limit_;
    KeyProbe* keys_;
    unsigned probeCount_ = 0;
};

// Both ends are clamped to the source and from is kept at most to, so the excerpt shows at most
// 511 bytes of the failing construct.
void reportError(Console& console, std::string_view source, const CompileError& e) {
    std::string line = "Error " + std::to_string(static_cast<int>(e.code)) + ": " +
                       errorText(e.code) + ":-\n";
    std::size_t to = std::min(e.to, source.size());
    std::size_t from = std::min(e.from, to);
    line.append(source.substr(from, std::min(to - from, kMaxExcerpt)));
    console.put(line);
}

} // namespace

CompileResult compile(std::string_view source, RecordSink& sink, Console& console,
                      KeyProbe* keys) {
    CompileResult result;
    Scanner sc(source, keys);
    std::string text;
    std::string record;
    std::size_t p = 0;
    try {
        // A single byte left at the end (such as an end-of-file character) is not a definition.
        while (!sc.atEnd(p + 1)) {
            // The dot comes before scanning, so a failing definition also gets a dot and is
            // counted in definitions.
            console.put(".");
            ++result.definitions;
            sc.skipSpace(p);

            const std::size_t defStart = p;
            if (!sc.atEnd(p) && sc.at(p) == '"')
                throw CompileError{ErrorCode::IdSyntax, p, p + 1};
            std::size_t idEnd = sc.wordRun(p);
            char id[kIdLength];
            // ID12 is stored as ID12~~~~, and FRAME0012 is cut to FRAME001.
            std::memset(id, '~', kIdLength);
            std::memcpy(id, source.data() + p, std::min(idEnd - p, kIdLength));
            p = idEnd;

            sc.skipSpace(p);
            if (sc.atEnd(p) || sc.at(p) != '=')
                throw CompileError{ErrorCode::MissingAssignment, defStart,
                                   sc.atEnd(p) ? p : p + 1};
            ++p;
            sc.skipSpace(p);

            const std::size_t textStart = p;
            text.clear();
            if (!sc.atEnd(p) && sc.at(p) == '"') {
                // Quoted texts are decoded; an unquoted text is one word copied byte for byte.
                p = sc.quoted(p, text);
            } else {
                std::size_t end = sc.wordRun(p);
                text.assign(source.data() + p, end - p);
                p = end;
            }
            // Checked after decoding, since escapes shrink the text; 65535 is the most two length
            // bytes can hold.
            if (text.size() > kMaxTextLength)
                throw CompileError{ErrorCode::MessageTooLong, textStart, p};

            record.clear();
            // Low byte first: a 300-byte text gives 0x2C then 0x01, then the 8 id bytes and the
            // text, the layout readMessageFile reads.
            record.push_back(static_cast<char>(text.size() & 0xFF));
            record.push_back(static_cast<char>((text.size() >> 8) & 0xFF));
            record.append(id, kIdLength);
            record.append(text);
            // The record goes out before the terminator is checked, so a definition lacking its
            // ';' still leaves its record on the sink.
            sink.write(record);

            sc.skipSpace(p);
            if (!sc.atEnd(p) && sc.at(p) == ';') {
                ++p;
            } else {
                // Moving past the wrong byte puts it in the excerpt.
                if (!sc.atEnd(p)) ++p;
                throw CompileError{ErrorCode::TerminatorMissing, defStart, p};
            }
            // Skipping here lets the loop test see the true end, so blanks and comments after the
            // last ';' start no new definition.
            sc.skipSpace(p);
        }
    } catch (const CompileError& e) {
        reportError(console, source, e);
        result.ok = false;
        result.errorNumber = static_cast<int>(e.code);
    }
    return result;
}

// Compacts in place from the first CR on: a\r\nb\r (5 bytes) becomes a\nb\r and 4 is returned,
// since a lone CR stays.
std::size_t dropCarriageReturns(char* text, std::size_t length) {
    char* cr = static_cast<char*>(std::memchr(text, '\r', length));
    if (!cr) return length;
    char* out = cr;
    const char* end = text + length;
    for (const char* in = cr; in < end; ++in) {
        if (*in == '\r' && in + 1 < end && in[1] == '\n') continue;
        *out++ = *in;
    }
    return static_cast<std::size_t>(out - text);
}

std::string outputNameFor(std::string_view sourceName) {
    std::size_t slash = sourceName.rfind('/');
    std::size_t dot = sourceName.rfind('.');
    // Only a dot after the last slash starts an extension: msgs.txt gives msgs.msg, while
    // v1.0/msgs gives v1.0/msgs.msg.
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash))
        sourceName = sourceName.substr(0, dot);
    return std::string(sourceName) + ".msg";
}

const char* const kExampleSource =
    "/*\n"
    " * Example message source.\n"
    " *\n"
    " * A message source binds message identifiers to texts. Each definition reads\n"
    " *\n"
    " *     IDENTIFIER = text ;\n"
    " *\n"
    " * Identifiers keep their first eight characters; shorter ones are padded.\n"
    " * A text of one word needs no quotes; other texts are written in double\n"
    " * quotes and may use the escapes \\n \\t \\a \\b \\f \\v \\\\ \\\" \\' and numeric\n"
    " * escapes such as \\65, \\0101 or \\0x41. A backslash at the end of a line\n"
    " * continues the text on the next line, without the line end and without\n"
    " * the indentation. Comments are written as here or after //.\n"
    " *\n"
    " * A text may hold the substitution markers %1 to %9 (with a printf-style\n"
    " * format after the digit, as in %2d); %0 or %% stands for a percent sign.\n"
    " * The compiler copies them unchanged for the program that shows the message.\n"
    " *\n"
    " * The compiled file starts with \"MESS\"; each message follows as a 2-byte\n"
    " * length, the 8-byte identifier and the text.\n"
    " */\n"
    "HDR00001=\"Basic information:-\\n\";\n"
    "FRAME001=\"\\tFrame %1d: %2d objects, width = %3s, angle = %4.4f degrees\\n\";\n"
    "\n";

} // namespace quipc
