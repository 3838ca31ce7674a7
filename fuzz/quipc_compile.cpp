// Fuzz target: quipc's compiler. Raw sources must give a readable message file whose records
// agree with what the compiler reported; generated definitions (every escape form, comments,
// continuations) must come back from the file exactly as they were written.
#include "compiler.h"
#include "messagefile.h"

#include "fuzz_support.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

using fuzzing::Bytes;
using fuzzing::require;

class StringSink final : public quipc::RecordSink {
public:
    bool write(std::string_view bytes) override {
        out.append(bytes);
        return true;
    }
    std::string out;
};

class CountingConsole final : public quipc::Console {
public:
    void put(std::string_view text) override {
        if (text == ".") ++dots;
    }
    unsigned dots = 0;
};

// A key press arrives after `after` questions.
class KeyAfter final : public quipc::KeyProbe {
public:
    explicit KeyAfter(unsigned after) : after_(after) {}
    bool keyWaiting() override { return ++asked_ > after_; }

private:
    unsigned after_;
    unsigned asked_ = 0;
};

bool isWordChar(unsigned char c) {
    return std::isalnum(c) || c == '"' || c == '*' || c == '.' || c == '/' || c == ':' ||
           c == '?' || c == '_';
}

struct Compiled {
    quipc::CompileResult result;
    std::vector<quipc::MessageRecord> records;
};

Compiled compileAndRead(std::string_view source, quipc::KeyProbe* keys = nullptr) {
    StringSink sink;
    CountingConsole console;
    Compiled c;
    c.result = quipc::compile(source, sink, console, keys);
    require(console.dots == c.result.definitions, "one '.' per definition begun");
    auto records = quipc::readMessageFile("MESS" + sink.out);
    require(records.has_value(), "the records written read back", fuzzing::shown(sink.out));
    c.records = std::move(*records);
    return c;
}

void checkRaw(std::string source, Bytes& in) {
    source.resize(quipc::dropCarriageReturns(source.data(), source.size()));
    Compiled c = compileAndRead(source);
    const quipc::CompileResult& r = c.result;
    if (r.ok) {
        require(c.records.size() == r.definitions, "a clean run writes one record per definition");
    } else {
        static const int kErrors[] = {19, 24, 25, 26, 27, 28};
        bool known = false;
        for (int e : kErrors)
            known = known || e == r.errorNumber;
        require(known, "errors are the documented numbers");
        // A definition's record is written once its text is read: a missing terminator, or a
        // comment left open after the text, is found after it.
        const std::string counts = "error " + std::to_string(r.errorNumber) + ", " +
                                   std::to_string(r.definitions) + " definitions, " +
                                   std::to_string(c.records.size()) + " records";
        const bool afterRecord = r.errorNumber == 24 || r.errorNumber == 25;
        require(c.records.size() == r.definitions ||
                    (c.records.size() + 1 == r.definitions && r.errorNumber != 24),
                "a failed run keeps the records before the error", counts);
        if (c.records.size() == r.definitions)
            require(afterRecord, "only an error after the text comes after its record", counts);
    }
    for (const quipc::MessageRecord& rec : c.records) {
        require(rec.id.size() == quipc::kIdLength, "identifiers are eight bytes");
        std::size_t pad = rec.id.find('~');
        std::string_view word = std::string_view(rec.id).substr(0, pad);
        for (unsigned char ch : word)
            require(isWordChar(ch), "identifiers hold word characters", rec.id);
        require(!word.empty() || pad == 0, "identifiers are padded at the end");
        if (pad != std::string::npos)
            require(rec.id.find_first_not_of('~', pad) == std::string::npos,
                    "only '~' follows the identifier");
        require(rec.text.size() <= quipc::kMaxTextLength, "texts fit the length field");
    }

    // A key pressed part-way ends the source there: every record but the one being read when
    // the key came is the same as without the key.
    KeyAfter keys(in.below(4));
    Compiled cut = compileAndRead(source, &keys);
    for (std::size_t i = 0; i + 1 < cut.records.size(); ++i) {
        require(i < c.records.size(), "a cut source gives no extra records");
        require(cut.records[i].id == c.records[i].id && cut.records[i].text == c.records[i].text,
                "records before the key are unchanged");
    }
}

// ---- generated definitions

const char kIdChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.*:?";

