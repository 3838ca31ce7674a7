// Message boxes shared by both windowed programs, shown with Qt or by a replacement presenter.
#include "common/message_boxes.h"

#include "common/qt_text.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextBoundaryFinder>
#include <QTimer>

#include <mutex>
#include <utility>

namespace common {

namespace {

std::mutex presenterMutex;
BoxPresenter& presenter() {
    static BoxPresenter instance;
    return instance;
}

BoxPresenter currentPresenter() {
    std::lock_guard lock(presenterMutex);
    return presenter();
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

// A box's caption is often its message ("File not saved, save now ?", a script error). The window
// manager draws it in the title bar beside its own icon and buttons and cuts what does not fit,
// so the box is made wide enough for the caption in the title bar's bold face and for about six
// of the bar's squares. An empty row across the box's grid holds that width.
void makeRoomForCaption(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(box.windowTitle()) + 6 * (metrics.height() + 4);
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// A piece of text without a place to break the line (a long word, a path without separators)
// would run out of the box and be cut; such a piece gets a place to break (a zero-width space)
// after each of its characters, so it wraps like the rest of the text.
QString breakable(const QString& text) {
    constexpr qsizetype kLongestPiece = 40;
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    QString out;
    qsizetype start = 0;
    for (qsizetype next = lines.toNextBoundary(); next >= 0; next = lines.toNextBoundary()) {
        const QStringView piece = QStringView(text).mid(start, next - start);
        start = next;
        if (piece.size() <= kLongestPiece) {
            out += piece;
            continue;
        }
        for (qsizetype i = 0; i < piece.size(); ++i) {
            out += piece[i];
            if (i + 1 < piece.size() && !piece[i].isHighSurrogate() && !piece[i + 1].isMark())
                out += QChar(0x200B);
        }
    }
    return out;
}

// A Help button that shows help and leaves the box open: the box's button row would close the
// box on any of its buttons, so this one is cut from the row's click handling.
void addHelpButton(QMessageBox& box, const std::function<void()>& help) {
    QPushButton* button = box.addButton(QMessageBox::Help);
    if (auto* row = box.findChild<QDialogButtonBox*>()) QObject::disconnect(button, nullptr, row, nullptr);
    // Enter goes on to answer the box, not to show the help again.
    QObject::connect(button, &QPushButton::clicked, &box, [help, &box] {
        help();
        QAbstractButton* answer = box.defaultButton();
        for (QAbstractButton* b : box.buttons())
            if (!answer && box.buttonRole(b) != QMessageBox::HelpRole) answer = b;
        if (answer) answer->setFocus();
    });
}

// Asks `done` every 250 ms while the box is open; once it answers true the box's first button
// is pressed, as the user would.
void closeWhenDone(QMessageBox& box, int style, const std::function<bool()>& done) {
    QAbstractButton* first = nullptr;
    for (const ButtonPair& b : kButtons)
        if (b.id == firstButton(style)) first = box.button(b.qt);
    if (!first) return;
    auto* poll = new QTimer(&box);
    QObject::connect(poll, &QTimer::timeout, &box, [poll, first, done] {
        if (!done()) return;
        poll->stop();
        first->click();
    });
    poll->start(250);
}

int showQtBox(QWidget* owner, std::string_view caption, std::string_view text, int style,
              const std::function<void()>* help = nullptr,
              const std::function<bool()>* done = nullptr) {
    // Over a hidden or minimized owner (a window started hidden) the box would be placed where
    // the owner would be; without one it opens in the middle of the screen.
    if (owner && (!owner->window()->isVisible() || owner->window()->isMinimized())) owner = nullptr;
    QMessageBox box(iconOf(style), qtText(caption), breakable(qtText(text)), buttonsOf(style),
                    owner);
    if (help && *help) addHelpButton(box, *help);
    makeRoomForCaption(box);
    if (done && *done) closeWhenDone(box, style, *done);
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
    BoxPresenter current = currentPresenter();
    return current ? current(owner, caption, text, style) : showQtBox(owner, caption, text, style);
}

int messageBoxWithHelp(QWidget* owner, std::string_view caption, std::string_view text, int style,
                       const std::function<void()>& help) {
    BoxPresenter current = currentPresenter();
    return current ? current(owner, caption, text, style)
                   : showQtBox(owner, caption, text, style, &help);
}

int messageBoxUntil(QWidget* owner, std::string_view caption, std::string_view text, int style,
                    const std::function<bool()>& done) {
    BoxPresenter current = currentPresenter();
    return current ? current(owner, caption, text, style)
                   : showQtBox(owner, caption, text, style, nullptr, &done);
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
