// Fuzz target: loading a file that carries any extended attributes, then saving it back. After the
// load the buffer keeps its invariants and holds the text the line-end rules make of the file,
// the type test and the jump marks follow the attributes; the save writes the text back in the
// file's form, keeps every attribute it does not own, and stores the marks only in a file of the
// editor's own.
#include "editor/core/buffer_invariants.h"
#include "editor/core/editor.h"
#include "editor/files/file_session.h"
#include "editor/files/load_file.h"
#include "editor/files/save_file.h"

#include "fuzz_support.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

#include <sys/xattr.h>

namespace {

using fuzzing::require;
using fuzzing::shown;
using quillet::LineEndForm;

using Attributes = std::map<std::string, std::string>; // name without "user." -> value

// Collects the file's extended attributes whose names start with "user.", keyed by the name with
// that prefix cut off. Names from other namespaces are skipped. A listing or read that fails, for
// example a value longer than the 64 KiB buffer, ends the run through require.
Attributes attributesOf(const std::string& path) {
    Attributes out;
    char names[65536];
    ssize_t n = ::listxattr(path.c_str(), names, sizeof names);
    require(n >= 0, "the attribute names can be listed");
    // listxattr packs the names one after another, each ending in NUL, so the walk steps past each
    // name and its terminator.
    for (const char* p = names; p < names + n; p += std::strlen(p) + 1) {
        std::string_view name(p);
        if (name.substr(0, 5) != "user.") continue;
        char value[65536];
        ssize_t v = ::getxattr(path.c_str(), p, value, sizeof value);
        require(v >= 0, "an attribute can be read");
        out[std::string(name.substr(5))] = std::string(value, std::size_t(v));
    }
    return out;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads two bytes little-endian: "\xFD\xFF" at 0 gives 0xFFFD. The caller must ensure that at + 1
// is inside s.
std::uint32_t word16(std::string_view s, std::size_t at) {
    return std::uint8_t(s[at]) | std::uint32_t(std::uint8_t(s[at + 1])) << 8;
}

// The ".TYPE" test: the value of a single-valued type, or the first value of a multi-valued one,
// read up to its end or first NUL, begins with "Quillet Edited".
bool ownedByType(const Attributes& attrs) {
    auto it = attrs.find(".TYPE");
    if (it == attrs.end()) return false;
    std::string_view v = it->second;
    // A single-valued type needs 2 bytes of type and 2 of length, so anything shorter cannot hold
    // a type string.
    if (v.size() < 4) return false;
    std::uint32_t type = word16(v, 0);
    std::size_t at;
    if (type == 0xFFDF || type == 0xFFDE) { // multi-valued: code page, count, type, length
        // The multi-valued layout puts the type at 0, code page at 2, count at 4, the first
        // value's type at 6 and its length at 8. So 10 bytes are needed, and a count of zero means
        // there is no first value to test.
        if (v.size() < 10 || word16(v, 4) == 0) return false;
        at = 8;
    } else if (type == 0xFFFE || type == 0xFFFD || type == 0xFFFB || type == 0xFFFA ||
               type == 0xFFF9 || type == 0xFFEE || type == 0xFFDD) {
        at = 2;
    } else {
        return false;
    }
    std::size_t length = word16(v, at);
    // A length that runs past the value rejects it rather than reading a partial string.
    if (at + 2 + length > v.size()) return false;
    std::string_view data = v.substr(at + 2, length);
    data = data.substr(0, data.find('\0'));
    // For the fuzzer's own case 0 value, the type is 0xFFFD and the length is 0x0E = 14, giving
    // exactly "Quillet Edited"; bytes after the length are ignored.
    return data.substr(0, 14) == "Quillet Edited";
}

// "KV.JUMPMK" as the editor keeps it: 4 bytes of type and length (516), then count and lines.
bool marksValueUsable(const std::string& v) {
    // 520 = 4 header bytes + 4 count bytes + 128 line slots of 4 bytes. The bytes "\x04\x02" at 2
    // read as 516. The type word at 0 is not checked.
    return v.size() == 520 && word16(v, 2) == 516;
}

std::vector<std::uint32_t> expectedMarks(const Attributes& attrs) {
    std::set<std::uint32_t> lines;
    auto it = attrs.find("KV.JUMPMK");
    if (it == attrs.end() || !marksValueUsable(it->second)) return {};
    std::string_view v = it->second;
    // Builds a 32-bit little-endian word from two 16-bit halves, with offsets counted from byte 4,
    // just past the type and length.
    auto word = [&](std::size_t at) { return word16(v, 4 + at) | word16(v, 6 + at) << 16; };
    // The count is capped at the 128 slots the value holds, so an oversized count cannot read past
    // 520 bytes.
    std::uint32_t count = std::min<std::uint32_t>(word(0), 128);
    for (std::uint32_t i = 0; i < count; ++i)
        if (std::uint32_t line = word(4 + 4 * i)) lines.insert(line);
    return {lines.begin(), lines.end()};
}

// Produces the 520-byte form that marksValueUsable accepts: the header, the count, then 128 slots
// with unused ones zero. The marks come from expectedMarks, so there are never more than 128.
std::string marksValue(const std::vector<std::uint32_t>& marks) {
    std::string v;
    auto put32 = [&](std::uint32_t w) {
        for (int i = 0; i < 4; ++i)
            v.push_back(char(w >> (8 * i)));
    };
    v += std::string("\xFE\xFF\x04\x02", 4);
    put32(std::uint32_t(marks.size()));
    for (std::size_t i = 0; i < 128; ++i)
        put32(i < marks.size() ? marks[i] : 0);
    return v;
}

bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = std::uint8_t(s[i]);
        // Lead bytes C0, C1 and F5 and above give n == 0 and are rejected.
        std::size_t n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
                                   : c >= 0xF0 && c <= 0xF4                ? 4
                                                                           : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((std::uint8_t(s[i + k]) & 0xC0) != 0x80) return false;
        // Takes the second byte when there is one; a last single ASCII byte reads itself, which
        // none of the tests below match. The tests reject overlong E0 and F0 forms, ED surrogates,
        // and F4 sequences above U+10FFFF.
        unsigned char d = std::uint8_t(s[i + 1 < s.size() ? i + 1 : i]);
        if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d >= 0xA0) || (c == 0xF0 && d < 0x90) ||
            (c == 0xF4 && d >= 0x90))
            return false;
        i += n;
    }
    return true;
}

