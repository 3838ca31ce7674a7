// The file layer's test fixture.
#include "file_fixture.h"

#include "editor/core/scroll_state.h"
#include "editor/files/editor_eas.h"
#include "platform/ea.h"
#include "platform/files.h"

#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace files_testing {

using namespace quillet;

// Records each dialog as "open <initial> <type>" so tests can compare them. It then hands out the
// next queued answer, and an empty queue acts as a cancelled dialog.
std::optional<std::string> ScriptedDialogs::askOpenName(const std::string& initial,
                                                        const std::string& fileType) {
    shown.push_back("open " + initial + " " + fileType);
    if (openAnswers.empty()) return std::nullopt;
    auto answer = openAnswers.front();
    openAnswers.pop_front();
    return answer;
}

// Like the open dialog, it records the shown name and returns the next queued answer, or nullopt
// once the queue is empty.
std::optional<std::string> ScriptedDialogs::askSaveAsName(const std::string& initial) {
    shown.push_back("saveas " + initial);
    if (saveAsAnswers.empty()) return std::nullopt;
    auto answer = saveAsAnswers.front();
    saveAsAnswers.pop_front();
    return answer;
}

// The child opens the file for update and keeps it open until released. One pipe reports whether
// the open worked ('y' or 'n'); the other blocks the child until the destructor writes to it.
OtherHolder::OtherHolder(const std::string& path) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        // Files this process holds must not stay held through the child's copies of them.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != ready[1] && fd != release[0]) ::close(fd);
        // A return of 0 from open means the child now holds the file.
        platform::File f;
        char byte = f.open(path, platform::openForUpdate()) == 0 ? 'y' : 'n';
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(release[0], &byte, 1);
        ::_exit(0);
    }
    char byte = 0;
    // holds_ is true only when a byte arrived and it was 'y'. A failed open or a read returning no
    // byte leaves it false.
    holds_ = ::read(ready[0], &byte, 1) == 1 && byte == 'y';
    ::close(ready[0]);
    ::close(ready[1]);
    ::close(release[0]);
    // Only the write end of the release pipe is kept; the destructor uses it to let the child go.
    release_ = release[1];
}

// Writing the byte lets the child exit and drop the file. waitpid then reaps it, so the file is no
// longer held once the holder is destroyed.
OtherHolder::~OtherHolder() {
    if (release_ >= 0) {
        (void)!::write(release_, "x", 1);
        ::close(release_);
    }
    if (pid_ > 0) {
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

// Points the session at the temporary folder and at the fixture's scripted dialogs and event log,
// attaches the undo recorder, and starts from the default settings.
FileTest::FileTest() {
    session.workingDirectory = dir.path();
    session.dialogs = &dialogs;
    session.events = &events;
    ed.undo = &undo;
    ed.settings = setting::kDefaults;
}

// Returns the buffer's raw bytes up to its length, including the trailing \x1A.
std::string FileTest::buffer(int index) const {
    const TextBuffer& b = ed.buffers[index];
    return std::string(b.text, b.length);
}

// The file state and jump marks are saved around te.load and restored, so only the text changes.
// The modification count is then set to 1 so that the buffer counts as modified.
void FileTest::type(std::string_view lineForm) {
    FileState saved = ed.files[kEditBuffer];
    JumpMarks marks = ed.jumpMarks;
    te.load(lineForm);
    ed.files[kEditBuffer] = saved;
    ed.files[kEditBuffer].modificationCount = 1;
    ed.jumpMarks = marks;
}

void FileTest::setting(std::uint32_t bit, bool on) {
    ed.settings = on ? ed.settings | bit : ed.settings & ~bit;
}

// The editor's type entry always comes first, followed by the extras in order. The list is written
// to quillet.eas, which becomes the session's template path.
std::string FileTest::writeTemplate(const std::vector<platform::EaEntry>& extras) {
    std::vector<platform::EaEntry> entries{
        {0, std::string(kTypeEa), typedValue(platform::eat::Ascii, kEditorFileType)}};
    entries.insert(entries.end(), extras.begin(), extras.end());
    std::string list;
    EXPECT_EQ(platform::buildFeaList(entries, list), 0u);
    session.templatePath = write("quillet.eas", list);
    return session.templatePath;
}

bool FileTest::easHere() const {
    return platform::userEasSupported(dir.path());
}

// Writes the type word, then the data length word, both low byte first, then the data. For
// example, ASCII "me" becomes the type word, "\x02\x00", then "me".
std::string typedValue(std::uint16_t type, std::string_view data) {
    std::string v;
    v.push_back(char(type & 0xFF));
    v.push_back(char(type >> 8));
    v.push_back(char(data.size() & 0xFF));
    v.push_back(char(data.size() >> 8));
    v.append(data);
    return v;
}

std::optional<std::string> attribute(const std::string& path, const std::string& name) {
    std::string value;
    bool found = false;
    // A failed read and an absent attribute both give nullopt, so a test can assert that an
    // attribute is missing.
    if (platform::readEa(path, name, value, &found) != 0 || !found) return std::nullopt;
    return value;
}

void setAttribute(const std::string& path, const std::string& name, std::string_view value) {
    // Writes directly with setxattr under the "user." prefix rather than going through the
    // platform layer, and asserts success.
    std::string raw = "user." + name;
    ASSERT_EQ(::setxattr(path.c_str(), raw.c_str(), value.data(), value.size(), 0), 0);
}

void markAsEditors(const std::string& path) {
    // Gives the file the same type entry that writeTemplate puts first, so the editor takes the
    // file as its own.
    setAttribute(path, std::string(kTypeEa), typedValue(platform::eat::Ascii, kEditorFileType));
}

} // namespace files_testing
