// The help window of both windowed programs: one panel at a time, found by its number; links
// lead to other panels. The panels themselves are each program's own.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <span>
#include <string>

class QTextBrowser;

namespace common {

struct HelpPanel {
    int id;
    const char* title;
    const char* html; // links to other panels read "panel:<number>"
};

// Panel 0 lists every panel; the window's Contents button shows it.
inline constexpr int kHelpContents = 0;

// The list of `panels` as links, one item each, in their order.
std::string helpContentsHtml(std::span<const HelpPanel> panels);

// What the window shows for a panel number: the panel it really shows (a number without a panel
// may give way to the contents), its title and its text.
struct HelpPage {
    int id;
    QString title;
    QString html;
};

// How a program's help window looks: its title, the texts of its two buttons, its first size.
struct HelpWindowLook {
    const char* title;
    const char* contentsButton;
    const char* closeButton;
    QSize size;
};

class HelpWindow : public QDialog {
public:
    using PageFinder = std::function<HelpPage(int panel)>;

    // `owner` is the program's main window, which the help window stays with.
    HelpWindow(QWidget* owner, const HelpWindowLook& look, PageFinder pages);
    void showPanel(int id);
    // Shows the window, raised and active, where the user can work in it: a modal dialog open
    // now blocks every window but its own, so the help window then belongs to that dialog until
    // the dialog finishes, and goes back to the owner after it.
    void present();
    int panel() const { return panel_; }
    // The shown panel as plain text.
    QString text() const;

private:
    // Makes `host` the window's parent, keeping its place and size on the screen.
    void moveTo(QWidget* host);

    QPointer<QWidget> owner_;
    PageFinder pages_;
    QTextBrowser* browser_;
    int panel_ = -1;
};

} // namespace common