// What loading makes of the file: line ends by the first one, CR LF inside (see line_ends.h).
struct Loaded {
    std::string text;
    LineEndForm form;
};

// The first NUL, CR or LF decides both the form and the rewrite. With none, the form is Lf and the
// text is unchanged. A NUL first gives CrLf with the text unchanged. For example, "a\rb\r\n"
// starts with a lone CR, so the form is Cr and the text becomes "a\r\nb\r\n". "a\nb" gives Lf and
// "a\r\nb".
Loaded normalised(std::string_view in) {
    Loaded r;
    std::size_t first = in.find_first_of(std::string_view("\0\r\n", 3));
    // Past the end, next yields 0x1A, which is neither CR nor LF, so a line end in the last byte
    // counts as alone.
    auto next = [&](std::size_t i) { return i + 1 < in.size() ? in[i + 1] : '\x1A'; };
    enum { Keep, CrFirst, LfOnly, LfCr } kind = Keep;
    r.form = LineEndForm::Lf;
    if (first == std::string_view::npos) {
    } else if (in[first] == '\0') {
        r.form = LineEndForm::CrLf;
    } else if (in[first] == '\r') {
        kind = CrFirst;
        r.form = next(first) == '\n' ? LineEndForm::CrLf : LineEndForm::Cr;
    } else {
        // An LF-first file keeps the Lf form even when its LF is followed by a CR.
        kind = next(first) == '\r' ? LfCr : LfOnly;
    }
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (kind == LfOnly && c == '\n') r.text.push_back('\r');
        if (kind == LfCr && c == '\n') {
            r.text += "\r\n";
            // In LF CR files each LF CR pair becomes one CR LF, so the CR is swallowed.
            if (next(i) == '\r') ++i;
            continue;
        }
        r.text.push_back(c);
        if (kind == CrFirst && c == '\r' && next(i) != '\n') r.text.push_back('\n');
    }
    return r;
}

