// Formatted text for strf.
#include "editor/script/strf_format.h"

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
    std::string text() {
        if (next_ >= v_.size()) return {};
        const FormatValue& f = v_[next_++];
        return f.isString ? std::string(f.text) : std::to_string(f.number);
    }

private:
    std::span<const FormatValue> v_;
    std::size_t next_ = 0;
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

void pad(std::string& out, std::int64_t n, char c) {
    if (n > 0) out.append(static_cast<std::size_t>(n), c);
}

// Places `body` (already with its precision) in the width, with its sign or prefix.
void justify(std::string& out, const Conversion& s, std::string_view prefix, std::string_view body,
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

void formatInteger(std::string& out, const Conversion& s, char conv, std::int32_t value) {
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

} // namespace

std::optional<std::string> formatText(std::string_view f, std::span<const FormatValue> values,
                                      std::size_t limit) {
    std::string out;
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
        if (tooLong(s.width) || tooLong(s.precision)) return std::nullopt;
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
            std::string text = next.text();
            if (s.precision >= 0 && static_cast<std::size_t>(s.precision) < text.size())
                text.resize(static_cast<std::size_t>(s.precision));
            justify(out, s, {}, text, false);
            break;
        }
        default:
            // "%n", an unknown conversion, or one cut off by the end of the format: copied as
            // written.
            if (i < f.size()) ++i;
            out.append(f.substr(start, i - start));
            if (out.size() > limit) return std::nullopt;
            continue;
        }
        if (out.size() > limit) return std::nullopt;
        ++i;
    }
    return out;
}

} // namespace quillet::script
