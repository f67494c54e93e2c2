/*
 * Offers the pad characters in a list and stores the chosen one as decimal text in the current
 * machine's section. The list carries each code as item data, and that code, not the label, is
 * what gets matched when the dialog opens and written when it closes. OK saves before accepting;
 * Cancel leaves the setting as it was.
 */
#include "app/frmXmodemPad.h"

#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "seriallink/XmodemCopy.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumvo {

frmXmodemPad::frmXmodemPad(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmXmodemPad"));
    setWindowTitle(QStringLiteral("XModem Pad Character"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Choose Pad Character...."), this));
    Combo1_ = new QComboBox(this);
    Combo1_->setObjectName(QStringLiteral("Combo1"));
    layout->addWidget(Combo1_);
    auto* buttons = new QHBoxLayout;
    // The index is captured by value because the loop variable is gone by the time a button is
    // clicked.
    for (int index : {0, 1}) {
        auto* button = new QPushButton(index == 0 ? QStringLiteral("OK") : QStringLiteral("Cancel"), this);
        button->setObjectName(QStringLiteral("Command1(%1)").arg(index));
        connect(button, &QPushButton::clicked, this, [this, index] { Command1_Click(index); });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    Combo1_->addItem(QStringLiteral("Null"), 0);
    Combo1_->addItem(QStringLiteral("Space"), 32);
    Combo1_->addItem(QStringLiteral("CTRL-Z"), 26);
    const int code =
        xmodemPadCode(GetSettingX(programState().machineSection, QStringLiteral("XModemPad"), QStringLiteral("32")));
    // The match is on the item data. A code of 65 is not among the three offered, so findData
    // gives -1, "ASCII=65" is added as entry 3 and selected, and OK without another choice writes
    // 65 back.
    int entry = Combo1_->findData(code);
    if (entry < 0) {
        Combo1_->addItem(QStringLiteral("ASCII=") + QString::number(code), code);
        entry = Combo1_->count() - 1;
    }
    Combo1_->setCurrentIndex(entry);
}

void frmXmodemPad::Command1_Click(int index) {
    if (index == 0) {
        SaveSettingX(programState().machineSection, QStringLiteral("XModemPad"),
                     QString::number(Combo1_->currentData().toInt()));
        accept();
    } else {
        reject();
    }
}

} // namespace lumvo