// Turns CR LF text back into the file's form. Lf drops the CR of each pair and Cr drops the LF, so
// "a\r\nb" becomes "a\nb" or "a\rb". CrLf copies the text unchanged.
std::string inForm(std::string_view text, LineEndForm form) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (form == LineEndForm::Lf && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (form == LineEndForm::Cr && text[i] == '\n' && i > 0 && text[i - 1] == '\r') continue;
        out.push_back(text[i]);
    }
    return out;
}

struct Setup {
    std::string folder;
    std::string path;
};

const Setup& setup() {
    // Built once per process; every run reuses the same folder and path.
    static const Setup s = [] {
        fuzzing::sealEnvironment();
        Setup t;
        t.folder = fuzzing::privateFolder() + "/files";
        std::filesystem::create_directories(t.folder);
        t.path = t.folder + "/edited file $`'\".c";
        return t;
    }();
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Setup& s = setup();
    fuzzing::Bytes in(data, size);
    // Bit 0 turns on writing the EOF character, and bit 1 turns on share locking.
    const std::uint8_t options = in.byte();

    // The file and its attributes.
    fuzzing::emptyFolder(s.folder);
    std::vector<std::pair<std::string, std::string>> wanted;
    for (int i = 0, n = in.below(5); i < n; ++i) {
        std::string name;
        switch (in.below(4)) {
        case 0: name = ".TYPE"; break;
        case 1: name = "KV.JUMPMK"; break;
        default: name = in.piece(24); break;
        }
        std::string value;
        switch (in.below(4)) {
        // The .TYPE form of type 0xFFFD, length 14 and the string, followed by extra bytes.
        case 0: value = std::string("\xFD\xFF\x0E\x00", 4) + "Quillet Edited" + in.piece(8); break;
        // The marks header; marksValueUsable accepts it only when all 516 bytes follow.
        case 1: value = std::string("\xFE\xFF\x04\x02", 4) + in.take(516); break;
        default: value = in.piece(600); break;
        }
        wanted.emplace_back(name, value);
    }
    const std::string content = in.rest();
    {
        std::ofstream(s.path, std::ios::binary) << content;
    }
    // Names that are empty or hold a NUL cannot pass as a C string and are skipped. setxattr's
    // result is ignored, so the expectations are based on what attributesOf reads back.
    for (const auto& [name, value] : wanted)
        if (!name.empty() && name.find('\0') == std::string::npos)
            ::setxattr(s.path.c_str(), ("user." + name).c_str(), value.data(), value.size(), 0);
    const Attributes before = attributesOf(s.path); // what the file system kept

    // The count is taken before the editor exists, so the final check catches any descriptor the
    // load or save leaves open.
    const std::size_t descriptors = fuzzing::openDescriptors();
    quillet::Editor ed;
    require(quillet::initializeEditor(ed, 1u << 20) == platform::rc::NoError, "the editor starts");
    // Both settings are cleared first so that only the options byte decides them.
    ed.settings = quillet::setting::kDefaults & ~(quillet::setting::kSaveEofCharacter |
                                                 quillet::setting::kShareLocking);
    if (options & 1) ed.settings |= quillet::setting::kSaveEofCharacter;
    if (options & 2) ed.settings |= quillet::setting::kShareLocking;
    quillet::FileSession session = quillet::makeFileSession();

    require(quillet::loadFile(ed, session, s.path, quillet::kEditBuffer) == platform::rc::NoError,
            "a regular file loads");
    std::string broken = quillet::checkInvariants(ed, quillet::kEditBuffer);
    require(broken.empty(), "the loaded buffer keeps its invariants", broken);

    const quillet::TextBuffer& b = ed.buffers[quillet::kEditBuffer];
    const quillet::FileState& f = ed.files[quillet::kEditBuffer];
    const Loaded expected = normalised(content);
    // Loading appends 0x1A unless the file already ends with one, so "ab" loads as "ab\x1A".
    std::string eofAdded = content.empty() || content.back() != '\x1A' ? "\x1A" : "";
    require(std::string(b.text, b.length) == expected.text + eofAdded,
            "the buffer holds the text with CR LF line ends and its EOF character",
            shown(std::string(b.text, b.length)));
    // The line count equals the number of LFs in the normalised text.
    require(b.lineCount == std::count(expected.text.begin(), expected.text.end(), '\n'),
            "lines are counted");
    require(f.lineEnds == expected.form, "the file's line-end form is remembered");
    require((f.encoding == quillet::TextEncoding::Utf8) == validUtf8(content),
            "the encoding follows whether the file is UTF-8");
    require(f.writeEAs == ownedByType(before), "the file is the editor's own by its .TYPE");
    const std::vector<std::uint32_t> marks = expectedMarks(before);
    require(ed.jumpMarks.count == marks.size() &&
                std::equal(marks.begin(), marks.end(), ed.jumpMarks.lines.begin()),
            "the jump marks come from KV.JUMPMK");

    // Save it back as it is.
    const bool owned = f.writeEAs;
    const platform::ReturnCode saveCode = quillet::saveFile(ed, session, s.path, quillet::kEditBuffer);
    require(saveCode == platform::rc::NoError, "the file saves", std::to_string(saveCode));
    const std::string saved = readAll(s.path);
    const bool eof = ed.setting(quillet::setting::kSaveEofCharacter);
    // The buffer always ends with the 0x1A checked above, so it is left out when the setting does
    // not write it.
    std::string_view text(b.text, eof ? b.length : b.length - 1);
    require(saved == inForm(text, expected.form), "the save writes the text in the file's form",
            shown(saved));
    // The check applies only when the file already matched its form. The save must then reproduce
    // it, except at the end: 0x1A is added when loading added one and the setting writes it, and
    // the file's own 0x1A is dropped when the setting is off. So "a\n\x1A" with the setting off
    // saves as "a\n".
    if (inForm(expected.text, expected.form) == content) {
        std::string exact = content;
        if (!eofAdded.empty() && eof) exact += '\x1A';
        if (eofAdded.empty() && !eof) exact.pop_back();
        require(saved == exact, "a file in one form comes back byte for byte", shown(saved));
    }

    // Only the saved file may remain in the folder.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(s.folder))
        ++entries;
    require(entries == 1, "no temporary file is left beside the saved one");

    Attributes after = attributesOf(s.path);
    Attributes expectedAfter = before;
    // An attribute with an empty value counts as absent, as in the list forms.
    auto old = before.find("KV.JUMPMK");
    // An owned file gets its marks in the editor's form. An existing non-empty marks value that is
    // not usable is kept as it was.
    if (owned && (old == before.end() || old->second.empty() || marksValueUsable(old->second)))
        expectedAfter["KV.JUMPMK"] = marksValue(marks);
    std::string difference;
    // Spells out each missing, changed or extra attribute for the failure report.
    for (const auto& [name, value] : expectedAfter)
        if (!after.count(name) || after.at(name) != value)
            difference += " expected " + shown(name) + "=" + shown(value) + " got " +
                          (after.count(name) ? shown(after.at(name)) : "nothing");
    for (const auto& [name, value] : after)
        if (!expectedAfter.count(name)) difference += " extra " + shown(name);
    require(after == expectedAfter,
            owned ? "an owned file keeps its attributes and gets its marks"
                  : "a file not the editor's own keeps its attributes untouched",
            difference);

    // Emptying the buffer lets go of the file: no descriptor is left behind.
    quillet::clearBuffer(ed, quillet::kEditBuffer);
    // Clearing the buffer must release the file, bringing the count back to where it was before
    // the editor started.
    require(fuzzing::openDescriptors() == descriptors, "no descriptor is left open");
    return 0;
}
