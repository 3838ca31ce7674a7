// The directives of the plug-in and the text ^build hands to the make utility.
#include "plugin/build_functions.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <utility>

namespace anvbuild {

namespace {

constexpr char kEofMark = 0x1A;

// One argument or block item, copied out of the host's string space, which is given back.
struct Fetched {
    std::string value;
    int itemCount = 0;
};

// Asks the host for argument or block item `index`, resolved or not, copies the value and only
// then gives the host's buffer back, so the result outlives the host's string space.
std::optional<Fetched> fetch(KedgeHostServices& s, const char* text, int index, bool block,
                             bool resolve) {
    KedgeArgumentRequest request{};
    request.text = text;
    request.index = index;
    request.blockFlag = block ? 1 : 0;
    request.resolveFlag = resolve ? 1 : 0;
    s.getArgument(&request);
    // No value: the pass ended inside the service.
    if (!request.value) return std::nullopt;
    Fetched out{std::string(request.value, static_cast<std::size_t>(request.valueLength)),
                request.itemCount};
    s.release(request.value);
    return out;
}

std::string directiveName(KedgeHostServices& s, const char* text) {
    std::int32_t length = 0;
    // The name starts after the "^"; a length the host reports as zero or negative gives an empty
    // name, which matches no directive.
    s.identifierLength(text + 1, &length);
    return std::string(text + 1, static_cast<std::size_t>(length > 0 ? length : 0));
}

void announce(KedgeHostServices& s) {
    for (const char* line :
         {"KEDGE DLL Version V1.00.01.A.6F\n", "Functions supported:-\n",
          "\t^build(<as ^make>){} (extracts it's own headers - do not include *.h)\n",
          "\t^defCompiler(<compiler name>){}\n", "\t^defEditor(<Quillet installed path>){}\n",
          "NOTE:- Allocating two additional memory buffers\n"})
        s.print(line);
    // The host's variable service, tried on a definition of our own.
    static const char definition[] = "A_Test_Variable  = \"rem this is a test message\n\";";
    char* mark = nullptr;
    s.mark(&mark);
    // The definition goes in without its own NUL, and one NUL byte is appended after it so the
    // host's string ends there before it is defined.
    s.append(mark, definition, static_cast<std::int32_t>(sizeof definition - 1));
    char* end = nullptr;
    s.mark(&end);
    s.append(end, "", 1);
    s.define(mark, 1);
    KedgeVariableRequest request{};
    request.name = "A_Test_Variable";
    std::int32_t found = 0;
    s.lookup(&request, &found, 1);
    if (!found) {
        s.fail("A_Test_Variable", "Test Variable Not Found");
        return;
    }
    s.print(request.value);
    s.release(request.value);
    s.print("... kedge initialised\n");
}

// ^defCompiler and ^defEditor: the first argument, which must fit its field.
void defineName(FunctionHost& host, KedgeHostServices& s, const char* text, bool compiler) {
    std::optional<Fetched> name = fetch(s, text, 0, false, false);
    if (!name) return;
    std::size_t field = compiler ? kCompilerField : kEditorField;
    // A field holds the name and its NUL, so for the compiler a 79-byte name fits its 80 bytes and
    // an 80-byte one is refused.
    if (name->value.size() >= field) {
        s.fail(compiler ? "KEDGE compiler name too long" : "KEDGE editor path too long", text);
        return;
    }
    // The line is built before the move below, which leaves the value empty.
    std::string line = (compiler ? "Use Compiler -> " : "Use Editor -> ") + name->value + "\n";
    if (compiler)
        host.setCompiler(std::move(name->value));
    else
        host.setEditor(std::move(name->value));
    s.print(line.c_str());
}

class Build {
public:
    Build(FunctionHost& host, KedgeHostServices& s, const char* text)
        : host_(host), s_(s), text_(text), memory_(host.buildMemory()) {}

    // Puts the head, each block item with its headers and the closing mark into build memory in
    // that order, hands the text to the host and then trims the memory; a failure stops before the
    // hand-over, with the reason already given to the host.
    void run(std::int32_t pass) {
        s_.print("#I >");
        workPath_ = workPath();
        if (!putHead()) return;
        // This fetch serves only for the block's item count; putSource fetches item 0 again.
        std::optional<Fetched> first = fetch(s_, text_, 0, true, false);
        if (!first) return;
        for (int i = 0; i < first->itemCount; ++i)
            if (!putSource(i)) return;
        // The EOF mark after the text keeps every scan of the host inside it.
        if (!put("}  \x1A", "@strcatToBuildMem (add mem)")) return;
        s_.print(">");
        std::int32_t kind = 0;
        if (pass == KEDGE_PASS_MAKE) kind = 2;
        if (pass == KEDGE_PASS_FILES) kind = 12;
        // A pass other than these three hands the text over with kind 0.
        if (pass == KEDGE_PASS_DEPS) {
            s_.print("\n");
            kind = 13;
        }
        s_.dispatch(memory_.text(), kind);
        // Trimming runs after the hand-over, so its failure is only shown and the text has already
        // gone to the host.
        if (platform::ReturnCode code = memory_.trim())
            host_.showError("@strcpyToBuildMem (remove mem)", code);
    }

private:
    // The folder the make takes names against, from the host's path service.
    std::string workPath() {
        char* path = nullptr;
        s_.changePath(nullptr, nullptr, &path);
        if (!path) return {};
        std::string copy(path);
        s_.release(path);
        return copy;
    }