std::string identifier(Bytes& in) {
    std::size_t n = 1 + in.below(10);
    std::string id;
    for (std::size_t i = 0; i < n; ++i)
        id.push_back(kIdChars[in.below(sizeof kIdChars - 1)]);
    return id;
}

// White space and comments between the parts of a definition. One that starts with "/" gets a
// blank first: after a word it would otherwise continue the word.
std::string separator(Bytes& in) {
    switch (in.below(6)) {
    case 0: return "";
    case 1: return " ";
    case 2: return "\n\t";
    case 3: return " /* a comment; with \" and = */";
    case 4: return " // a line comment \"=;\n";
    default: return "\v\f ";
    }
}

// The text written as a quoted string. Built from the end, so a numeric escape is only chosen
// where the piece after it cannot continue the number.
std::string quoted(const std::string& text, Bytes& in) {
    std::vector<std::string> pieces(text.size());
    std::string after; // the first byte of the rendered piece that follows
    for (std::size_t i = text.size(); i-- > 0;) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        const bool numberFits = after.empty() || !std::isalnum(static_cast<unsigned char>(after[0]));
        std::string piece;
        unsigned choice = in.below(8);
        static const char kSimple[] = {'\a', '\b', '\f', '\n', '\t', '\v', '\'', '"', '\\'};
        static const char kLetters[] = {'a', 'b', 'f', 'n', 't', 'v', '\'', '"', '\\'};
        int simple = -1;
        for (int k = 0; k < 9; ++k)
            if (kSimple[k] == static_cast<char>(c)) simple = k;
        if (numberFits && choice == 1) {
            piece = "\\" + std::to_string(c);
        } else if (numberFits && choice == 2) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\0%o", c);
            piece = buf;
        } else if (numberFits && choice == 3) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\0x%x", c);
            piece = buf;
        } else if (numberFits && choice == 4 && c != 0) {
            piece = "\\-" + std::to_string(256 - c);
        } else if (simple >= 0 && (choice == 5 || c == '"' || c == '\\')) {
            piece = std::string("\\") + kLetters[simple];
        } else if (c == '"' || c == '\\') {
            piece = std::string("\\") + kLetters[simple];
        } else if (choice == 6 && !std::isspace(c) && c != '/') {
            // A line continuation: the byte after the skipped space goes in as it is.
            piece = std::string("\\\n    /* c */ ") + static_cast<char>(c);
        } else {
            piece = std::string(1, static_cast<char>(c));
        }
        pieces[i] = piece;
        after = piece;
    }
    std::string out = "\"";
    for (const std::string& p : pieces)
        out += p;
    return out + "\"";
}

void checkGenerated(Bytes& in) {
    struct Definition {
        std::string id, text;
    };
    std::vector<Definition> defs(1 + in.below(12));
    std::string source = separator(in);
    for (Definition& d : defs) {
        d.id = identifier(in);
        d.text = in.piece(300);
        std::string written;
        const bool oneWord = !d.text.empty() && d.text[0] != '"' &&
                             std::all_of(d.text.begin(), d.text.end(),
                                         [](char ch) { return isWordChar(static_cast<unsigned char>(ch)); }) &&
                             d.text.find("//") == std::string::npos &&
                             d.text.find("/*") == std::string::npos && d.text[0] != '/';
        written = oneWord && in.flag() ? d.text : quoted(d.text, in);
        source += d.id + separator(in) + "=" + separator(in) + written + separator(in) + ";" +
                  separator(in);
    }
    Compiled c = compileAndRead(source);
    require(c.result.ok, "generated definitions compile", fuzzing::shown(source));
    require(c.records.size() == defs.size(), "one record per generated definition",
            fuzzing::shown(source));
    for (std::size_t i = 0; i < defs.size(); ++i) {
        std::string id = defs[i].id.substr(0, quipc::kIdLength);
        id.resize(quipc::kIdLength, '~');
        require(c.records[i].id == id, "identifiers come back padded or cut",
                fuzzing::shown(source));
        require(c.records[i].text == defs[i].text, "texts come back exactly",
                fuzzing::shown(defs[i].text) + " from " + fuzzing::shown(source));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    if (in.byte() & 1) {
        checkGenerated(in);
    } else {
        std::string source = in.take(in.left() > 2 ? in.left() - 2 : 0);
        checkRaw(std::move(source), in);
    }
    return 0;
}
