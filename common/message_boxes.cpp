// Message boxes shared by both windowed programs, shown with Qt or by a replacement presenter.
#include "common/message_boxes.h"

#include "common/qt_text.h"

#include <QMessageBox>

#include <mutex>
#include <utility>

namespace common {

namespace {

std::mutex presenterMutex;
BoxPresenter& presenter() {
    static BoxPresenter instance;
    return instance;
}

struct ButtonPair {
    QMessageBox::StandardButton qt;
    int id;
};
constexpr ButtonPair kButtons[] = {
    {QMessageBox::Ok, mb::IdOk},         {QMessageBox::Cancel, mb::IdCancel},
    {QMessageBox::Abort, mb::IdAbort},   {QMessageBox::Retry, mb::IdRetry},
    {QMessageBox::Ignore, mb::IdIgnore}, {QMessageBox::Yes, mb::IdYes},
    {QMessageBox::No, mb::IdNo},
};

QMessageBox::StandardButtons buttonsOf(int style) {
    switch (style & mb::ButtonMask) {
    case mb::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case mb::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case mb::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case mb::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case mb::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case mb::Cancel:
        return QMessageBox::Cancel;
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::Icon iconOf(int style) {
    switch (style & mb::IconMask) {
    case mb::Question:
        return QMessageBox::Question;
    case mb::Warning:
        return QMessageBox::Warning;
    case mb::Information:
        return QMessageBox::Information;
    case mb::Error:
        return QMessageBox::Critical;
    default:
        return QMessageBox::NoIcon;
    }
}

int showQtBox(QWidget* owner, std::string_view caption, std::string_view text, int style) {
    QMessageBox box(iconOf(style), qtText(caption), qtText(text), buttonsOf(style), owner);
    int pressed = box.exec();
    for (const ButtonPair& b : kButtons)
        if (b.qt == pressed) return b.id;
    // Closed without a button (the window's close box): the box's escape answer.
    return (style & mb::ButtonMask) == mb::Ok      ? mb::IdOk
           : (style & mb::ButtonMask) == mb::YesNo ? mb::IdNo
                                                   : mb::IdCancel;
}

} // namespace

void setBoxPresenter(BoxPresenter replacement) {
    std::lock_guard lock(presenterMutex);
    presenter() = std::move(replacement);
}

int messageBox(QWidget* owner, std::string_view caption, std::string_view text, int style) {
    BoxPresenter current;
    {
        std::lock_guard lock(presenterMutex);
        current = presenter();
    }
    return current ? current(owner, caption, text, style) : showQtBox(owner, caption, text, style);
}

int firstButton(int style) {
    return mb::firstButton(style);
}

std::string boxLine(std::string_view caption, std::string_view text) {
    return mb::boxLine(caption, text);
}

std::string systemErrorText(platform::ReturnCode code, SystemErrorForm form) {
    std::string text = platform::returnCodeText(code);
    return form == SystemErrorForm::WithCode ? "rc = " + std::to_string(code) + " " + text : text;
}

void showSystemError(QWidget* owner, std::string_view caption, platform::ReturnCode code,
                     SystemErrorForm form) {
    messageBox(owner, caption, systemErrorText(code, form), mb::Ok | mb::Error);
}

int askRetrySystemError(QWidget* owner, std::string_view caption, platform::ReturnCode code) {
    return messageBox(owner, caption, systemErrorText(code, SystemErrorForm::TextOnly),
                      mb::RetryCancel | mb::Error);
}

int askSaveNow(QWidget* owner, std::string_view fileName) {
    return messageBox(owner, "File not saved, save now ?", fileName, mb::YesNoCancel | mb::Warning);
}

int askSaveAnyway(QWidget* owner, std::string_view name) {
    return messageBox(owner, "Already saved, save anyway ?", name, mb::OkCancel | mb::Question);
}

int showNothingToSave(QWidget* owner) {
    return messageBox(owner, "Nothing to save", " until you type something.",
                      mb::Cancel | mb::Warning);
}

int askOverwrite(QWidget* owner, std::string_view path) {
    return messageBox(owner, "Warning - File Exists, save anyway ?", path,
                      mb::YesNoCancel | mb::Warning);
}

std::string fatalCaption(platform::ReturnCode code) {
    return "FATAL Error rc = " + std::to_string(code);
}

void showFatalAllocate(QWidget* owner, platform::ReturnCode code) {
    messageBox(owner, fatalCaption(code), "Memory allocate Failed! Exit", mb::Ok | mb::Error);
}

void showFatalCommit(QWidget* owner, platform::ReturnCode code) {
    messageBox(owner, fatalCaption(code), "Memory commit Failed! Exit", mb::Ok | mb::Error);
}

} // namespace common
