// The file layer's state: start-up values and the path pieces the layer works with.
#include "editor/files/file_session.h"

#include "editor/files/file_events.h"
#include "platform/paths.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace quillet {

// The flag covers a single name: it is cleared even when the name is empty or no listener is set,
// so a skip never carries over to a later name.
void rememberPreviousName(FileSession& session, const std::string& previous) {
    if (!session.skipHistory && !previous.empty() && session.events)
        session.events->recentFile(previous);
    session.skipHistory = false;
}

FileSession makeFileSession() {
    FileSession session;
    session.workingDirectory = currentDirectory();
    return session;
}

std::string resolveName(const FileSession& session, const std::string& name) {
    return platform::resolvePath(session.workingDirectory, name);
}

// Starts with 4096 bytes and doubles the buffer on each ERANGE; any other failure answers "/". The
// c_str() copy stops at the NUL that getcwd writes.
std::string currentDirectory() {
    std::string buffer(4096, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size())) return std::string(buffer.c_str());
        if (errno != ERANGE) return "/";
        buffer.resize(buffer.size() * 2);
    }
}

// Without a slash the whole path comes back; "a/b/" gives an empty name.
std::string baseNameOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An empty value counts the same as an unset one.
std::optional<std::string> administeredTemplatePath() {
    const char* value = std::getenv("QLTE_INIPATH");
    if (!value || !*value) return std::nullopt;
    return value;
}

std::string defaultTemplatePath(const std::string& scriptDirectory) {
    if (std::optional<std::string> administered = administeredTemplatePath()) return *administered;
    return platform::joinPath(scriptDirectory, "quillet.eas");
}

// personalTemplate is true exactly when the path came from the script directory rather than the
// variable.
void placeTemplate(FileSession& session, const std::string& scriptDirectory) {
    session.templatePath = defaultTemplatePath(scriptDirectory);
    session.personalTemplate = !administeredTemplatePath();
}

} // namespace quillet
