/*
 * Builds the two-row file chooser and turns its buttons into stored paths and an answer in
 * programState().dialogResult. The constructor fills both boxes from the settings, browsing
 * replaces the text of one box, and the settings are written only on OK. OK, Cancel and Esc all
 * pass through Command2_Click, which sets the answer before the dialog ends, so the opener can
 * read it as soon as exec returns.
 */
#include "compare/ui/frmGetFilesToCompare.h"

#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/DialogKeys.h"
#include "foundation/ui/modLanguage.h"
#include "platform/EventYield.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumvo::compare {

namespace {

const QString settings = QStringLiteral("Settings");

// Turns the zero-based row into the one-based key: row 0 gives FileCompare1, row 1 gives
// FileCompare2. Loading and saving share it, so both use the same keys.
QString fileKey(int index) {
    return QStringLiteral("FileCompare%1").arg(index + 1);
}

} // namespace

frmGetFilesToCompare::frmGetFilesToCompare(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmGetFilesToCompare"));
    setWindowTitle(QStringLiteral("Select Files You Want To Compare..."));
    useFixedDialogFrame(this);
    setModal(true);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);

    const QString headings[2] = {QStringLiteral("Choose Original File"), QStringLiteral("Choose Modified File")};
    const QString browse[2] = {QStringLiteral("Original File"), QStringLiteral("Modified File")};
    auto* rows = new QGridLayout;
    for (int i = 0; i < 2; ++i) {
        Label1[i] = new QLabel(headings[i], this);
        Label1[i]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        Command1[i] = new QPushButton(browse[i], this);
        Command1[i]->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        // A dialog's push buttons take Enter by default; switched off here so that Enter in a path
        // box does not open the file dialog.
        Command1[i]->setAutoDefault(false);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        Text1[i] = new QLineEdit(this);
        Text1[i]->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        Text1[i]->setMinimumWidth(5370 / 15);
        Text1[i]->setText(GetSettingX(settings, fileKey(i), QString()));
        // Each pair takes two grid rows, the heading above its button and box: i = 1 puts the
        // heading in row 2 and the others in row 3.
        rows->addWidget(Label1[i], 2 * i, 1);
        rows->addWidget(Command1[i], 2 * i + 1, 0);
        rows->addWidget(Text1[i], 2 * i + 1, 1);
    }
    rows->setColumnStretch(1, 1);
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::HLine);
    Frame1->setFrameShadow(QFrame::Sunken);
    const QString answers[2] = {QStringLiteral("OK"), QStringLiteral("Cancel")};
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (int i = 0; i < 2; ++i) {
        Command2[i] = new QPushButton(answers[i], this);
        Command2[i]->setObjectName(QStringLiteral("Command2(%1)").arg(i));
        Command2[i]->setAutoDefault(false);
        connect(Command2[i], &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
        buttons->addWidget(Command2[i]);
    }
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);
    setMinimumWidth(7590 / 15);

    enableCaptionEditing(this, false, true);
    applyLanguage(this);
}

void frmGetFilesToCompare::Command1_Click(int index) {
    // Without a main window there is no file dialog to borrow, so browsing does nothing and a path
    // can still be typed.
    MainWindowLink* main = mainWindowLink();
    if (!main)
        return;
    const QString title =
        index == 0 ? QStringLiteral("Select Original File...") : QStringLiteral("Select Modified File...");
    const QString chosen = main->OpenCNCFile(QStringLiteral("SendDirectory"), title);
    // An empty answer keeps the path already in the box.
    if (!chosen.isEmpty())
        Text1[index]->setText(chosen);
}

void frmGetFilesToCompare::Command2_Click(int index) {
    if (index == 0) {
        programState().dialogResult = QStringLiteral("~");
        SaveSettingX(settings, fileKey(0), Text1[0]->text());
        SaveSettingX(settings, fileKey(1), Text1[1]->text());
    } else {
        programState().dialogResult.clear();
    }
    // Hides the window and lets pending events run before done sets the result code that exec
    // returns.
    hide();
    platform::yieldEventsNow();
    done(index == 0 ? QDialog::Accepted : QDialog::Rejected);
}

// The base version would leave dialogResult as it was, so an old "~" could pass for an OK; going
// through Cancel clears it.
void frmGetFilesToCompare::reject() {
    Command2_Click(1);
}

void frmGetFilesToCompare::keyPressEvent(QKeyEvent* event) {
    forwardHelpKey(objectName(), *event);
    QDialog::keyPressEvent(event);
}

} // namespace lumvo::compare