    // The directive up to the end of its argument list, and the block's "{".
    bool putHead() {
        const char* end = argumentListEnd(text_);
        if (!end) {
            s_.fail("must have '(' and ')'", text_);
            return false;
        }
        // Example: for "^build(a.c) {x.c}" the head is "^build(a.c){", the text up to and
        // including the ")" plus "{"; assign replaces whatever text the memory held.
        std::string head(text_, static_cast<std::size_t>(end + 1 - text_));
        head.push_back('{');
        if (platform::ReturnCode code = memory_.assign(head)) {
            host_.showError("@strcpyToBuildMem (add mem)", code);
            s_.fail("KEDGE build memory full", text_);
            return false;
        }
        return true;
    }

    bool put(std::string_view text, const char* caption) {
        if (platform::ReturnCode code = memory_.append(text)) {
            host_.showError(caption, code);
            s_.fail("KEDGE build memory full", text_);
            return false;
        }
        return true;
    }

    // Block item i and the headers reached from its file, each ended by ";".
    bool putSource(int i) {
        // The item is fetched twice: resolved, to find the file whose headers are read, and
        // unresolved, as the text the make gets.
        std::optional<Fetched> path = fetch(s_, text_, i, true, true);
        if (!path) return false;
        ReachedHeaders reached;
        if (host_.headerIndex().reach(path->value, workPath_, reached) != platform::rc::NoError) {
            s_.fail("KEDGE cannot open", path->value.c_str());
            return false;
        }
        std::optional<Fetched> item = fetch(s_, text_, i, true, false);
        if (!item) return false;
        std::string source = makeText(item->value);
        // An empty item adds nothing of its own, but its headers are still added.
        if (!source.empty() && !put(source + ";", "@strcatToBuildMem (add mem)")) return false;
        for (const std::string& header : reached.names) {
            if (!put(makeText(header) + ";", "@strcatToBuildMem (add mem)")) return false;
            s_.print("+");
        }
        // Each refused name once a directive, with the file that holds it and the source that
        // reached it there.
        for (RefusedInclude& refused : reached.refused) {
            // reported_ lives as long as this Build, so a (file, name) pair is reported once a
            // directive even when several sources reach it.
            if (!reported_.insert({refused.file, refused.name}).second) continue;
            std::string note = "\nWarning - KEDGE include name refused-> \"" +
                               shownName(refused.name) + "\" in " + shownName(refused.file);
            // The source is named only when the refused name sits in another file it reaches.
            if (refused.file != path->value) note += " from " + shownName(path->value);
            note += "\n";
            s_.print(note.c_str());
        }
        return true;
    }

    FunctionHost& host_;
    KedgeHostServices& s_;
    const char* text_;
    BuildMemory& memory_;
    std::string workPath_;
    std::set<std::pair<std::string, std::string>> reported_;
};

} // namespace

std::string shownName(std::string_view name) {
    std::string shown;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        // Bytes below 0x20 and DEL are escaped, while bytes from 0x80 up pass unchanged; a tab
        // becomes "\x09", four characters, which with the NUL fill the five-byte buffer.
        if (u < 0x20 || u == 0x7F) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", u);
            shown += escape;
        } else {
            shown.push_back(c);
        }
    }
    return shown;
}

const char* argumentListEnd(const char* directive) {
    // Scanning starts past the "^"; the first ")" after a "(" ends the list with no nesting
    // counted, and a "{" or ";" before any "(" means there is no list, while inside the
    // parentheses they are ordinary.
    const char* q = directive + 1;
    bool open = false;
    for (;; ++q) {
        char c = *q;
        if (c == '\0' || c == kEofMark) return nullptr;
        if (c == '"') {
            // The byte after the opening quote is always content; "%" makes the next literal.
            ++q;
            if (*q == '\0' || *q == kEofMark) return nullptr;
            // Example: in ("a)b") the quoted text is skipped whole, so the list ends at the ")"
            // after the closing quote.
            for (++q; *q != '"'; ++q) {
                if (*q == '\0' || *q == kEofMark) return nullptr;
                if (*q == '%' && (*++q == '\0' || *q == kEofMark)) return nullptr;
            }
        } else if (c == '(') {
            open = true;
        } else if (c == ')' && open) {
            return q;
        } else if ((c == '{' || c == ';') && !open) {
            return nullptr;
        }
    }
}

std::string makeText(std::string_view value) {
    if (value.empty()) return {};
    // A leading space or tab, a control byte, DEL or any of ; { } ^ $ " forces quoting; a "%"
    // alone does not.
    bool plain = value.front() != ' ' && value.front() != '\t';
    for (char c : value) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == ';' || c == '{' || c == '}' || c == '^' || c == '$' ||
            c == '"')
            plain = false;
    }
    if (plain) return std::string(value);
    // A quoted string: its first byte is taken as it is; after it "%" makes the next byte
    // literal.
    std::string quoted = "\"";
    quoted.push_back(value.front());
    // Example: 50%"x becomes "50%%%"x", since the "%" and the quote each get a "%" before them;
    // the first byte is never escaped, matching argumentListEnd, which takes that byte as content.
    for (char c : value.substr(1)) {
        if (c == '"' || c == '%') quoted.push_back('%');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    return quoted;
}

std::int32_t reportFunc(FunctionHost& host, KedgeHostServices& s, const char* text,
                        std::int32_t pass) {
    // The announcement needs no text, so it comes before the check for "^".
    if (pass == KEDGE_ANNOUNCE) {
        announce(s);
        return 0;
    }
    if (!text || *text != '^') return 0;
    std::string name = directiveName(s, text);
    // The name directives act only in the variables pass, and ^build only in the other passes, and
    // only once build memory has been reserved.
    if (pass == KEDGE_PASS_GETVARS) {
        if (name == "defCompiler") defineName(host, s, text, true);
        if (name == "defEditor") defineName(host, s, text, false);
    } else if (name == "build" && host.buildMemory().reserved()) {
        Build(host, s, text).run(pass);
    }
    return 0;
}

} // namespace anvbuild
