// The main window's title and its modified mark.
#include "editor/files/window_title.h"

#include "editor/core/editor.h"
#include "editor/files/file_session.h"

namespace quillet {

std::string windowTitle(const Editor& ed, bool minimized) {
    const FileState& f = ed.file(); // the error buffer, while shown, by its own name
    std::string title;
    if (ed.current == kErrorBuffer && !f.isNamed) {
        title = kErrorListTitle; // captured output has no name of its own
    } else if (minimized) {
        title = (f.isNamed ? baseNameOf(f.name) : std::string(kUntitled)) + " - " + kProgramTitle;
    } else {
        title = std::string(kProgramTitle) + " - " + (f.isNamed ? f.name : std::string(kUntitled));
    }
    if (ed.file().modificationCount != 0) title += " *";
    return title;
}

std::string refreshModifiedMark(const std::string& title, bool modified) {
    const bool marked = !title.empty() && title.back() == '*';
    if (modified && !marked) return title + " *";
    if (!modified && marked) return title.substr(0, title.size() >= 2 ? title.size() - 2 : 0);
    return title;
}

} // namespace quillet
