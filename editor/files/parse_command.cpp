// The parse command's file: the private temporary copy and the command line with the quoted name.
#include "editor/files/parse_command.h"

#include "editor/core/editor.h"
#include "editor/files/file_session.h"
#include "editor/files/save_file.h"
#include "platform/exit_list.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/private_file.h"

#include <cstdio>

#include <unistd.h>

namespace quillet {

// Example: pid 0x1a2b and "/src/main.c" give "QLET1a2b.c" joined to the folder. "Makefile" gives
// no extension. The search for the dot covers only the base name, so a dot in a folder name is
// never taken.
std::string temporaryCopyName(const std::string& folder, const std::string& editedPath,
                              unsigned processId) {
    const std::string name = baseNameOf(editedPath);
    const std::size_t dot = name.rfind('.');
    char id[16];
    // %.4x pads to at least four hex digits, and a longer pid keeps all its digits. "QLET", eight
    // digits and the NUL fit in 16 bytes.
    std::snprintf(id, sizeof id, "QLET%.4x", processId);
    return platform::joinPath(folder, id) + (dot == std::string::npos ? "" : name.substr(dot));
}

platform::ReturnCode writeTemporaryCopy(Editor& ed, FileSession& session) {
    EditorLock::Guard guard(ed.lock);
    const std::string path = temporaryCopyName(session.workingDirectory, ed.files[kEditBuffer].name,
                                               static_cast<unsigned>(::getpid()));
    TemporaryCopy& copy = session.temporaryCopy;
    // When the name has changed, for example after the edit file's extension changed, the old copy
    // and its exit routine are dropped before the new file is made.
    if (!copy.path.empty() && copy.path != path) deleteTemporaryCopy(session);

    int fd = -1;
    platform::ReturnCode code = platform::createPrivateFile(path, fd);
    if (code != platform::rc::NoError) return code;
    copy.path = path;
    // A single exit routine is registered, holding this path. deleteTemporaryCopy resets
    // exitRoutine to 0, so the next copy registers again.
    if (copy.exitRoutine == 0)
        copy.exitRoutine = platform::addExitRoutine([path] { platform::removePrivateFile(path); });
    platform::File out;
    out.adopt(fd, path, platform::Access::Write);
    // Any non-zero write code stops writeBufferText and is returned. The result of close is not
    // looked at.
    code = writeBufferText(ed, kEditBuffer,
                           [&out](const char* p, std::size_t n) { return out.write(p, n); });
    out.close();
    return code;
}

void deleteTemporaryCopy(FileSession& session) {
    TemporaryCopy& copy = session.temporaryCopy;
    if (!copy.path.empty()) platform::removePrivateFile(copy.path);
    if (copy.exitRoutine != 0) platform::removeExitRoutine(copy.exitRoutine);
    copy = TemporaryCopy{};
}

int buildParseCommand(Editor& ed, FileSession& session, const std::string& command,
                      std::string& out) {
    EditorLock::Guard guard(ed.lock);
    out.clear();
    const FileState& f = ed.files[kEditBuffer];
    if (command.empty() || !f.isNamed) return 0;
    std::string file = f.name;
    if (ed.setting(setting::kParseTemporaryCopy) && ed.setting(setting::kShareLocking)) {
        platform::ReturnCode code = writeTemporaryCopy(ed, session);
        if (code != platform::rc::NoError) {
            // The name shown is rebuilt the same way as in writeTemporaryCopy.
            ed.window().showSystemError(temporaryCopyName(session.workingDirectory, f.name,
                                                          static_cast<unsigned>(::getpid())),
                                        code);
            return 0;
        }
        file = session.temporaryCopy.path;
    }
    // Every placeholder is replaced: a leftover one would reach the shell as "$$(file)".
    const std::string quoted = platform::shellQuote(file);
    const std::string placeholder = kFilePlaceholder;
    std::size_t from = 0;
    // Example: "cc $$(file) -o x" appends "cc ", then the quoted name. The search resumes at
    // 3+8=11, finds nothing more, and appends " -o x". The search runs over `command` only, so a
    // quoted name that contains the placeholder is never replaced.
    for (std::size_t at = command.find(placeholder); at != std::string::npos;
         at = command.find(placeholder, from)) {
        out.append(command, from, at - from);
        out += quoted;
        from = at + placeholder.size();
    }
    out.append(command, from);
    return 1;
}

} // namespace quillet
