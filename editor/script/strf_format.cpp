// Formatted text for strf.
#include "editor/script/strf_format.h"

#include <algorithm>
#include <cstring>

namespace quillet::script {

namespace {

struct Conversion {
    bool left = false, plus = false, blank = false, alternate = false, zero = false;
    std::int64_t width = 0;
    std::int64_t precision = -1; // none
};

class Values {
public:
    explicit Values(std::span<const FormatValue> v) : v_(v) {}
    std::int32_t integer() {
        if (next_ >= v_.size()) return 0;
        const FormatValue& f = v_[next_++];
        if (!f.isString) return f.number;
        return f.text.empty() ? 0 : static_cast<unsigned char>(f.text[0]);
    }
    // A number is written in decimal into `scratch`; a text is used where it stands.
    std::string_view text(std::string& scratch) {
        if (next_ >= v_.size()) return {};
        const FormatValue& f = v_[next_++];
        if (f.isString) return f.text;
        scratch = std::to_string(f.number);
        return scratch;
    }

private:
    std::span<const FormatValue> v_;
    std::size_t next_ = 0;
};

// Where a result goes: the first pass only counts (so a result that is too long is refused
// before anything is built), the second writes into a string of exactly that size. Long fills
// go in steps, asking the stop question between them.
class Counter {
public:
    Counter() = default;
    void append(std::string_view t) { size_ += t.size(); }
    void append(std::size_t n, char) { size_ += n; }
    void push_back(char) { ++size_; }
    std::size_t size() const { return size_; }
    bool stopped() const { return false; }

private:
    std::size_t size_ = 0;
};

class Writer {
public:
    Writer(std::string& out, const std::function<bool()>& stopped) : out_(out), stopped_(stopped) {}
    void append(std::string_view t) { out_.append(t); }
    void append(std::size_t n, char c) {
        constexpr std::size_t kStep = std::size_t(16) << 20;
        while (n > 0 && !halted_) {
            const std::size_t k = std::min(n, kStep);
            out_.append(k, c);
            n -= k;
            if (n > 0 && stopped_ && stopped_()) halted_ = true;
        }
    }
    void push_back(char c) { out_.push_back(c); }
    std::size_t size() const { return out_.size(); }
    bool stopped() const { return halted_; }

private:
    std::string& out_;
    const std::function<bool()>& stopped_;
    bool halted_ = false;
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads digits (saturating) or "*" (the next value) at format[i].
std::int64_t readNumber(std::string_view f, std::size_t& i, Values& values, bool& fromValue) {
    fromValue = false;
    if (i < f.size() && f[i] == '*') {
        ++i;
        fromValue = true;
        return values.integer();
    }
    std::int64_t n = 0;
    while (i < f.size() && isDigit(f[i])) {
        n = n * 10 + (f[i++] - '0');
        if (n > 0x7FFFFFFF) n = 0x7FFFFFFF;
    }
    return n;
}

template <class Out>
void pad(Out& out, std::int64_t n, char c) {
    if (n > 0) out.append(static_cast<std::size_t>(n), c);
}

// Places `body` (already with its precision) in the width, with its sign or prefix.
template <class Out>
void justify(Out& out, const Conversion& s, std::string_view prefix, std::string_view body,
             bool zeroAllowed) {
    const std::int64_t fill = s.width - static_cast<std::int64_t>(prefix.size() + body.size());
    if (s.left) {
        out.append(prefix);
        out.append(body);
        pad(out, fill, ' ');
    } else if (s.zero && zeroAllowed) {
        out.append(prefix);
        pad(out, fill, '0');
        out.append(body);
    } else {
        pad(out, fill, ' ');
        out.append(prefix);
        out.append(body);
    }
}

template <class Out>
void formatInteger(Out& out, const Conversion& s, char conv, std::int32_t value) {
    const bool isSigned = conv == 'd' || conv == 'i';
    const std::uint32_t magnitude =
        isSigned && value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    const unsigned base = conv == 'o' ? 8 : (conv == 'x' || conv == 'X') ? 16 : 10;
    const char* digitSet = conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string digits;
    for (std::uint32_t m = magnitude; m != 0; m /= base)
        digits.insert(digits.begin(), digitSet[m % base]);
    if (s.precision < 0 && digits.empty()) digits = "0";
    if (s.precision > static_cast<std::int64_t>(digits.size()))
        digits.insert(0, static_cast<std::size_t>(s.precision - static_cast<std::int64_t>(digits.size())), '0');
    std::string prefix;
    if (isSigned) {
        if (value < 0)
            prefix = "-";
        else if (s.plus)
            prefix = "+";
        else if (s.blank)
            prefix = " ";
    } else if (s.alternate) {
        if (conv == 'o' && (digits.empty() || digits[0] != '0')) digits.insert(0, "0");
        if ((conv == 'x' || conv == 'X') && magnitude != 0) prefix = conv == 'x' ? "0x" : "0X";
    }
    justify(out, s, prefix, digits, s.precision < 0);
}

// One pass over the format into `out`; false when the result would pass `limit` or the work was
// stopped.
template <class Out>
bool formatInto(Out& out, std::string_view f, std::span<const FormatValue> values,
                std::size_t limit) {
    // A width or a precision is checked before it is filled, the whole after each piece: the
    // text never grows far past the limit.
    const auto tooLong = [&](std::int64_t n) { return n > 0 && static_cast<std::uint64_t>(n) > limit; };
    Values next(values);
    std::size_t i = 0;
    while (i < f.size()) {
        const char c = f[i];
        if (c != '%') {
            out.push_back(c);
            ++i;
            continue;
        }
        const std::size_t start = i++;
        if (i < f.size() && f[i] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        Conversion s;
        for (; i < f.size() && std::strchr("-+ #0", f[i]) && f[i] != '\0'; ++i) {
            switch (f[i]) {
            case '-': s.left = true; break;
            case '+': s.plus = true; break;
            case ' ': s.blank = true; break;
            case '#': s.alternate = true; break;
            default: s.zero = true; break;
            }
        }
        bool fromValue = false;
        s.width = readNumber(f, i, next, fromValue);
        if (fromValue && s.width < 0) {
            s.left = true;
            s.width = -s.width;
        }
        if (i < f.size() && f[i] == '.') {
            ++i;
            s.precision = readNumber(f, i, next, fromValue);
            if (s.precision < 0) s.precision = -1;
        }
        while (i < f.size() && f[i] != '\0' && std::strchr("hlLqjzt", f[i]))
            ++i;
        const char conv = i < f.size() ? f[i] : '\0';
        if (tooLong(s.width) || tooLong(s.precision)) return false;
        switch (conv) {
        case 'd': case 'i': case 'u': case 'x': case 'X': case 'o':
            formatInteger(out, s, conv, next.integer());
            break;
        case 'c': {
            const char byte = static_cast<char>(next.integer() & 0xFF);
            justify(out, s, {}, std::string_view(&byte, 1), false);
            break;
        }
        case 's': {
            std::string scratch;
            std::string_view text = next.text(scratch);
            if (s.precision >= 0 && static_cast<std::size_t>(s.precision) < text.size())
                text = text.substr(0, static_cast<std::size_t>(s.precision));
            justify(out, s, {}, text, false);
            break;
        }
        default:
            // "%n", an unknown conversion, or one cut off by the end of the format: copied as
            // written.
            if (i < f.size()) ++i;
            out.append(f.substr(start, i - start));
            if (out.size() > limit) return false;
            continue;
        }
        if (out.size() > limit || out.stopped()) return false;
        ++i;
    }
    return true;
}

} // namespace

std::optional<std::string> formatText(std::string_view f, std::span<const FormatValue> values,
                                      std::size_t limit, const std::function<bool()>& stopped) {
    Counter counter;
    if (!formatInto(counter, f, values, limit)) return std::nullopt;
    std::string text;
    text.reserve(counter.size());
    Writer writer(text, stopped);
    if (!formatInto(writer, f, values, limit)) return std::nullopt;
    return text;
}

} // namespace quillet::script
