/*
 * Lets the operator choose, for seven address letters, how many decimal places their numbers get,
 * and then starts the reformatting run. The constructor sets the lists from the keys WordFormat0
 * to WordFormat6 of the current machine; each later choice passes through cmbFormat_Click, which
 * renews the label and sets changed_. Command1_Click serves the three buttons, and store() writes
 * the choices back and clears changed_. The run is handed the host alone, not the choices on show,
 * so a choice has to be stored before it counts.
 */
#include "nctools/ui/frmReformat.h"

#include "foundation/ui/DialogKeys.h"
#include "foundation/ui/DialogParts.h"
#include "machines/MachineProfile.h"
#include "machines/ui/CaptionEditing.h"
#include "machines/ui/DialogButtons.h"
#include "nctools/ui/LineTools.h"
#include "platform/EventYield.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumvo::nctools {

// The list index is one more than the number of decimals, because index 0 is "Leave As Is". Index
// 1 gives "X1" without a point, and index 4 adds a point and 4 - 1 = 3 zeros: "X1.000".
QString frmReformat::formatLabel(char letter, int index) {
    const QString l = QString(QLatin1Char(letter));
    if (index <= 0)
        return QStringLiteral("Leave ") + l + QStringLiteral(" As Is");
    QString like = l + QStringLiteral("1");
    if (index >= 2)
        like += QLatin1Char('.') + QString(index - 1, QLatin1Char('0'));
    return QStringLiteral("Reformat ") + l + QStringLiteral(" Like ") + like;
}

frmReformat::frmReformat(ToolRunHost& host, QWidget* parent) : QDialog(parent), host_(host) {
    setObjectName(QStringLiteral("frmReformat"));
    setWindowTitle(QStringLiteral("Reformat Parameters"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    Frame1 = dialog::frame(QStringLiteral("Frame1"), QStringLiteral("Select The Number Of Decimal Places"), this);
    QGridLayout* grid = dialog::grid(Frame1);
    for (int k = 0; k < 7; ++k) {
        cmbFormat[k] = dialog::dropDown(QStringLiteral("cmbFormat(%1)").arg(k), Frame1);
        Label1[k] = dialog::label(QStringLiteral("Label1(%1)").arg(k), QString());
        grid->addWidget(cmbFormat[k], k, 0);
        grid->addWidget(Label1[k], k, 1);
        // Room for the longest text a label takes, so that no choice cuts it.
        Label1[k]->setMinimumWidth(Label1[k]->fontMetrics().horizontalAdvance(formatLabel('X', 7)) + 8);
    }
    grid->setColumnStretch(1, 1);
    editCaptionOn(Frame1, CaptionTrigger::DoubleClick);
    const char* const buttons[3] = {"Reformat", "Store", "Cancel"};
    for (int i = 0; i < 3; ++i) {
        Command1[i] = dialog::button(QStringLiteral("Command1(%1)").arg(i), QString::fromLatin1(buttons[i]), this);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    cmdLanguageSelect = languageSelectButton(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(bottomButtonRow(cmdLanguageSelect, {Command1[0], Command1[1], Command1[2]}));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Load: the items and the stored choices; the clicks this fires set the labels but count as no change.
    const MachineSettings machine = MachineSettings::current();
    for (int k = 0; k < 7; ++k) {
        connect(cmbFormat[k], &QComboBox::currentIndexChanged, this, [this, k] { cmbFormat_Click(k); });
        for (const char* item : {"Leave As Is", "0", "1", "2", "3", "4", "5", "6"})
            cmbFormat[k]->addItem(QString::fromLatin1(item));
        const int stored = machine.index(QStringLiteral("WordFormat%1").arg(k));
        // A stored index outside 0 to 7 selects nothing, and the label then stays empty.
        cmbFormat[k]->setCurrentIndex(stored >= 0 && stored < cmbFormat[k]->count() ? stored : -1);
        // setCurrentIndex emits no signal when the index stays the same, so the label is set here
        // in every case.
        cmbFormat_Click(k);
    }
    // Must follow the loop, since each cmbFormat_Click in it has set the flag.
    changed_ = false;
    applyCaptions(this);
}

void frmReformat::cmbFormat_Click(int k) {
    const int index = cmbFormat[k]->currentIndex();
    Label1[k]->setText(index < 0 ? QString() : formatLabel(reformatLetters[k], index));
    changed_ = true;
}

void frmReformat::store() {
    const MachineSettings machine = MachineSettings::current();
    for (int k = 0; k < 7; ++k)
        machine.setIndex(QStringLiteral("WordFormat%1").arg(k), cmbFormat[k]->currentIndex());
    changed_ = false;
}

void frmReformat::Command1_Click(int index) {
    // False ends the click here; the run and the closing below happen only on true.
    if (!runStoreCancel(*this, index, changed_, [this] { store(); }))
        return;
    formatAxisWords(host_);
    platform::yieldEventsNow();
    accept();
}

void frmReformat::keyPressEvent(QKeyEvent* event) {
    forwardHelpKey(objectName(), *event);
    QDialog::keyPressEvent(event);
}

} // namespace lumvo::nctools
