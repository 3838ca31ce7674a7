// The list window's logic and the edit link to the editor.
#include "plugin/error_list.h"

#include "plugin/build_functions.h"
#include "plugin/message_columns.h"

#include "platform/edit_link_protocol.h"
#include "platform/paths.h"

#include <cstring>
#include <utility>

#include <sys/stat.h>

namespace anvbuild {

namespace el = quillet::edit_link;

namespace {

// Shows nothing: the list without a window (batch runs, the time before the window exists).
class NoView : public ListView {
public:
    void setFiles(const std::vector<std::string>&) override {}
    void setMessages(const std::vector<std::string>&) override {}
    void selectFile(int) override {}
    void setEditEnabled(bool) override {}
    void setCompiler(const std::string&) override {}
    void showWindow() override {}
    void hideWindow() override {}
    void setWaiting(bool) override {}
    void focusProgram(unsigned long) override {}
    void showBox(const std::string&, const std::string&, bool) override {}
};

NoView noView;

} // namespace

ListView* ErrorList::view() {
    return view_ ? view_ : &noView;
}

void ErrorList::attachView(ListView* view) {
    view_ = view;
    ListView* v = this->view();
    v->setFiles(files_);
    v->selectFile(chosenIndex_);
    fillMessages();
    v->setEditEnabled(false);
    v->setCompiler(host_.compilerName());
}

std::vector<std::string> ErrorList::shownMessages() const {
    std::vector<std::string> lines;
    for (std::size_t i : shown_)
        lines.push_back(messages_[i].text);
    return lines;
}

void ErrorList::fillMessages() {
    shown_.clear();
    selectedMessage_ = -1;
    if (chosenIndex_ >= 0 && chosenIndex_ < static_cast<int>(files_.size()))
        for (std::size_t i = 0; i < messages_.size(); ++i)
            if (messages_[i].file == files_[static_cast<std::size_t>(chosenIndex_)])
                shown_.push_back(i);
    view()->setMessages(shownMessages());
}

void ErrorList::report(std::vector<CompilerMessage> messages) {
    messages_ = std::move(messages);
    files_ = messageFiles(messages_);
    fileChosen_ = false;
    errorsPresent_ = false;
    chosenIndex_ = -1;
    chosenPath_.clear();
    // A wait for the host that was going on belongs to the list that is gone.
    if (waiting_) {
        waiting_ = false;
        ++waitRound_;
        view()->setWaiting(false);
    }
    view()->setFiles(files_);
    fillMessages();
    view()->setEditEnabled(false);
    view()->setCompiler(host_.compilerName());
    if (files_.empty()) return;
    if (view_) openList();
    errorsPresent_ = true;
}

void ErrorList::openList() {
    host_.sendHost(KEDGE_WM_REQUEST, KEDGE_COLLECT_FILES, 1);
    view()->showWindow();
}

// A choice made while the wait for the host goes on replaces the one waited for: keys typed on
// in the list (Down, the letters of a name) keep choosing, and the last choice counts.
void ErrorList::chooseFile(int index) {
    if (stopped_ || index < 0 || index >= static_cast<int>(files_.size())) return;
    view()->setWaiting(true);
    view()->selectFile(index);
    chosenIndex_ = index;
    chosenPath_.clear();
    fillMessages();
    view()->setEditEnabled(false);
    waiting_ = true;
    ++waitRound_;
    pollHost();
}

// Asks the host whether it is idle, and again every 100 ms until it is; a stop or a new
// report ends the wait.
void ErrorList::pollHost() {
    if (!waiting_ || stopped_) return;
    std::int32_t idle = 0;
    host_.sendHost(KEDGE_WM_QUERY, kedgeWords(KEDGE_QUERY_IDLE, 0),
                   reinterpret_cast<std::uintptr_t>(&idle));
    if (idle) {
        hostIdle();
        return;
    }
    unsigned round = waitRound_;
    host_.after(kIdlePollMs, [this, round] {
        if (round == waitRound_) pollHost();
    });
}

void ErrorList::hostIdle() {
    std::string buffer = files_[static_cast<std::size_t>(chosenIndex_)];
    buffer.resize(kPathBuffer, '\0');
    if (buffer[kPathBuffer - 1] != '\0') buffer.assign(kPathBuffer, '\0'); // a name too long
    host_.sendHost(KEDGE_WM_QUERY, kedgeWords(KEDGE_QUERY_FIND_FILE, kPathBuffer),
                   reinterpret_cast<std::uintptr_t>(buffer.data()));
    chosenPath_.assign(buffer.c_str());
    if (chosenPath_.empty()) {
        // Not one of the project's files (a header reached through another, a full path): the
        // name as the compiler gave it, in the folder the compiler ran in.
        const std::string& name = files_[static_cast<std::size_t>(chosenIndex_)];
        std::string path = platform::resolvePath(host_.runFolder(), name);
        struct stat info {};
        if (!path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            chosenPath_ = path;
            host_.statusLine("Found -> " + shownName(path) + "\n");
        } else {
            host_.statusLine("Warning - KEDGE no file to edit-> " +
                             shownName(path.empty() ? name : path) + "\n");
        }
    }
    fileChosen_ = true;
    view()->setEditEnabled(!editorLinked() && editable());
    if (!reselecting_ && editorLinked() && !chosenPath_.empty()) {
        load(chosenPath_);
        focusEditor();
    }
    reselecting_ = false;
    waiting_ = false;
    view()->setWaiting(false);
}

void ErrorList::load(const std::string& path) {
    if (loadInFlight_) {
        pendingLoad_ = path;
        return;
    }
    std::uint32_t id = host_.exchangeName(path);
    if (id == 0) return;
    loadInFlight_ = true;
    pendingGoTo_.reset();
    host_.postEditor(editor_, {el::kCommandMessage, el::kLoadFile, id});
}

void ErrorList::chooseMessage(int index) {
    if (index < 0 || index >= static_cast<int>(shown_.size())) return;
    selectedMessage_ = index;
    if (!editorLinked()) return;
    goTo(messages_[shown_[static_cast<std::size_t>(index)]]);
    focusEditor();
}

// The editor gets the focus after a load or a go-to the user asked for.
void ErrorList::focusEditor() {
    if (platform::WindowHandle editor = editor_.load())
        view()->focusProgram(editor / platform::kWindowsPerProcess);
}

// A display column (TABs to the next multiple of 8, characters by the cells they take) becomes
// the byte column of the reported line in the chosen file; without that line it stays.
std::uint32_t ErrorList::editorColumn(const CompilerMessage& message) const {
    if (!message.displayColumn || message.column == 0 || chosenPath_.empty())
        return message.column;
    std::optional<std::string> line = readFileLine(chosenPath_, message.line);
    return line ? byteColumn(*line, message.column) : message.column;
}

void ErrorList::goTo(const CompilerMessage& message) {
    if (loadInFlight_) {
        pendingGoTo_ = message;
        return;
    }
    const std::uint32_t column = editorColumn(message);
    if (el::fitsShortPosition(message.line, column)) {
        host_.sendEditor(editor_, {el::kCommandMessage, el::kGotoPosition,
                                   el::packPosition(message.line, column)});
        return;
    }
    // Beyond 16 bits the two words travel in the exchange block.
    std::uint32_t id = host_.exchangePosition(message.line, column);
    if (id != 0)
        host_.sendEditor(editor_,
                         {el::kCommandMessage, el::kGotoPosition | el::kPositionInExchange << 16,
                          id});
}

void ErrorList::edit() {
    if (!editable() || stopped_) return;
    platform::WindowHandle list = host_.listHandle();
    if (list == 0) {
        host_.showLinkUnavailable();
        return;
    }
    std::string editor = host_.editorPath();
    if (editor.empty()) editor = "quillet";
    platform::ReturnCode code = host_.startEditor({editor, "-w" + std::to_string(list), chosenPath_});
    if (code != platform::rc::NoError) {
        // The box names the program that was tried.
        host_.showError("@ DosStartSession", code, editor);
        return;
    }
    shownIndex_ = chosenIndex_;
}

void ErrorList::done() {
    view()->hideWindow();
    if (platform::WindowHandle editor = editor_.exchange(0))
        host_.postEditor(editor, {el::kCommandMessage, el::kCloseEditor, el::kCloseEditor});
    loadInFlight_ = false;
    pendingLoad_.reset();
    pendingGoTo_.reset();
    host_.sendHost(KEDGE_WM_REQUEST, KEDGE_DISCARD_FILES, 0);
    view()->setEditEnabled(editable());
}

void ErrorList::acknowledge() {
    if (platform::WindowHandle editor = editor_.load())
        host_.postEditor(editor, {el::kAcknowledgeMessage, 0, 0});
}

std::uint32_t ErrorList::editorMessage(const platform::WindowMessage& message) {
    if (message.msg != el::kCommandMessage || stopped_) return 0;
    const platform::WindowHandle from = message.mp2;
    switch (message.mp1 & 0xFFFF) {
    case el::kLinked:
        editor_ = from;
        loadInFlight_ = false;
        view()->setEditEnabled(false);
        if (selectedMessage_ >= 0)
            goTo(messages_[shown_[static_cast<std::size_t>(selectedMessage_)]]);
        return 0;
    case el::kClosing:
        editor_ = 0;
        loadInFlight_ = false;
        pendingLoad_.reset();
        pendingGoTo_.reset();
        view()->setEditEnabled(editable());
        return 0;
    case el::kLoaded:
        if (from != editor_) return 0;
        shownIndex_ = chosenIndex_;
        acknowledge();
        break;
    case el::kNotLoaded:
        if (from != editor_) return 0;
        acknowledge();
        pendingGoTo_.reset();
        // The file shown in the editor is chosen again, without a new load.
        if (shownIndex_ >= 0 && !waiting_) {
            reselecting_ = true;
            view()->setMessages({});
            chooseFile(shownIndex_);
        }
        break;
    case 0:
    case el::kScriptEnded:
    case el::kScriptNotLoaded:
        if (from == editor_) acknowledge();
        return 0;
    default:
        return 0;
    }
    // The load is over: what waited for it goes now.
    loadInFlight_ = false;
    if (std::optional<std::string> next = std::exchange(pendingLoad_, std::nullopt))
        load(*next);
    else if (std::optional<CompilerMessage> m = std::exchange(pendingGoTo_, std::nullopt))
        goTo(*m);
    return 0;
}

void ErrorList::stop() {
    stopped_ = true;
    waiting_ = false;
    if (platform::WindowHandle editor = editor_.exchange(0))
        host_.postEditor(editor, {el::kCommandMessage, el::kCloseEditor, el::kCloseEditor});
}

} // namespace anvbuild
