// The list window "List of Errors" as the plug-in's logic sees it. The window itself lives in
// the window module (libanvbuild-window.so, Qt), which the plug-in loads only when the host has
// windows, so a run without windows loads no window library.
#pragma once

#include <string>
#include <vector>

namespace anvbuild {

// Control ids of dialog 100.
inline constexpr int kListDialog = 100;
inline constexpr int kFileList = 101;
inline constexpr int kMessageList = 102;
inline constexpr int kEditButton = 103;
inline constexpr int kCompilerText = 104;
inline constexpr int kDoneButton = 1;

// What the window shows. Called on the plug-in's thread; the window carries each call out on the
// GUI thread in order and never waits for it.
class ListView {
public:
    virtual ~ListView() = default;
    virtual void setFiles(const std::vector<std::string>& files) = 0;
    virtual void setMessages(const std::vector<std::string>& lines) = 0;
    // Shows `index` (-1: none) selected without taking it as the user's choice.
    virtual void selectFile(int index) = 0;
    virtual void setEditEnabled(bool enabled) = 0;
    virtual void setCompiler(const std::string& name) = 0;
    // Shows the window, raised, with the focus.
    virtual void showWindow() = 0;
    virtual void hideWindow() = 0;
    // Disabled, with the wait pointer.
    virtual void setWaiting(bool waiting) = 0;
    // Gives the focus to the main window of program `process` (the linked editor, after a load
    // or a go-to), unless the user is moving through the lists with the keys.
    virtual void focusProgram(unsigned long process) = 0;
    // A message box owned by the desktop; `warning` gives the exclamation icon, else the
    // critical one.
    virtual void showBox(const std::string& caption, const std::string& text, bool warning) = 0;
};

// What the user does in the window. Called on the GUI thread; the plug-in queues it for its own
// thread.
class ListActions {
public:
    virtual ~ListActions() = default;
    virtual void fileChosen(int index) = 0;
    virtual void messageChosen(int index) = 0;
    virtual void editChosen() = 0;
    virtual void doneChosen() = 0;
};

// The window module's two exports. The first makes the window (hidden, at the top right of the
// screen) on the GUI thread and returns at once. The second, called once on the GUI thread when
// nothing calls the view any more, ends the window with what was queued for it and deletes the
// view; after it nothing of the module is in use, and the module may be closed.
using CreateListView = ListView* (*)(ListActions* actions);
inline constexpr char kCreateListViewName[] = "anvbuildCreateListView";
using DestroyListView = void (*)(ListView* view);
inline constexpr char kDestroyListViewName[] = "anvbuildDestroyListView";
inline constexpr char kWindowModuleName[] = "libanvbuild-window.so";

} // namespace anvbuild
