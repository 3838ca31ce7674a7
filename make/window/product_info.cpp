// The Product Information dialog.
#include "make/window/product_info.h"

#include "make/window/icons.h"

#include "common/dialog_placement.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace anvil {

// exec runs a modal loop, so this returns only after the dialog closes; the dialog is on the stack
// and owns its labels and buttons through parenting.
void showProductInformation(QWidget* parent, const std::function<void()>& help) {
    QDialog dialog(parent);
    dialog.setObjectName(QString::number(kProductInfoDialogId));
    dialog.setWindowTitle("Product Information");
    auto* picture = new QLabel(&dialog);
    picture->setPixmap(anvilPixmap(64));
    auto* text = new QLabel(&dialog);
    text->setText("<b>Anvil</b> - Program Maintenance Utility<br>Version " ANVIL_VERSION
                  "<br><br>Part of the Westholm programmer's tools.");
    auto* done = new QPushButton("Done", &dialog);
    auto* helpButton = new QPushButton("Help", &dialog);
    done->setDefault(true);
    QObject::connect(done, &QPushButton::clicked, &dialog, &QDialog::accept);
    // The reference to help lasts no longer than this call, because the dialog and its connection
    // go when the function returns.
    QObject::connect(helpButton, &QPushButton::clicked, &dialog, [&help] { help(); });
    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(done);
    buttons->addWidget(helpButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // The size is settled first so that centring uses the dialog's final size.
    dialog.adjustSize();
    common::centreOnScreen(dialog);
    dialog.exec();
}

} // namespace anvil
