// The logic of the list window "List of Errors": the files that have messages, the messages of
// the chosen file, and the edit link that moves a linked editor to a chosen message. Everything
// runs on the plug-in's thread; the window only shows what this decides.
#pragma once

#include "plugin/compiler_messages.h"
#include "plugin/kedge_interface.h"
#include "plugin/list_view.h"

#include "platform/return_codes.h"
#include "platform/window_link.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace anvbuild {

// The menu item the plug-in adds to the host's File menu.
inline constexpr int kHostFileMenu = 2000;
inline constexpr int kErrorListItem = 2700;
// The size of the buffer the host writes a project path into.
inline constexpr std::uint32_t kPathBuffer = 4096;
// How often the list asks whether the host has become idle.
inline constexpr int kIdlePollMs = 100;

// What the list needs of the world around it.
class ListHost {
public:
    virtual ~ListHost() = default;
    // A request to the host's request window.
    virtual std::intptr_t sendHost(std::uint32_t message, std::uintptr_t mp1,
                                   std::uintptr_t mp2) = 0;
    // The edit link: messages to the editor's window on the window bus.
    virtual void postEditor(platform::WindowHandle editor, const platform::WindowMessage& m) = 0;
    virtual void sendEditor(platform::WindowHandle editor, const platform::WindowMessage& m) = 0;
    // Starts the editor as an independent program; 0 or the code it failed with.
    virtual platform::ReturnCode startEditor(const std::vector<std::string>& argv) = 0;
    // The exchange block: a name, or a position, for the editor to read; its id.
    virtual std::uint32_t exchangeName(const std::string& name) = 0;
    virtual std::uint32_t exchangePosition(std::uint32_t line, std::uint32_t column) = 0;
    // Runs `task` once on the plug-in's thread after `ms` milliseconds.
    virtual void after(int ms, std::function<void()> task) = 0;
    // The list window's handle on the window bus (0 when it does not listen).
    virtual platform::WindowHandle listHandle() = 0;
    // Tells the user that no editor can link to the list (its window does not listen).
    virtual void showLinkUnavailable() = 0;
    virtual std::string editorPath() = 0;
    virtual std::string compilerName() = 0;
    // An error box: the caption, and the code's text after `subject` (the name of what failed)
    // when there is one.
    virtual void showError(const std::string& caption, platform::ReturnCode code,
                           const std::string& subject) = 0;
    // The folder the build's commands ran in: message file names are taken against it.
    virtual std::string runFolder() = 0;
    // A line for the host's Status window.
    virtual void statusLine(const std::string& text) = 0;
};

class ErrorList {
public:
    explicit ErrorList(ListHost& host) : host_(host) {}

    // The window that shows the list; it is given the whole state at once.
    void attachView(ListView* view);

    // A build's messages (ReportDLLErrors). The window opens when a message names a file, and
    // the "Error List" item is enabled while it does, whether the build failed or not (a run
    // can end 0 with errors in its output).
    void report(std::vector<CompilerMessage> messages);
    // Menu item 2700: the host collects the project's files, the window opens.
    void openList();
    void chooseFile(int index);
    void chooseMessage(int index);
    void edit();
    void done();
    // A message from the editor (WM_USER+20 on the bus); returns the answer.
    std::uint32_t editorMessage(const platform::WindowMessage& message);
    // The plug-in stops: a linked editor is asked to close and no wait goes on.
    void stop();

    // Read from other threads.
    bool errorsPresent() const { return errorsPresent_.load(); }
    bool editorLinked() const { return editor_.load() != 0; }

    // For tests.
    const std::vector<std::string>& files() const { return files_; }
    std::vector<std::string> shownMessages() const;
    const std::string& chosenPath() const { return chosenPath_; }
    bool waiting() const { return waiting_; }

private:
    void pollHost();
    void hostIdle();
    void load(const std::string& path);
    void goTo(const CompilerMessage& message);
    // The chosen file can be edited: the host, or the folder the build ran in, has it.
    bool editable() const { return fileChosen_ && !chosenPath_.empty(); }
    // The message's column as the editor counts it: bytes on the line in the file.
    std::uint32_t editorColumn(const CompilerMessage& message) const;
    void focusEditor();
    void fillMessages();
    void acknowledge();
    ListView* view();

    ListHost& host_;
    ListView* view_ = nullptr;
    std::vector<CompilerMessage> messages_;
    std::vector<std::string> files_;
    std::vector<std::size_t> shown_; // the chosen file's messages, as indices into messages_
    int chosenIndex_ = -1;
    // The chosen file's path once the host was asked: the project's, else the name taken against
    // the folder the build ran in when a file is there; empty when neither has it.
    std::string chosenPath_;
    int shownIndex_ = -1;    // the file shown in the editor
    int selectedMessage_ = -1;
    bool fileChosen_ = false;
    bool reselecting_ = false;
    bool waiting_ = false; // for the host to become idle
    bool stopped_ = false;
    unsigned waitRound_ = 0; // tells a stale poll from the current one
    // A load request is with the editor until it answers 128 or 129: what comes meanwhile
    // waits, so the exchange block is not overwritten before the editor has read it and no
    // go-to lands in the file that is being replaced.
    bool loadInFlight_ = false;
    std::optional<std::string> pendingLoad_;
    std::optional<CompilerMessage> pendingGoTo_;
    std::atomic<bool> errorsPresent_{false};
    std::atomic<platform::WindowHandle> editor_{0};
};

} // namespace anvbuild
