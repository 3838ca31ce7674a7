// A script's dialog box and the progress bar's window, as the window shows them.
//
// The dialog box is built from the engine's description (places and sizes in dialog units) on
// the GUI thread; what the user does goes to the script thread through the description's event
// queue, and the ctrl* commands arrive as requests served here. The progress window shows pc_bar's
// title and value until pc_done or the end of the run.
#pragma once

#include "editor/script/script_host.h"

#include <QDialog>

#include <map>
#include <memory>
#include <string>

class QWidget;

namespace quillet::app {

class ScriptDialogBox : public QDialog {
public:
    ScriptDialogBox(const script::DialogLayout& layout, QWidget* owner);

    // A ctrl* command on control `id`; 0 when there is no such control.
    int command(script::ControlOp op, std::int32_t id, std::int32_t value, std::string& text);
    // Dismisses the box without telling the script (the script ended it).
    void dismiss();

    // Pixels of `x` horizontal or `y` vertical dialog units in this box's font.
    int unitsX(int x) const;
    int unitsY(int y) const;

protected:
    void reject() override;                  // Escape
    void closeEvent(QCloseEvent* e) override; // the close box: ended with 2

private:
    void end(std::int32_t id);

    std::shared_ptr<script::DialogEvents> events_;
    std::map<std::int32_t, QWidget*> controls_;
    bool over_ = false;
};

class ProgressWindow : public QDialog {
public:
    ProgressWindow(const std::string& title, std::int32_t value, std::int32_t max, QWidget* owner);
    void setValue(std::int32_t value);
    // The share of the bar drawn, in pixels of `width`.
    static int boundary(std::int32_t value, std::int32_t max, int width);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    std::int32_t value_;
    std::int32_t max_;
};

} // namespace quillet::app
