// A script's dialog box and the progress bar's window.
#include "editor/app/script_dialog_box.h"

#include "common/dialog_placement.h"
#include "common/qt_text.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <algorithm>

namespace quillet::app {

using script::ControlKind;
using script::ControlOp;
using script::DialogEvent;

namespace {

// Both windows keep the size they are made with: a title and a close box, nothing to maximise.
constexpr Qt::WindowFlags kFixedDialog =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;

using common::qtText;

} // namespace

ScriptDialogBox::ScriptDialogBox(const script::DialogLayout& layout, QWidget* owner)
    : QDialog(owner, kFixedDialog), events_(layout.events) {
    setWindowTitle(qtText(layout.title));
    // Closing only hides the box and does not destroy it, so command and dismiss still work on it
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // A dialog narrower than its buttons or push buttons is widened to show them whole.
    int width = unitsX(layout.width);
    // The width is raised to one pixel past the widget's right edge plus 6 horizontal units. With
    // an average character width of 8, a button ending at x=199 makes the box at least 212 wide.
    const auto fit = [&](const QWidget& w) { width = std::max(width, w.geometry().right() + 1 + unitsX(6)); };
    QButtonGroup* group = nullptr;
    for (const script::DialogControl& c : layout.controls) {
        QWidget* w = nullptr;
        const std::int32_t id = c.id;
        const auto act = [this, id] {
            // Nothing is posted once the box is over or when the layout gave no event queue.
            if (!over_ && events_) events_->post({DialogEvent::Kind::Action, id});
        };
        switch (c.kind) {
        case ControlKind::Static: w = new QLabel(qtText(c.text), this); break;
        case ControlKind::Entry: {
            auto* e = new QLineEdit(qtText(c.text), this);
            // Only values above 1 set a length limit; 0 or 1 leave the field's default maximum.
            if (c.initial > 1) e->setMaxLength(c.initial);
            connect(e, &QLineEdit::textEdited, this, act);
            w = e;
            break;
        }
        case ControlKind::CheckBox: {
            auto* b = new QCheckBox(qtText(c.text), this);
            b->setChecked(c.initial != 0);
            connect(b, &QAbstractButton::clicked, this, act);
            w = b;
            break;
        }
        case ControlKind::Radio: {
            auto* b = new QRadioButton(qtText(c.text), this);
            // Exclusivity comes from the QButtonGroup instead of the radio button's parent. A new
            // group opens when the control starts one or when no group is open.
            b->setAutoExclusive(false);
            if (c.startsGroup || !group) group = new QButtonGroup(this);
            group->addButton(b);
            b->setChecked(c.initial != 0);
            connect(b, &QAbstractButton::clicked, this, act);
            w = b;
            break;
        }
        case ControlKind::Push: {
            auto* b = new QPushButton(qtText(c.text), this);
            b->setAutoDefault(false);
            connect(b, &QAbstractButton::clicked, this, act);
            w = b;
            break;
        }
        }
        // Any other kind of control closes the open group, so the next radio button starts a fresh
        // group even without startsGroup.
        if (c.kind != ControlKind::Radio) group = nullptr;
        // A kind not handled above leaves w null, so that control gets no widget and command
        // reports it as missing.
        if (!w) continue;
        w->setObjectName(QString::number(6000 + c.id));
        int cwidth = unitsX(c.width);
        int height = unitsY(c.height);
        // A push button's width comes from its text plus 12 units, and the layout's width is
        // ignored.
        if (c.kind == ControlKind::Push)
            cwidth = fontMetrics().horizontalAdvance(qtText(c.text)) + unitsX(12);
        // Text needs its font's height whatever the units say.
        height = std::max(height, w->sizeHint().height());
        // Controls are anchored at their bottom edge, so growing to the font's height pushes the
        // top up. With a font height of 16, y=10 and height=10 give bottom=40; unitsY(10)=20
        // becomes 24 if sizeHint asks for 24, so the top is 16.
        const int bottom = unitsY(c.y + c.height);
        w->setGeometry(unitsX(c.x), bottom - height, cwidth, height);
        w->setEnabled(c.enabled);
        if (c.kind == ControlKind::Push) fit(*w);
        // A repeated id replaces the earlier map entry. The earlier widget stays on screen but
        // command can no longer reach it.
        controls_[c.id] = w;
    }
    for (const script::DialogButton& b : layout.buttons) {
        auto* button = new QPushButton(qtText(b.text), this);
        button->setObjectName(QString::number(b.id));
        button->setAutoDefault(false);
        const int height = std::max(unitsY(b.height), button->sizeHint().height());
        const int bottom = unitsY(b.y + b.height);
        button->setGeometry(unitsX(b.x), bottom - height, unitsX(b.width), height);
        const std::int32_t id = b.id;
        // Layout buttons end the box with their id instead of posting an Action.
        connect(button, &QAbstractButton::clicked, this, [this, id] { end(id); });
        fit(*button);
        // Auto-default is off on every button, so Enter presses only this first button and not
        // whichever button has the focus.
        if (&b == &layout.buttons.front()) button->setDefault(true);
    }
    // The height is taken from the layout as given and is never widened like the width.
    setFixedSize(width, unitsY(layout.height));
    common::centreOnScreen(*this);
}

int ScriptDialogBox::unitsX(int x) const {
    // Four horizontal units make one average character width, with integer division. With a width
    // of 7, unitsX(10) = 70/4 = 17.
    return x * fontMetrics().averageCharWidth() / 4;
}

int ScriptDialogBox::unitsY(int y) const {
    // Eight vertical units make one font height.
    return y * fontMetrics().height() / 8;
}

int ScriptDialogBox::command(ControlOp op, std::int32_t id, std::int32_t value,
                             std::string& text) {
    const auto it = controls_.find(id);
    // An unknown id gives 0 for every op. A known id gives 1 for every op except GetCheck, which
    // returns the check state.
    if (it == controls_.end()) return 0;
    QWidget* w = it->second;
    auto* edit = qobject_cast<QLineEdit*>(w);
    auto* label = qobject_cast<QLabel*>(w);
    auto* button = qobject_cast<QAbstractButton*>(w);
    switch (op) {
    case ControlOp::Enable: w->setEnabled(value != 0); return 1;
    case ControlOp::GetText: {
        // The text is read from whichever widget kind this is; any other widget yields an empty
        // string.
        const QString t = edit ? edit->text() : label ? label->text() : button ? button->text() : QString();
        text = t.toStdString();
        return 1;
    }
    case ControlOp::SetText:
        if (edit) edit->setText(qtText(text));
        if (label) label->setText(qtText(text));
        if (button) button->setText(qtText(text));
        return 1;
    // A widget that is not a button always reads as unchecked.
    case ControlOp::GetCheck: return button && button->isChecked() ? 1 : 0;
    case ControlOp::SetCheck:
        if (button) button->setChecked(value != 0);
        return 1;
    }
    return 0;
}

void ScriptDialogBox::end(std::int32_t id) {
    // Only the first ending posts. Later clicks, the close box or Escape find over_ set and do
    // nothing.
    if (over_) return;
    over_ = true;
    if (events_) events_->post({DialogEvent::Kind::Ended, id});
    hide();
}

void ScriptDialogBox::dismiss() {
    // Setting over_ here without posting means the hide and any later close or Escape send nothing
    // to the script.
    over_ = true;
    hide();
}

void ScriptDialogBox::reject() {
    // Escape in a script's dialog box interrupts the script, as Escape does anywhere in a run.
    if (over_) return;
    over_ = true;
    if (events_) events_->post({DialogEvent::Kind::Interrupt, 0});
    hide();
}

void ScriptDialogBox::closeEvent(QCloseEvent* e) {
    // The close box goes through end, so it posts Ended with 2 unless the box is already over.
    end(2);
    e->accept();
}

// ---- The progress window

ProgressWindow::ProgressWindow(const std::string& title, std::int32_t value, std::int32_t max,
                               QWidget* owner)
    : QDialog(owner, kFixedDialog), value_(value), max_(max) {
    setWindowTitle(qtText(title));
    const QFontMetrics fm = fontMetrics();
    // The window is 40 average characters wide and three lines high.
    setFixedSize(fm.averageCharWidth() * 40, fm.height() * 3);
    // Centred across the screen but in its upper part: a script's dialog box opens in the middle
    // and must not hide the bar.
    common::centreOnScreen(*this);
    if (QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // The horizontal centre is kept, and the top moves to one sixth of the way down the
        // available area.
        move(x(), area.top() + area.height() / 6);
    }
}

int ProgressWindow::boundary(std::int32_t value, std::int32_t max, int width) {
    // A zero or negative max or value draws no bar, which also keeps the division below from
    // dividing by zero.
    if (max <= 0 || value <= 0) return 0;
    // The product is taken in 64 bits so it cannot overflow, and a value above max is clamped to
    // the full width. Value 3, max 4 and width 200 give 150.
    return static_cast<int>(std::min<std::int64_t>(std::int64_t(value) * width / max, width));
}

void ProgressWindow::setValue(std::int32_t value) {
    // An unchanged value skips the repaint.
    if (value == value_) return;
    value_ = value;
    update();
}

void ProgressWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFontMetrics fm = fontMetrics();
    // The frame is inset by one average character width at the sides and one line height at the
    // top and bottom.
    const QRect frame = rect().adjusted(fm.averageCharWidth(), fm.height(), -fm.averageCharWidth(),
                                        -fm.height());
    // A depressed border around the bar.
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(frame.topLeft(), frame.topRight());
    p.drawLine(frame.topLeft(), frame.bottomLeft());
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(frame.bottomLeft(), frame.bottomRight());
    p.drawLine(frame.topRight(), frame.bottomRight());
    // The bar fills the inside of the one-pixel border.
    const QRect bar = frame.adjusted(1, 1, -1, -1);
    const int done = boundary(value_, max_, bar.width());
    p.fillRect(QRect(bar.left(), bar.top(), done, bar.height()), palette().color(QPalette::Highlight));
    // The part not yet done is filled light grey.
    p.fillRect(QRect(bar.left() + done, bar.top(), bar.width() - done, bar.height()),
               QColor(0xE0, 0xE0, 0xE0));
}

} // namespace quillet::app
