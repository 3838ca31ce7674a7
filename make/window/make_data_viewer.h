// The make-data viewer: the joined make text in an editable field, with "Use Altered Data".
#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QAction;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;

namespace anvil {

inline constexpr int kViewerDialogId = 10000;

// Modeless. "Use Altered Data" hands the field's bytes to `useAltered`, which answers whether it
// took them (it refuses while a pass or run is busy); the viewer then closes.
class MakeDataViewer : public QDialog {
public:
    MakeDataViewer(const std::string& makeText, std::function<bool(std::string)> useAltered,
                   std::function<void()> help, QWidget* parent);

    QPlainTextEdit& field() { return *field_; }
    QPushButton& useButton() { return *use_; }
    QAction* action(int id) const;
    // While busy, "Use Altered Data" cannot be chosen.
    void setBusy(bool busy);
    // The field's text as bytes, exactly as shown.
    std::string text() const;

private:
    void refreshEditMenu();

    QPlainTextEdit* field_;
    QPushButton* use_;
    QMenuBar* menuBar_;
    std::function<bool(std::string)> useAltered_;
};

} // namespace anvil
