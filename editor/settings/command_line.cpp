// The editor's command line: option and file-argument scans, number parsing, the start options.
#include "editor/settings/command_line.h"

#include "editor/core/editor_ui.h"

namespace quillet {

namespace {

// Any argument that starts with "-" counts as an option, including a lone "-", which getOption
// then reports as an invalid parameter.
bool isOption(const std::string& arg) {
    return !arg.empty() && arg[0] == '-';
}

// ASCII letters only, so option letters match without regard to case: "-g12" and "-G12" both
// answer the letter 'G'.
char upper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

void showDuplicate(EditorUi& ui, const std::string& arg) {
    ui.messageBox(kDuplicateParameterCaption, arg, Buttons::Ok, Icon::Error);
}

// True only when the option was given and had text after its letter: "-E" alone sets
// kOptionPresent without kOptionHasValue.
bool bothBits(std::uint32_t flags) {
    return (flags & (kOptionPresent | kOptionHasValue)) == (kOptionPresent | kOptionHasValue);
}

// The value of an option that is used only with a value (E, S, G, W, @).
std::optional<std::string> valueOption(const std::vector<std::string>& args, char letter,
                                       EditorUi& ui) {
    std::string value;
    // A fresh `value` per call, so an option given without text never answers a value left by an
    // earlier option.
    if (bothBits(getOption(args, letter, value, ui))) return value;
    return std::nullopt;
}

} // namespace

std::vector<std::string> commandArguments(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i] ? argv[i] : "");
    return args;
}

// Every argument is looked at, so a malformed or repeated option anywhere is reported even when it
// comes after the one wanted.
std::uint32_t getOption(const std::vector<std::string>& args, char letter, std::string& value,
                        EditorUi& ui) {
    std::uint32_t flags = 0;
    for (const std::string& arg : args) {
        if (!isOption(arg)) continue;
        if (arg.size() < 2) {
            ui.showSystemError(arg, platform::rc::InvalidParameter);
            // The error comes back without kOptionPresent, whatever was found before it.
            return kOptionError;
        }
        if (upper(arg[1]) != upper(letter)) continue;
        if (flags & kOptionPresent) {
            showDuplicate(ui, arg);
            return kOptionError | flags;
        }
        flags |= kOptionPresent;
        if (arg.size() > 2) {
            // The value is the whole rest of the argument, so "-G12,3" gives "12,3".
            value = arg.substr(2);
            flags |= kOptionHasValue;
        }
    }
    return flags;
}

std::uint32_t getFileArgument(const std::vector<std::string>& args, std::string& name,
                              EditorUi& ui) {
    std::uint32_t result = 0;
    for (const std::string& arg : args) {
        if (isOption(arg)) continue;
        // `name` is overwritten before the duplicate check, so on a second file argument it holds
        // that second one.
        name = arg;
        if (result) {
            showDuplicate(ui, arg);
            return kOptionError | kFilePresent;
        }
        result = kFilePresent;
    }
    return result;
}

std::optional<std::uint32_t> parseDecimalWord(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + std::uint64_t(c - '0');
        // Checked after each digit, so the value never exceeds 0xFFFFFFFF before a multiply and
        // cannot overflow 64 bits: "4294967295" parses, "4294967296" does not.
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    return std::uint32_t(value);
}

std::optional<LinePosition> parseLinePosition(std::string_view text) {
    std::size_t comma = text.find(',');
    std::optional<std::uint32_t> line = parseDecimalWord(text.substr(0, comma));
    if (!line) return std::nullopt;
    if (comma == std::string_view::npos) return LinePosition{*line, 0};
    std::optional<std::uint32_t> column = parseDecimalWord(text.substr(comma + 1));
    if (!column) return std::nullopt;
    return LinePosition{*line, *column};
}

int parseStartOptions(const std::vector<std::string>& args, StartOptions& out, EditorUi& ui) {
    // Reset first, so options absent from this command line leave their defaults.
    out = StartOptions{};
    std::string value;
    std::uint32_t l = getOption(args, 'L', value, ui);
    // Only an error of -L ends the parse here; the value options drop to nothing when not both
    // present and valued.
    if (l & kOptionError) return kBadCommandLine;
    out.traceLog = (l & kOptionPresent) != 0;

    out.scriptPath = valueOption(args, '@', ui);
    out.hidden = (getOption(args, 'Q', value, ui) & kOptionPresent) != 0;
    std::string name;
    if (getFileArgument(args, name, ui) & kFilePresent) out.fileName = name;
    out.errorFile = valueOption(args, 'E', ui);
    out.script = valueOption(args, 'S', ui);

    // A position or a window that cannot be read would silently go elsewhere (line 0, window 0).
    if (std::optional<std::string> g = valueOption(args, 'G', ui)) {
        out.position = parseLinePosition(*g);
        if (!out.position) {
            ui.showSystemError("-G" + *g, platform::rc::InvalidParameter);
            return kBadCommandLine;
        }
    }
    if (std::optional<std::string> w = valueOption(args, 'W', ui)) {
        out.partner = parseDecimalWord(*w);
        if (!out.partner) {
            ui.showSystemError("-W" + *w, platform::rc::InvalidParameter);
            return kBadCommandLine;
        }
    }
    out.exitAfterScript = (getOption(args, 'X', value, ui) & kOptionPresent) != 0;
    // 0 means the start options were read; kBadCommandLine is the only other answer.
    return 0;
}

} // namespace quillet
