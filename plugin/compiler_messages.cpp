// Recognising compiler messages and reading their places.
#include "plugin/compiler_messages.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace anvbuild {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The decimal number at `at` (saturating); `at` moves past it. Nothing when no digit is there.
std::optional<std::uint32_t> numberAt(std::string_view text, std::size_t& at) {
    // When no digit is at `at`, `at` is left where it was.
    if (at >= text.size() || !isDigit(text[at])) return std::nullopt;
    std::uint64_t value = 0;
    // The value is capped at the uint32 maximum after each digit, so it stays at or below
    // 4294967295 and `value * 10 + 9` cannot overflow 64 bits; "99999999999" gives 4294967295, and
    // `at` still moves past every digit.
    for (; at < text.size() && isDigit(text[at]); ++at)
        value = std::min<std::uint64_t>(value * 10 + static_cast<unsigned>(text[at] - '0'),
                                        std::numeric_limits<std::uint32_t>::max());
    return static_cast<std::uint32_t>(value);
}

std::uint32_t columnFromOne(std::uint32_t column) {
    // Turns a column counted from 1 into one counted from 0: 5 becomes 4. A column of 0 stays 0.
    return column > 0 ? column - 1 : 0;
}

// A file name as messages give it: not empty, and without the ": " that follows a program's
// name ("ld: ", "cc1: ") in the texts tools write about themselves.
bool fileName(std::string_view name) {
    return !name.empty() && name.find(": ") == std::string_view::npos;
}

// "file:line[:column]: kind:" with the kind right after the place.
std::optional<CompilerMessage> placedMessage(std::string_view line) {
    static constexpr std::string_view kinds[] = {"error:", "warning:", "note:", "fatal error:"};
    for (std::size_t colon = line.find(':'); colon != std::string_view::npos;
         colon = line.find(':', colon + 1)) {
        // A colon at position 0 would leave an empty file name, so a later colon is tried instead.
        if (colon == 0) continue;
        std::size_t at = colon + 1;
        std::optional<std::uint32_t> number = numberAt(line, at);
        if (!number || at >= line.size() || line[at] != ':') continue;
        ++at;
        std::uint32_t column = 0;
        // The column is optional. In "a.c:12: warning:" a space follows "12:", so the column stays
        // 0.
        if (std::optional<std::uint32_t> c = numberAt(line, at)) {
            // A second number that is not followed by ':' (as in "a.c:12:5 x") rules out this
            // colon.
            if (at >= line.size() || line[at] != ':') continue;
            column = columnFromOne(*c);
            ++at;
        }
        if (at >= line.size() || line[at] != ' ') continue;
        std::string_view rest = line.substr(at + 1);
        std::string_view file = line.substr(0, colon);
        // A place-shaped prefix whose name holds ": " ends this form at once, without trying later
        // colons. The marker fallback in parseMessageLine can still keep such a line, with no
        // file.
        if (!fileName(file)) return std::nullopt;
        // The kind has to start right after "place: ". If it does not, the loop goes on to later
        // colons.
        for (std::string_view kind : kinds)
            if (rest.substr(0, kind.size()) == kind)
                return CompilerMessage{std::string(cutText(line, kMessageShown)),
                                       std::string(file), *number, column, true};
    }
    return std::nullopt;
}

// "file:(section+offset): text", as the linker names the object's source.
std::optional<CompilerMessage> linkerMessage(std::string_view line) {
    std::size_t open = line.find(":(");
    if (open == std::string_view::npos || !fileName(line.substr(0, open))) return std::nullopt;
    std::size_t close = line.find("): ", open + 2);
    // The text between ":(" and "): " must not be empty and must hold no '(', ':' or space.
    if (close == std::string_view::npos || close == open + 2 ||
        line.substr(open + 2, close - open - 2).find_first_of("(: ") != std::string_view::npos)
        return std::nullopt;
    return CompilerMessage{std::string(cutText(line, kMessageShown)),
                           std::string(line.substr(0, open)), 0, 0, false};
}

} // namespace

std::string_view cutText(std::string_view text, std::size_t limit) {
    // Text within the limit comes back unchanged.
    if (text.size() <= limit) return text;
    std::size_t end = limit;
    // Back to the start of a character: continuation bytes are 10xxxxxx.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

std::optional<CompilerMessage> parseMessageLine(std::string_view line) {
    // Drops the '\r' of CRLF output so that it reaches neither the text nor the matching.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The forms are tried in this order: placed, then linker, then the markers.
    if (std::optional<CompilerMessage> placed = placedMessage(line)) return placed;
    if (std::optional<CompilerMessage> linked = linkerMessage(line)) return linked;
    static constexpr std::string_view markers[] = {": informa", ": warning", ": error",
                                                   ": severe", ": fatal"};
    // The markers may appear anywhere in the line.
    if (std::none_of(std::begin(markers), std::end(markers),
                     [line](std::string_view m) { return line.find(m) != std::string_view::npos; }))
        return std::nullopt;
    CompilerMessage message;
    message.text = std::string(cutText(line, kMessageShown));
    std::size_t paren = line.find('(');
    if (paren == std::string_view::npos || !fileName(line.substr(0, paren))) return message;
    message.file = std::string(line.substr(0, paren));
    std::size_t at = paren + 1;
    message.line = numberAt(line, at).value_or(0);
    std::size_t colon = line.find(':', at);
    if (colon != std::string_view::npos) {
        at = colon + 1;
        message.column = columnFromOne(numberAt(line, at).value_or(0));
    }
    return message;
}

std::size_t keptSize(const CompilerMessage& message) {
    return sizeof message + message.text.size() + message.file.size();
}

MessageScan scanMessages(KedgeShareDescriptor& output, std::size_t bound,
                         const std::function<bool()>& stop) {
    MessageScan scan;
    // With no text the scan is empty and the offset is left untouched.
    if (!output.text) return scan;
    constexpr unsigned kLinesBetweenAsks = 4096;
    std::string_view text(output.text, output.length);
    std::size_t kept = 0;
    unsigned lines = 0;
    while (output.scanOffset < text.size()) {
        if (stop && ++lines % kLinesBetweenAsks == 0 && stop()) {
            scan.stopped = true;
            break;
        }
        std::size_t start = output.scanOffset;
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        output.scanOffset = static_cast<std::uint32_t>(end == text.size() ? end : end + 1);
        std::optional<CompilerMessage> m = parseMessageLine(text.substr(start, end - start));
        if (!m) continue;
        kept += keptSize(*m);
        // The message that would cross the bound is dropped. The messages before it are kept.
        if (kept > bound) {
            scan.full = true;
            break;
        }
        scan.messages.push_back(std::move(*m));
    }
    // The offset goes back to 0 whether the scan finished, stopped or filled up.
    output.scanOffset = 0;
    return scan;
}

std::vector<std::string> messageFiles(const std::vector<CompilerMessage>& messages) {
    std::vector<std::string> files;
    for (const CompilerMessage& m : messages)
        if (!m.file.empty()) files.push_back(m.file);
    // Sorting before `unique` puts equal names next to each other, so each file appears once.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

std::vector<std::size_t> messagesByFile(const std::vector<CompilerMessage>& messages) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < messages.size(); ++i)
        if (!messages[i].file.empty()) order.push_back(i);
    // A stable sort keeps each file's messages in output order.
    std::stable_sort(order.begin(), order.end(), [&messages](std::size_t a, std::size_t b) {
        return messages[a].file < messages[b].file;
    });
    return order;
}

} // namespace anvbuild
