// The help window: a text browser whose "panel:" links stay inside the window.
#include "common/help_window.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace common {

std::string helpContentsHtml(std::span<const HelpPanel> panels) {
    std::string html = "<ul>";
    // Titles go in unescaped, so a title is read as HTML. For {3, "Keys"} the result is <ul><li><a
    // href="panel:3">Keys</a></li></ul>.
    for (const HelpPanel& p : panels)
        html += "<li><a href=\"panel:" + std::to_string(p.id) + "\">" + p.title + "</a></li>";
    return html + "</ul>";
}

HelpWindow::HelpWindow(QWidget* owner, const HelpWindowLook& look, PageFinder pages)
    : QDialog(owner), owner_(owner), pages_(std::move(pages)), browser_(new QTextBrowser(this)) {
    setWindowTitle(look.title);
    // The browser never follows links itself; only "panel:" links do anything, through the handler
    // below.
    browser_->setOpenLinks(false);
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        // For "panel:3" the path is "3". Text that is not a number gives 0, the contents panel.
        if (url.scheme() == "panel") showPanel(url.path().toInt());
    });
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* contents = buttons->addButton(look.contentsButton, QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(look.closeButton, QDialogButtonBox::RejectRole);
    connect(contents, &QPushButton::clicked, this, [this] { showPanel(kHelpContents); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser_);
    layout->addWidget(buttons);
    resize(look.size);
}

void HelpWindow::showPanel(int id) {
    HelpPage page = pages_(id);
    // The id the finder returns is kept, not the one asked for, because the finder may hand back
    // the contents instead.
    panel_ = page.id;
    browser_->setHtml(QString("<h3>%1</h3>%2").arg(page.title, page.html));
}

void HelpWindow::present() {
    QWidget* modal = QApplication::activeModalWidget();
    // A modal dialog that is this window or one of its children does not count, so the help window
    // never becomes its own host.
    QWidget* host = modal && modal != this && !isAncestorOf(modal) ? modal : owner_.data();
    if (parentWidget() != host) {
        moveTo(host);
        if (auto* dialog = qobject_cast<QDialog*>(host); dialog && host != owner_)
            connect(dialog, &QDialog::finished, this, [this, dialog] {
                if (parentWidget() != dialog) return;
                const bool shown = isVisible();
                moveTo(owner_);
                if (shown) show();
            });
    }
    show();
    raise();
    activateWindow();
}

void HelpWindow::moveTo(QWidget* host) {
    const bool placed = isVisible();
    const QPoint at = pos();
    const QSize size = this->size();
    // Passing the current flags keeps the help window a window of its own under the new parent,
    // rather than a child widget inside it.
    setParent(host, windowFlags());
    resize(size);
    // The position is restored only when the window was visible, because a hidden window has no
    // place on the screen yet.
    if (placed) move(at);
}

QString HelpWindow::text() const {
    return browser_->toPlainText();
}

} // namespace common
