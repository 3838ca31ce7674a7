// Line-end conversion: classifying a text by its first line end, converting it to CR LF as it is
// read, a block at a time, and writing it back in its own form.
#include "editor/files/line_ends.h"

#include "editor/core/text_buffer.h"
#include "editor/files/line_end_kernels.h"

#include <cstring>
#include <memory>

namespace quillet {

namespace {

const char* findByte(const char* from, const char* end, char byte) {
    return static_cast<const char*>(std::memchr(from, byte, static_cast<std::size_t>(end - from)));
}

bool hasHighBit(const char* p, std::size_t n) {
    std::size_t i = 0;
    for (; n - i >= 8; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ull) return true;
    }
    for (; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) & 0x80) return true;
    return false;
}

// Collects output in a block and hands it to the sink whole, so a save makes few system calls
// however short its lines are.
class BlockWriter {
public:
    explicit BlockWriter(const ByteSink& sink) : sink_(sink), block_(new char[kBlock]) {}

    platform::ReturnCode append(const char* p, std::size_t n) {
        written_ += n;
        if (n >= kBlock) {
            platform::ReturnCode code = flush();
            return code != platform::rc::NoError ? code : sink_(p, n);
        }
        if (used_ + n > kBlock) {
            platform::ReturnCode code = flush();
            if (code != platform::rc::NoError) return code;
        }
        std::memcpy(block_.get() + used_, p, n);
        used_ += n;
        return platform::rc::NoError;
    }

    platform::ReturnCode flush() {
        if (used_ == 0) return platform::rc::NoError;
        std::size_t n = used_;
        used_ = 0;
        return sink_(block_.get(), n);
    }

    std::uint64_t written() const { return written_; }

private:
    static constexpr std::size_t kBlock = 1 << 20;
    const ByteSink& sink_;
    std::unique_ptr<char[]> block_;
    std::size_t used_ = 0;
    std::uint64_t written_ = 0;
};

} // namespace

void LineEndConverter::decide(char first, char next) {
    decided_ = true;
    if (first == '\0') {
        // Binary-looking text is kept byte for byte and written back the same way.
        kind_ = Normalisation::None;
        form_ = LineEndForm::CrLf;
    } else if (first == kCr) {
        kind_ = Normalisation::CrFirst;
        form_ = next == kLf ? LineEndForm::CrLf : LineEndForm::Cr;
    } else if (next == kCr) {
        // LF CR pairs have no form of their own to go back to: such a file is written as LF.
        kind_ = Normalisation::LfCr;
        form_ = LineEndForm::Lf;
    } else {
        kind_ = Normalisation::LfOnly;
        form_ = LineEndForm::Lf;
    }
}

// Converts the line-end byte `b` (the key byte of the text's kind, or the first NUL, CR or LF
// while undecided) followed by `next`; returns the input bytes used (2 when an LF CR pair).
std::size_t LineEndConverter::step(char b, char next, char*& o) {
    if (!decided_) decide(b, next);
    switch (kind_) {
    case Normalisation::LfOnly:
        *o++ = kCr;
        *o++ = kLf;
        ++lineEnds_;
        return 1;
    case Normalisation::LfCr:
        *o++ = kCr;
        *o++ = kLf;
        ++lineEnds_;
        return next == kCr ? 2 : 1;
    case Normalisation::CrFirst:
        // The text's own LFs are counted with the run they stand in.
        *o++ = kCr;
        if (next != kLf) {
            *o++ = kLf;
            ++lineEnds_;
        }
        return 1;
    case Normalisation::None:
        *o++ = b;
        return 1;
    }
    return 1;
}

void LineEndConverter::copyPlain(const char*& p, const char* end, char*& o) {
    const std::size_t n = static_cast<std::size_t>(end - p);
    std::memcpy(o, p, n);
    if (!nonAscii_ && hasHighBit(p, n)) nonAscii_ = true;
    lineEnds_ += countByte(p, n, kLf);
    p += n;
    o += n;
}

