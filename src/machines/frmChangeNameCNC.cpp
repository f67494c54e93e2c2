/*
 * Asks for a machine name in a modal dialog and passes the answer on through the shared
 * programState().dialogResult. Ok writes the typed text there and accepts, while Cancel goes
 * through the overridden reject(), which empties it. The caller must therefore read dialogResult
 * after the dialog ends and before another dialog writes to it.
 */
#include "machines/frmChangeNameCNC.h"

#include "foundation/DialogKeys.h"
#include "foundation/ProgramState.h"
#include "machines/CaptionEditing.h"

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
    Command1[0] = new QPushButton(QStringLiteral("Ok"), this);
    Command1[0]->setDefault(true);
    Command1[1] = new QPushButton(QStringLiteral("Cancel"), this);
    Command1[1]->setAutoDefault(false);
    for (int i = 0; i < 2; ++i) {
        Command1[i]->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    cmdLanguageSelect = languageSelectButton(this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdLanguageSelect, 0, Qt::AlignBottom);
    buttons->addStretch(1);
    buttons->addWidget(Command1[0]);
    buttons->addWidget(Command1[1]);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Text1);
    layout->addLayout(buttons);
    // The layout holds the window at its size hint, so the window follows a caption that grows or
    // shrinks in translation.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Text1->setFocus();
    // Runs last because the controls and their built-in texts must exist before captions can be
    // applied to them.
    applyCaptions(this);
}

void frmChangeNameCNC::Command1_Click(int index) {
    if (index != 0) {
        reject();
        return;
    }
    // An empty name leaves the dialog open and dialogResult untouched, so an accepted dialog never
    // delivers an empty text.
    if (Text1->text().isEmpty())
        return;
    programState().dialogResult = Text1->text();
    accept();
}

// QDialog also sends Escape and the title bar's close button here, so clearing the result at this
// point covers them as well as Cancel.
void frmChangeNameCNC::reject() {
    programState().dialogResult.clear();
    QDialog::reject();
}

} // namespace lumvo
