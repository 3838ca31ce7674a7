// Bytes shown as text: a streaming decoder for the output fields and an exact one for editing.
#include "make/window/byte_text.h"

#include "common/qt_text.h"
#include "platform/utf8.h"

namespace anvil {

namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr char16_t kEscapeBase = 0xDC00; // a byte b that is not UTF-8 becomes U+DC00 + b

} // namespace

// Bytes held back from the previous call go in front of the new ones, so a UTF-8 sequence split
// across pieces decodes whole. Good runs are converted in one qtText call by flush.
QString OutputDecoder::decode(std::string_view bytes) {
    std::string data = std::move(pending_);
    pending_.clear();
    data.append(bytes);
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    const std::size_t n = data.size();
    QString out;
    out.reserve(static_cast<qsizetype>(n));
    std::size_t run = 0; // start of the current run of good UTF-8
    auto flush = [&](std::size_t end) {
        if (end > run) out += common::qtText(std::string_view(data).substr(run, end - run));
    };
    for (std::size_t i = 0; i < n;) {
        unsigned char c = p[i];
        // Printable ASCII stays in the current run.
        if (c >= 0x20 && c < 0x80) {
            ++i;
            continue;
        }
        int length = platform::utf8SequenceLength(data.data() + i, n - i);
        // An incomplete sequence at the end is kept in pending_ for the next call.
        if (length == platform::kUtf8CutShort) { // the rest comes with the next piece
            flush(i);
            pending_.assign(data, i, std::string::npos);
            return out;
        }
        // Valid multibyte sequences, LF and TAB stay in the run. Any other byte is handled alone
        // below.
        if (length > 1 || c == '\n' || c == '\t') {
            i += static_cast<std::size_t>(length > 1 ? length : 1);
            continue;
        }
        flush(i);
        // 0x19 and 0xAF are the bytes stopText substitutes for LF and CR, shown as ↓ and ». The
        // 0xAF test must come before the 0x80 test. CR is dropped, other control bytes pass
        // through as they are, and other bytes from 0x80 up become U+FFFD.
        if (c == 0x19)
            out += QChar(0x2193); // the STOP context's LF
        else if (c == 0xAF)
            out += QChar(0x00BB); // its CR
        else if (c >= 0x80)
            out += QChar(kReplacement);
        else if (c != '\r')
            out += QChar(c);
        run = ++i;
    }
    flush(n);
    return out;
}

// Each byte that does not start a valid sequence becomes U+DC00 plus the byte, so 0xFF becomes
// U+DCFF. A sequence cut short at the end is escaped byte by byte. encodeExact turns these back
// into the same bytes.
QString decodeExact(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    std::size_t run = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        int length = platform::utf8SequenceLength(bytes.data() + i, bytes.size() - i);
        if (length > 0) {
            i += static_cast<std::size_t>(length);
            continue;
        }
        out += common::qtText(bytes.substr(run, i - run));
        out += QChar(static_cast<char16_t>(kEscapeBase + p[i]));
        run = ++i;
    }
    out += common::qtText(bytes.substr(run));
    return out;
}

std::string encodeExact(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t u = text[i].unicode();
        // Only U+DC80 to U+DCFF are turned back into bytes. A low surrogate right after a high
        // surrogate is half of a real character, so it is left as text.
        bool escaped = u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF &&
                       !(i > 0 && text[i - 1].isHighSurrogate());
        if (!escaped) continue;
        out += text.mid(run, i - run).toStdString();
        out.push_back(static_cast<char>(u - kEscapeBase));
        run = i + 1;
    }
    out += text.mid(run).toStdString();
    return out;
}

} // namespace anvil