// Converts [p, end) in the decided kind: the kernels take the stretches a block at a time, and
// each line end they stop at is one step.
void LineEndConverter::convertRun(const char*& p, const char* end, char*& o) {
    if (kind_ == Normalisation::None) {
        copyPlain(p, end, o);
        return;
    }
    const char key = kind_ == Normalisation::CrFirst ? kCr : kLf;
    const bool lookahead = kind_ != Normalisation::LfOnly;
    if (kind_ == Normalisation::CrFirst) lineEnds_ += countByte(p, std::size_t(end - p), kLf);
    unsigned char seen = 0;
    while (p < end) {
        switch (kind_) {
        case Normalisation::LfOnly:
            lineEnds_ += expandLfBlocks(p, end, o, seen);
            copyUntilByte(p, end, o, kLf, false, seen);
            break;
        case Normalisation::CrFirst:
            copyUntilLoneCr(p, end, o, seen);
            break;
        default:
            copyUntilByte(p, end, o, kLf, true, seen);
            break;
        }
        const char* hit = findByte(p, end, key);
        const char* stop = hit ? hit : end;
        const std::size_t n = static_cast<std::size_t>(stop - p);
        std::memcpy(o, p, n);
        if (!nonAscii_ && hasHighBit(p, n)) nonAscii_ = true;
        p = stop;
        o += n;
        if (!hit) break;
        if (lookahead && p + 1 == end) {
            holding_ = true;
            held_ = *p++;
            break;
        }
        p += step(*p, p + 1 < end ? p[1] : kEofChar, o);
    }
    if (seen & 0x80) nonAscii_ = true;
}

std::size_t LineEndConverter::convert(const char* in, std::size_t n, char* out) {
    const char* p = in;
    const char* end = in + n;
    char* o = out;
    if (n == 0) return 0;
    if (holding_) {
        holding_ = false;
        p += step(held_, *p, o) - 1;
    }
    while (p < end && !decided_) {
        // Up to the first NUL, CR or LF the text is copied as it is.
        const char* stop = findByte(p, end, kLf);
        if (!stop) stop = end;
        if (const char* cr = findByte(p, stop, kCr)) stop = cr;
        if (const char* nul = findByte(p, stop, '\0')) stop = nul;
        const std::size_t plain = static_cast<std::size_t>(stop - p);
        std::memcpy(o, p, plain);
        if (!nonAscii_ && hasHighBit(p, plain)) nonAscii_ = true;
        p = stop;
        o += plain;
        if (p == end) break;
        if (*p != '\0' && p + 1 == end) {
            // Whether it starts a pair is in the next block.
            holding_ = true;
            held_ = *p++;
            break;
        }
        p += step(*p, p + 1 < end ? p[1] : kEofChar, o);
    }
    if (p < end) convertRun(p, end, o);
    return static_cast<std::size_t>(o - out);
}

std::size_t LineEndConverter::finish(char* out) {
    char* o = out;
    if (holding_) {
        holding_ = false;
        step(held_, kEofChar, o);
    }
    return static_cast<std::size_t>(o - out);
}

platform::ReturnCode writeInForm(const char* text, std::uint64_t n, LineEndForm form,
                                 const ByteSink& sink, std::uint64_t* written) {
    if (form == LineEndForm::CrLf) {
        platform::ReturnCode code = n ? sink(text, static_cast<std::size_t>(n)) : 0;
        if (written) *written = code == platform::rc::NoError ? n : 0;
        return code;
    }
    BlockWriter out(sink);
    const char* p = text;
    const char* end = text + n;
    platform::ReturnCode code = platform::rc::NoError;
    // LF form drops the CR of each pair, CR form its LF.
    const char key = form == LineEndForm::Lf ? kCr : kLf;
    while (p < end && code == platform::rc::NoError) {
        const char* hit = findByte(p, end, key);
        if (!hit) {
            code = out.append(p, static_cast<std::size_t>(end - p));
            break;
        }
        bool pair =
            form == LineEndForm::Lf ? hit + 1 < end && hit[1] == kLf : hit > text && hit[-1] == kCr;
        code = out.append(p, static_cast<std::size_t>(hit - p) + (pair ? 0 : 1));
        p = hit + 1;
    }
    if (code == platform::rc::NoError) code = out.flush();
    if (written) *written = out.written();
    return code;
}

} // namespace quillet
