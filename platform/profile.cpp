// Profiles in a text file: [application] sections of "key = value" lines, replaced atomically.
#include "profile.h"

#include "paths.h"
#include "safe_write.h"
#include "scoped_fd.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Every written profile starts with these lines; each begins with "#", so parse skips them as
// comments.
constexpr std::string_view kHeader =
    "# Westholm profile: [application] sections of \"key = value\" lines.\n"
    "# \"text\" is a string (kept with a closing NUL); hex: gives the bytes in hexadecimal.\n";

const char kHexDigits[] = "0123456789abcdef";

// The control bytes are those below 0x20 plus DEL. escape writes each one as \xHH, so none reaches
// the file raw.
bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// Whether `text` is well-formed UTF-8 (so it can be written as it is and stay readable).
bool isUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The sequence length comes from the lead byte. For example, 0xC3 >> 5 is 6, so the
        // sequence is two bytes long. A continuation byte, or a byte of 0xF8 or above, as a lead
        // gives length 0, and the text then counts as not UTF-8.
        std::size_t length = c < 0x80           ? 1
                             : (c >> 5) == 0x6  ? 2
                             : (c >> 4) == 0xE  ? 3
                             : (c >> 3) == 0x1E ? 4
                                                : 0;
        // A sequence cut short by the end of the text also fails the check.
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

// Writes lower-case digits, high nibble first: 0x7F gives "7f".
void appendHexByte(std::string& out, unsigned char c) {
    out.push_back(kHexDigits[c >> 4]);
    out.push_back(kHexDigits[c & 0xF]);
}

