/*
 * Builds a modal prompt whose buttons leave their answer in the shared programState().dialogResult
 * and then close it. A button passes its index to Command1_Click, and Esc or closing the window
 * gets there through reject(), as index 2. Label2 and Text1 are public and start out empty.
 */
#include "transmit/ui/frmPaceData.h"

#include "foundation/ProgramState.h"
#include "foundation/ui/DialogKeys.h"
#include "foundation/ui/DialogParts.h"
#include "machines/ui/CaptionEditing.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumvo {

frmPaceData::frmPaceData(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPaceData"));
    setWindowTitle(QStringLiteral("Pace Data"));
    useFixedDialogFrame(this);
    setModal(true);

    Label1 = new QLabel(QStringLiteral("Click To Send Character "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont big = Label2->font();
    big.setPointSize(12);
    Label2->setFont(big);
    Label2->setStyleSheet(QStringLiteral("color: red;"));
    Label2->setAlignment(Qt::AlignCenter);
    Frame1 = dialog::frame(QStringLiteral("Frame1"), QStringLiteral("Data Already Sent"), this);
    Text1 = new QPlainTextEdit(Frame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setMinimumWidth(300);
    Text1->setFixedHeight(Text1->fontMetrics().lineSpacing() * 4 + 12); // four lines
    const char* captions[] = {"Send Character", "Run Through", "Cancel"};
    // The index ties a caption to its entry in answers in Command1_Click, so both lists must keep
    // the same order.
    for (int i = 0; i < 3; ++i) {
        Command1[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        Command1[i]->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        // i is captured by value; a reference would dangle once the loop ends.
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    Command1[0]->setDefault(true);

    auto* inFrame = new QVBoxLayout(Frame1);
    inFrame->addWidget(Text1);
    auto* top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(Label2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : Command1)
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    applyCaptions(this);
}

void frmPaceData::Command1_Click(int index) {
    static const char* const answers[] = {"0", "-1", "~"};
    // Stored before the dialog closes, so the answer is already there when a waiting exec()
    // returns.
    programState().dialogResult = QString::fromLatin1(answers[index]);
    if (index == 2)
        QDialog::reject();
    else
        accept();
}

// Without this override, Esc would close the dialog and leave an earlier answer in dialogResult.
void frmPaceData::reject() {
    Command1_Click(2);
}

void frmPaceData::keyPressEvent(QKeyEvent* event) {
    forwardHelpKey(objectName(), *event);
    // The base class turns Enter into a click on the default button and Esc into reject().
    QDialog::keyPressEvent(event);
}

} // namespace lumvo
