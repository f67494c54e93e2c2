/*
 * Asks what to do with a file that contains NUL characters and hands the choice back as a number
 * from 0 to 2. The answer travels as text in the shared programState().dialogResult: ask() presets
 * it, the buttons overwrite it, and ask() parses it once exec() returns. Separately, the selected
 * option is stored as a setting and preselected the next time.
 */
#include "editor/ui/frmAskDeleteNulls.h"

#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/DialogKeys.h"
#include "machines/ui/CaptionEditing.h"
#include "machines/ui/DialogButtons.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lumvo {

frmAskDeleteNulls::frmAskDeleteNulls(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAskDeleteNulls"));
    setWindowTitle(QStringLiteral("File Contains Nulls - Options"));
    useFixedDialogFrame(this);
    setModal(true);

    const char* const captions[3] = {"Don't Load The File", "Delete All Nulls And Load The File",
                                     "Show All Nulls As \"?\" And Load The File"};
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        optLoad[i] = new QRadioButton(QString::fromLatin1(captions[i]), this);
        optLoad[i]->setObjectName(QStringLiteral("optLoad(%1)").arg(i));
        group->addButton(optLoad[i], i);
        editCaptionOn(optLoad[i], CaptionTrigger::DoubleClick);
    }
    makeCommand1(this, Command1, QStringLiteral("&Ok"), QStringLiteral("&Cancel"),
                 [this](int i) { Command1_Click(i); });
    Command1[0]->setDefault(true);
    cmdLanguageSelect = languageSelectButton(this);

    auto* layout = new QVBoxLayout(this);
    for (QRadioButton* option : optLoad)
        layout->addWidget(option);
    layout->addLayout(bottomButtonRow(cmdLanguageSelect, {Command1[0], Command1[1]}));
    // The dialog stays at its layout's size hint, so a caption edited to a longer text widens it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A stored number outside 0 to 2 selects nothing.
    bool ok = false;
    const int stored =
        GetSettingX(QStringLiteral("Warnings"), QStringLiteral("nullOpt"), QStringLiteral("1")).trimmed().toInt(&ok);
    // Text that is not a number leaves ok false, so it selects nothing either.
    if (ok && stored >= 0 && stored <= 2)
        optLoad[stored]->setChecked(true);
    applyCaptions(this);
}

int frmAskDeleteNulls::selectedOption() const {
    for (int i = 0; i < 3; ++i) {
        if (optLoad[i]->isChecked())
            return i;
    }
    return -1;
}

void frmAskDeleteNulls::Command1_Click(int index) {
    programState().dialogResult = QStringLiteral("0");
    if (index == 0) {
        // OK with nothing selected answers "Don't Load".
        const int option = selectedOption();
        programState().dialogResult = QString::number(option < 0 ? 0 : option);
        // accept() ends in done(), which stores the selection.
        accept();
        return;
    }
    reject();
}

// Escape and the title bar's close button also arrive here, so they answer 0 just as Cancel does.
void frmAskDeleteNulls::reject() {
    programState().dialogResult = QStringLiteral("0");
    QDialog::reject();
}

void frmAskDeleteNulls::done(int result) {
    // Remembered whichever way the dialog closes.
    const int option = selectedOption();
    // Cancelling with the third option selected answers 0 yet stores 2. With nothing selected the
    // stored value stays untouched; if the first save returns false, "1" is written instead.
    if (option >= 0 && !SaveSettingX(QStringLiteral("Warnings"), QStringLiteral("nullOpt"), option))
        SaveSettingX(QStringLiteral("Warnings"), QStringLiteral("nullOpt"), QStringLiteral("1"));
    QDialog::done(result);
}

int frmAskDeleteNulls::ask(QWidget* parent) {
    programState().dialogResult = QStringLiteral("0");
    frmAskDeleteNulls dialog(parent);
    dialog.exec();
    bool ok = false;
    const int answer = programState().dialogResult.toInt(&ok);
    // An answer that does not parse counts as 0, "Don't Load".
    return ok ? answer : 0;
}

} // namespace lumvo