// Backslash escapes for the bytes that would change how a line reads: the backslash, control
// bytes, `special` anywhere, and blanks at either end (lines are trimmed when read).
std::string escape(std::string_view text, std::string_view special, bool escapeEdges) {
    std::string out;
    // This is decided for the whole text. One byte that breaks UTF-8 makes every byte of 0x80 or
    // above escaped, so such a name still reads back byte for byte through unescape.
    const bool utf8 = isUtf8(text);
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Example: " a " with escapeEdges gives "\x20a\x20", which survives the trim applied when
        // the line is read.
        bool edge = escapeEdges && (i == 0 || i + 1 == text.size()) && (c == ' ' || c == '\t');
        if (c == '\\') {
            out += "\\\\";
        } else if (isControl(c) || edge || special.find(static_cast<char>(c)) != special.npos ||
                   (c >= 0x80 && !utf8)) {
            out += "\\x";
            appendHexByte(out, c);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out.push_back(text[i]);
            continue;
        }
        if (i + 1 >= text.size()) return std::nullopt;
        char next = text[++i];
        if (next == 'x') {
            int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
            int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
            if (high < 0 || low < 0) return std::nullopt;
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else if (next == '\\' || next == '"') {
            out.push_back(next);
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// Strips blanks and carriage returns at both ends, so a line ending in CR LF reads the same as one
// ending in LF.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Only a value with exactly one NUL, at its end, and UTF-8 before it is written as quoted text:
// "ab\0" gives "ab" in quotes. Everything else is written as hex, the empty value included (just
// "hex:"), so parseValue returns the same bytes.
std::string formatValue(std::string_view value) {
    // A string as strings are written (text and one closing NUL) reads best as text.
    if (!value.empty() && value.back() == '\0' && value.find('\0') == value.size() - 1 &&
        isUtf8(value.substr(0, value.size() - 1)))
        return '"' + escape(value.substr(0, value.size() - 1), "\"", false) + '"';
    std::string out = "hex:";
    for (char c : value)
        appendHexByte(out, static_cast<unsigned char>(c));
    return out;
}

// Handles three forms. Quoted text gets its closing NUL back. "hex:" followed by digit pairs, with
// blanks allowed between them, gives raw bytes; an odd digit count is rejected. Anything else is
// an unquoted string and also gets a NUL. An opening quote without a closing one is rejected, a
// lone quote included.
std::optional<std::string> parseValue(std::string_view text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        std::optional<std::string> inner = unescape(text.substr(1, text.size() - 2));
        if (inner) inner->push_back('\0');
        return inner;
    }
    if (text.substr(0, 4) == "hex:") {
        std::string bytes;
        int high = -1;
        for (char c : text.substr(4)) {
            if (c == ' ' || c == '\t') continue;
            int v = hexValue(c);
            if (v < 0) return std::nullopt;
            if (high < 0) {
                high = v;
            } else {
                bytes.push_back(static_cast<char>(high * 16 + v));
                high = -1;
            }
        }
        if (high >= 0) return std::nullopt;
        return bytes;
    }
    if (!text.empty() && text.front() == '"') return std::nullopt; // a string cut short
    // A value written by hand without quotes is a string.
    std::optional<std::string> plain = unescape(text);
    if (plain) plain->push_back('\0');
    return plain;
}

// The returned pointer points into `contents` and is valid only until applications are added to or
// removed from it.
Profile::Application* findApplication(Profile::Contents& contents, std::string_view name) {
    for (Profile::Application& app : contents)
        if (app.name == name) return &app;
    return nullptr;
}

// A later value for an existing key replaces it in place, so keys keep the order they were first
// written in. A missing application is appended at the end.
void setKey(Profile::Contents& contents, std::string_view app, std::string_view key,
            std::string value) {
    Profile::Application* a = findApplication(contents, app);
    if (!a) a = &contents.emplace_back(Profile::Application{std::string(app), {}});
    for (Profile::Key& k : a->keys)
        if (k.name == key) {
            k.value = std::move(value);
            return;
        }
    a->keys.push_back({std::string(key), std::move(value)});
}

// Reads to end of file, retrying after EINTR; `text` is complete only when NoError is returned.
ReturnCode readWhole(int fd, std::string& text) {
    text.clear();
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return rc::NoError;
        if (n < 0) {
            if (errno == EINTR) continue;
            return fromErrno(errno);
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace

Profile::Profile(std::string path) : path_(std::move(path)) {}

std::string Profile::userProfilePath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    // Only an absolute XDG_CONFIG_HOME is used; a relative or empty one falls back to HOME. An
    // unset or empty HOME gives a path starting at "/.config".
    if (config && config[0] == '/') {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home && *home ? home : "") + "/.config";
    }
    return folder + "/westholm/user.ini";
}

std::string Profile::format(const Contents& contents) {
    std::string out(kHeader);
    for (const Application& app : contents) {
        // Applications without keys are not written, which is how removeKey drops an application
        // whose last key has gone.
        if (app.keys.empty()) continue;
        out += '[' + escape(app.name, "", true) + "]\n";
        for (const Key& key : app.keys) {
            // Escaping "=" ensures the first "=" on a line always ends the key name when it is
            // parsed.
            std::string name = escape(key.name, "=", true);
            // A key must not read as a comment or a section.
            if (!name.empty() && (name[0] == '#' || name[0] == ';' || name[0] == '[')) {
                // Example: the key "#x" is written as "\x23x", which parse reads back as "#x".
                std::string first = "\\x";
                appendHexByte(first, static_cast<unsigned char>(name[0]));
                name = first + name.substr(1);
            }
            out += name + " = " + formatValue(key.value) + '\n';
        }
    }
    return out;
}

Profile::Contents Profile::parse(std::string_view text) {
    Contents contents;
    std::optional<std::string> section;
    // Reads one line per pass; a last line with no newline is read too.
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        text.remove_prefix(end == text.npos ? text.size() : end + 1);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        // Raw control bytes are never written: such a line is damage.
        if (std::any_of(line.begin(), line.end(), [](char c) {
                return c != '\t' && isControl(static_cast<unsigned char>(c));
            }))
            continue;
        // A header with no closing bracket, or one that fails to unescape, leaves no current
        // section. The key lines after it are then skipped up to the next good header.
        if (line[0] == '[') {
            section.reset();
            if (line.size() >= 2 && line.back() == ']')
                section = unescape(line.substr(1, line.size() - 2));
            continue;
        }
        std::size_t equals = line.find('=');
        if (!section || equals == line.npos) continue;
        std::optional<std::string> key = unescape(trim(line.substr(0, equals)));
        std::optional<std::string> value = parseValue(trim(line.substr(equals + 1)));
        // Through setKey, repeated sections merge and a repeated key keeps its later value.
        if (key && value) setKey(contents, *section, *key, std::move(*value));
    }
    return contents;
}

void Profile::refresh() {
    struct stat st;
    if (::stat(path_.c_str(), &st) != 0) {
        contents_.clear();
        loaded_.reset();
        return;
    }
    // The file's identity is its device, inode, size and modification time in nanoseconds. Each
    // write renames a new file over the profile, giving a new inode, so a replacement is noticed
    // even within one time tick.
    FileId id{st.st_dev, st.st_ino, st.st_size,
              static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
    // The file is unchanged, so the cached contents stay.
    if (loaded_ && *loaded_ == id) return;
    ScopedFd file{::open(path_.c_str(), O_RDONLY | O_CLOEXEC)};
    std::string text;
    if (file.fd < 0 || readWhole(file.fd, text) != rc::NoError) {
        // Unreadable now: nothing is known, and the next query tries again.
        contents_.clear();
        loaded_.reset();
        return;
    }
    contents_ = parse(text);
    loaded_ = id;
}

// The caller must hold mutex_. The pointer is valid only until the next refresh.
const Profile::Key* Profile::find(std::string_view app, std::string_view key) {
    refresh();
    if (Application* a = findApplication(contents_, app))
        for (const Key& k : a->keys)
            if (k.name == key) return &k;
    return nullptr;
}

std::optional<std::string> Profile::queryData(std::string_view app, std::string_view key) {
    std::lock_guard lock(mutex_);
    const Key* k = find(app, key);
    return k ? std::optional<std::string>(k->value) : std::nullopt;
}

std::optional<std::size_t> Profile::querySize(std::string_view app, std::string_view key) {
    std::lock_guard lock(mutex_);
    const Key* k = find(app, key);
    return k ? std::optional<std::size_t>(k->value.size()) : std::nullopt;
}

bool Profile::queryExact(std::string_view app, std::string_view key, void* data, std::size_t size) {
    std::lock_guard lock(mutex_);
    const Key* k = find(app, key);
    if (!k || k->value.size() != size) return false;
    // The sizes matched, so exactly `size` bytes are copied into `data`.
    std::copy(k->value.begin(), k->value.end(), static_cast<char*>(data));
    return true;
}

std::string Profile::queryString(std::string_view app, std::string_view key,
                                 std::string_view fallback) {
    std::lock_guard lock(mutex_);
    const Key* k = find(app, key);
    if (!k) return std::string(fallback);
    // When the value holds no NUL, find returns npos and the whole value is returned.
    return k->value.substr(0, k->value.find('\0'));
}

long Profile::queryInt(std::string_view app, std::string_view key, long fallback) {
    std::string text;
    {
        std::lock_guard lock(mutex_);
        const Key* k = find(app, key);
        if (!k) return fallback;
        text = k->value.substr(0, k->value.find('\0'));
    }
    // Parses a copy after the lock is released: leading blanks, an optional sign, then digits up
    // to the first non-digit. Example: "  -12ab" gives -12, and "x" gives 0.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

std::vector<std::string> Profile::applications() {
    std::lock_guard lock(mutex_);
    refresh();
    std::vector<std::string> names;
    for (const Application& app : contents_)
        if (!app.keys.empty()) names.push_back(app.name);
    return names;
}

std::vector<std::string> Profile::keys(std::string_view app) {
    std::lock_guard lock(mutex_);
    refresh();
    std::vector<std::string> names;
    if (Application* a = findApplication(contents_, app))
        for (const Key& k : a->keys)
            names.push_back(k.name);
    return names;
}

ReturnCode Profile::create() {
    struct stat st;
    // An existing file is never rewritten. Otherwise, a change with no edit writes a file holding
    // only the header.
    if (::stat(path_.c_str(), &st) == 0) return rc::NoError;
    return change([](Contents&) {});
}

ReturnCode Profile::writeData(std::string_view app, std::string_view key, std::string_view data) {
    return change([&](Contents& c) { setKey(c, app, key, std::string(data)); });
}

ReturnCode Profile::writeString(std::string_view app, std::string_view key, std::string_view text) {
    std::string value(text);
    // The trailing NUL makes formatValue write this value as quoted text.
    value.push_back('\0');
    return writeData(app, key, value);
}

ReturnCode Profile::removeKey(std::string_view app, std::string_view key) {
    return change([&](Contents& c) {
        if (Application* a = findApplication(c, app))
            std::erase_if(a->keys, [&](const Key& k) { return k.name == key; });
    });
}

ReturnCode Profile::removeApplication(std::string_view app) {
    return change([&](Contents& c) {
        std::erase_if(c, [&](const Application& a) { return a.name == app; });
    });
}

ReturnCode Profile::change(const std::function<void(Contents&)>& edit) {
    namespace fs = std::filesystem;
    std::lock_guard lock(mutex_);
    // A profile reached through a symbolic link is replaced where it really is, even when the
    // file the link names does not exist yet.
    std::string target;
    if (ReturnCode code = resolveLinks(path_, target); code != rc::NoError) return code;
    fs::path folder = fs::path(target).parent_path();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fromErrno(ec.value());

    // Another program writing the same profile waits here, so neither loses the other's change
    // (closing the descriptor drops the lock).
    ScopedFd folderLock{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folderLock.fd < 0) return fromErrno(errno);
    // Blocks until the lock is granted, retrying after EINTR. The lock is released when folderLock
    // goes out of scope on return, after the replacement.
    while (::flock(folderLock.fd, LOCK_EX) != 0)
        if (errno != EINTR) return fromErrno(errno);

    Contents contents;
    {
        ScopedFd current{::open(target.c_str(), O_RDONLY | O_CLOEXEC)};
        if (current.fd >= 0) {
            std::string text;
            // A profile that cannot be read now is not replaced by one that lacks its values.
            if (ReturnCode code = readWhole(current.fd, text); code != rc::NoError) return code;
            contents = parse(text);
        } else if (errno != ENOENT) {
            return fromErrno(errno);
        }
    }
    // The edit works on the contents just read under the lock, not on contents_, so changes other
    // programs made since the last query are kept.
    edit(contents);
    // A new profile is the user's alone; an existing one keeps its permissions.
    ReplaceOptions options;
    options.createPermissions = 0600;
    if (ReturnCode code = replaceFile(target, format(contents), options); code != rc::NoError)
        return code;
    // contents_ already matches the new file. Resetting loaded_ makes the next refresh stat the
    // file and read it again.
    contents_ = std::move(contents);
    loaded_.reset(); // read again at the next query, to learn the new file's identity
    return rc::NoError;
}

} // namespace platform
