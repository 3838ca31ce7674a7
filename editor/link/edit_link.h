// The editor's side of the edit link: the client window's socket on the window bus, the
// commands and queries a controlling window of another program sends it, linking at start-up
// (option W) and the notifications the partner gets.
//
// The link works on the engine itself (queryClose, loading, the coded file operations, the
// buffer's figures) and asks the main window, through EditLinkWindow, for what only the window
// does. Everything runs on the window's thread: the window watches fd() and calls dispatch().
#pragma once

#include "platform/return_codes.h"
#include "platform/window_link.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillet {

struct Editor;
struct FileSession;
class SettingsStore;

// What the link asks of the main window.
class EditLinkWindow {
public:
    virtual ~EditLinkWindow() = default;
    // WM_USER+3 to the client window without a finished run: repaint.
    virtual void requestRepaint() = 0;
    // Goto Line's operation on the edit buffer; its result (0, 17, 18 or 65) is the answer.
    virtual std::uint32_t gotoLineColumn(std::uint32_t line, std::uint32_t column) = 0;
    // Loads the script file `path` and starts a run: 0 when it runs, else the load's code, or
    // edit_link::kScriptsUnavailable while this editor has no script engine.
    virtual std::uint32_t runScript(const std::string& path) = 0;
    // Posts WM_CLOSE to the main window.
    virtual void postClose() = 0;
    // Command 1 loaded a file into the edit buffer: set the loaded-from-list flag.
    virtual void loadedFromLink() = 0;
    // A script runs or the wait pointer is shown.
    virtual bool busy() = 0;
};

class EditLink {
public:
    EditLink(Editor& ed, FileSession& session, const SettingsStore& settings,
             EditLinkWindow& window);

    // Listens as the client window: window 0 of this process (tests give other numbers, to
    // have two editors in one process). 0 or the bus's code.
    platform::ReturnCode listen(unsigned windowNumber = 0);
    platform::WindowHandle clientHandle() const { return listener_.handle(); }
    // Readable when a message waits; dispatch() handles every waiting message.
    int fd() const { return listener_.fd(); }
    int dispatch();

    // Option W: sends the partner (64, client window); the answer 0 makes the link. What the
    // partner sends meanwhile is handled. Returns the bus's code, or the partner's non-zero
    // answer. Needs listen() first: the partner addresses the client window by its handle.
    platform::ReturnCode linkTo(platform::WindowHandle partner, int timeoutMs = 10000);
    bool linked() const { return linked_; }
    bool partnerClosed() const { return partnerClosed_; }
    platform::WindowHandle partner() const { return partner_; }

    // One message from the bus: commands (WM_USER+0x14), queries (WM_USER+0x15) and the
    // partner's acknowledgements (WM_USER+3, a repaint). Returns the answer.
    std::uint32_t handleMessage(const platform::WindowMessage& message);
    std::uint32_t command(std::uint32_t mp1, std::uint32_t mp2);
    std::uint32_t query(std::uint32_t mp1, std::uint32_t mp2);

    // A script run ended: (192, client) to the partner while linked.
    void scriptEnded();
    // The editor closes: (65, 0) to the partner while linked, unless the partner closed it.
    void editorClosing();

private:
    std::optional<std::string> takeName(std::uint32_t exchange) const;
    void notify(std::uint32_t code, std::uint32_t parameter);
    std::uint32_t loadFile(std::uint32_t exchange);
    std::uint32_t fileOperation(std::uint32_t operation, std::uint32_t exchange);
    std::uint32_t gotoPosition(std::uint32_t form, std::uint32_t parameter);
    std::uint32_t runScript(std::uint32_t exchange);
    std::uint32_t fileNameQuery(std::uint32_t exchange);
    std::uint32_t positionQuery(std::uint32_t exchange);

    Editor& ed_;
    FileSession& session_;
    const SettingsStore& settings_;
    EditLinkWindow& window_;
    platform::WindowListener listener_;
    platform::WindowHandle partner_ = 0;
    bool linked_ = false;
    bool partnerClosed_ = false;
    bool handling_ = false; // a command is being carried out (its questions may be open)
};

} // namespace quillet
