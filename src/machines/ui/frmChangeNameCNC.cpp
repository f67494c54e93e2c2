/*
 * Asks for one line of text and passes it on through programState().dialogResult. Ok stores the
 * text and accepts, while Cancel, Esc and the close box all end in reject(), which clears the
 * result before the window closes. An opener can therefore read dialogResult without looking at
 * the dialog's return code.
 */
#include "machines/ui/frmChangeNameCNC.h"

#include "foundation/ProgramState.h"
#include "foundation/ui/DialogKeys.h"
#include "machines/ui/CaptionEditing.h"
#include "machines/ui/DialogButtons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumvo {

frmChangeNameCNC::frmChangeNameCNC(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmChangeNameCNC"));
    setWindowTitle(QStringLiteral("Enter Name Of CNC"));
    useFixedDialogFrame(this);
    setModal(true);

    Label1 = new QLabel(QStringLiteral("Enter name of CNC machine"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Text1 = new QLineEdit(QStringLiteral("Text1"), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMinimumWidth(260);
    Label1->setBuddy(Text1);
    editCaptionOn(Label1, CaptionTrigger::Click);
    makeCommand1(this, Command1, QStringLiteral("Ok"), QStringLiteral("Cancel"), [this](int i) { Command1_Click(i); });
    Command1[0]->setDefault(true);
    cmdLanguageSelect = languageSelectButton(this);

    auto* buttons = bottomButtonRow(cmdLanguageSelect, {Command1[0], Command1[1]});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Text1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Text1->setFocus();
    applyCaptions(this);
}

void frmChangeNameCNC::Command1_Click(int index) {
    if (index != 0) {
        reject();
        return;
    }
    // The empty text is what a cancel reports, so it cannot also be an answer and the window stays
    // open. The text is not trimmed: a single blank passes and is stored as typed.
    if (Text1->text().isEmpty())
        return;
    programState().dialogResult = Text1->text();
    accept();
}

void frmChangeNameCNC::reject() {
    programState().dialogResult.clear();
    QDialog::reject();
}

} // namespace lumvo
