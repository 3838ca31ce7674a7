// Fuzz target: line-end conversion. The block converter, fed in pieces of any size, must agree
// with a byte-at-a-time reading of the rules in line_ends.h; writing the text back in its form
// must undo exactly the conversion (and give the file back byte for byte where the form allows);
// a failing writer's code must come through.
#include "editor/files/line_ends.h"

#include "fuzz_support.h"

#include <vector>

namespace {

using fuzzing::require;
using quillet::LineEndForm;
using quillet::Normalisation;

constexpr char kCr = '\r';
constexpr char kLf = '\n';

struct Reference {
    Normalisation kind = Normalisation::None;
    LineEndForm form = LineEndForm::Lf;
    std::string text;
    std::uint64_t lineEnds = 0;
    bool ascii = true;
};

// The rules, one byte at a time: the first NUL, CR or LF decides; the end of the text counts as
// the EOF character following.
Reference reference(std::string_view in) {
    Reference r;
    std::size_t first = in.find_first_of(std::string_view("\0\r\n", 3));
    auto next = [&](std::size_t i) { return i + 1 < in.size() ? in[i + 1] : '\x1A'; };
    if (first == std::string_view::npos) {
        r.kind = Normalisation::None;
        r.form = LineEndForm::Lf;
    } else if (in[first] == '\0') {
        r.kind = Normalisation::None;
        r.form = LineEndForm::CrLf;
    } else if (in[first] == kCr) {
        r.kind = Normalisation::CrFirst;
        r.form = next(first) == kLf ? LineEndForm::CrLf : LineEndForm::Cr;
    } else {
        r.kind = next(first) == kCr ? Normalisation::LfCr : Normalisation::LfOnly;
        r.form = LineEndForm::Lf;
    }
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        switch (r.kind) {
        case Normalisation::None:
            r.text.push_back(c);
            break;
        case Normalisation::CrFirst:
            r.text.push_back(c);
            if (c == kCr && next(i) != kLf) r.text.push_back(kLf);
            break;
        case Normalisation::LfOnly:
            if (c == kLf) r.text.push_back(kCr);
            r.text.push_back(c);
            break;
        case Normalisation::LfCr:
            if (c == kLf) {
                r.text += "\r\n";
                if (next(i) == kCr) ++i;
            } else {
                r.text.push_back(c);
            }
            break;
        }
    }
    for (char c : r.text)
        r.lineEnds += c == kLf;
    for (char c : in)
        r.ascii = r.ascii && static_cast<unsigned char>(c) < 0x80;
    return r;
}

// Writing back: CR LF pairs in the form, every other byte as it is.
std::string written(std::string_view text, LineEndForm form) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool pairCr = text[i] == kCr && i + 1 < text.size() && text[i + 1] == kLf;
        const bool pairLf = text[i] == kLf && i > 0 && text[i - 1] == kCr;
        if (form == LineEndForm::Lf && pairCr) continue;
        if (form == LineEndForm::Cr && pairLf) continue;
        out.push_back(text[i]);
    }
    return out;
}

// Whether saving gives the loaded bytes back exactly.
bool roundTrips(std::string_view in, const Reference& r) {
    switch (r.kind) {
    case Normalisation::None:
    case Normalisation::LfOnly:
        return true;
    case Normalisation::LfCr:
        return false;
    case Normalisation::CrFirst:
        break;
    }
    bool crLfPair = false, loneCr = false;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != kCr) continue;
        (i + 1 < in.size() && in[i + 1] == kLf ? crLfPair : loneCr) = true;
    }
    return r.form == LineEndForm::Cr ? !crLfPair : !loneCr;
}

const char* formName(LineEndForm f) {
    return f == LineEndForm::Lf ? "LF" : f == LineEndForm::Cr ? "CR" : "CRLF";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Bytes in(data, size);
    // Piece sizes for the converter and the sink come first, then the text.
    std::vector<std::size_t> pieces;
    for (int i = 0, n = in.below(8); i < n; ++i)
        pieces.push_back(in.below(40));
    const std::uint32_t failAfter = in.below(64);
    const std::string input = in.rest();
    const Reference ref = reference(input);

    quillet::LineEndConverter converter;
    std::string out;
    std::size_t at = 0, k = 0;
    while (at < input.size()) {
        std::size_t n = pieces.empty() ? input.size() : pieces[k++ % pieces.size()];
        n = std::min(n == 0 ? 1 : n, input.size() - at);
        std::vector<char> buffer(quillet::LineEndConverter::roomFor(n));
        out.append(buffer.data(), converter.convert(input.data() + at, n, buffer.data()));
        at += n;
    }
    std::vector<char> tail(quillet::LineEndConverter::roomFor(0));
    out.append(tail.data(), converter.finish(tail.data()));

    require(out == ref.text, "the conversion follows the rules",
            fuzzing::shown(input) + " gave " + fuzzing::shown(out) + " not " +
                fuzzing::shown(ref.text));
    require(converter.kind() == ref.kind, "the text is classified by its first line end");
    require(converter.form() == ref.form, "the form to write back", formName(converter.form()));
    require(converter.lineEnds() == ref.lineEnds, "line ends are counted");
    require(converter.asciiOnly() == ref.ascii, "plain ASCII is noticed");

    std::string back;
    std::uint64_t count = 0;
    platform::ReturnCode code = quillet::writeInForm(
        out.data(), out.size(), ref.form,
        [&](const char* p, std::size_t n) {
            back.append(p, n);
            return platform::rc::NoError;
        },
        &count);
    require(code == platform::rc::NoError, "writing succeeds");
    require(back == written(out, ref.form), "writing turns only CR LF pairs into the form",
            fuzzing::shown(back));
    require(count == back.size(), "the bytes written are counted");
    if (roundTrips(input, ref))
        require(back == input, "the file comes back byte for byte", fuzzing::shown(back));

    // A writer that fails part-way: its code is the result, and no byte after it is counted.
    std::uint32_t calls = 0;
    std::uint64_t delivered = 0;
    code = quillet::writeInForm(
        out.data(), out.size(), ref.form,
        [&](const char*, std::size_t n) {
            if (calls++ == failAfter) return platform::rc::DiskFull;
            delivered += n;
            return platform::rc::NoError;
        },
        &count);
    if (calls > failAfter)
        require(code == platform::rc::DiskFull, "a failing writer's code comes through");
    else
        require(code == platform::rc::NoError && delivered == back.size(),
                "a writer that never fails gets everything");
    return 0;
}
