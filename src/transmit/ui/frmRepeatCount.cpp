/*
 * Asks for a repeat count through an editable drop-down and leaves the answer in
 * `programState().dialogResult`. Keys are filtered while typing, but pasted text gets past the
 * filter, so `Command1_Click` checks the whole text again on Ok. A refused value shows a message
 * and keeps the dialog open; a good one is stored before `accept()`. Any way out through
 * `reject()` empties the result.
 */
#include "transmit/ui/frmRepeatCount.h"

#include "foundation/ProgramState.h"
#include "foundation/ValueReaders.h"
#include "foundation/modText.h"
#include "foundation/ui/DialogKeys.h"
#include "foundation/ui/DialogParts.h"
#include "machines/ui/CaptionEditing.h"
#include "machines/ui/DialogButtons.h"
#include "platform/Prompts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumvo {

namespace {

constexpr qint64 largestCount = 32000;

void refuse(const QString& text) {
    platform::prompts().message(text, platform::Buttons::Ok, platform::Icon::None, platform::programTitle());
}

} // namespace

frmRepeatCount::frmRepeatCount(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmRepeatCount"));
    setWindowTitle(QStringLiteral("Enter Repeat Count"));
    useFixedDialogFrame(this);
    setModal(true);

    Frame1 = dialog::frame(QStringLiteral("Frame1"), QStringLiteral("Enter Repeat Count"), this);
    Combo1 = dialog::dropDown(QStringLiteral("Combo1"), Frame1);
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    // The list is just a shortcut and starts at 2; 1 and values above 100 can still be typed, up
    // to `largestCount`.
    for (int n = 2; n <= 100; ++n)
        Combo1->addItem(QString::number(n));
    Combo1->setCurrentIndex(0);
    // In an editable combo box the keys go to the inner line edit, so the filter has to sit there
    // and not on the box.
    Combo1->lineEdit()->installEventFilter(this);
    makeCommand1(this, Command1, QStringLiteral("Ok"), QStringLiteral("Cancel"), [this](int i) { Command1_Click(i); });
    Command1[0]->setDefault(true);

    auto* inFrame = new QVBoxLayout(Frame1);
    inFrame->addWidget(Combo1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(bottomButtonRow(nullptr, {Command1[0], Command1[1]}));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Combo1->setFocus();
    applyCaptions(this);
}

void frmRepeatCount::Command1_Click(int index) {
    if (index != 0) {
        reject();
        return;
    }
    QString text = Combo1->currentText();
    if (text.contains(QLatin1Char('.'))) {
        refuse(QStringLiteral("Cannot Be Decimal"));
        return;
    }
    // Commas are removed before the number is read, so "32,001" is judged as 32001 and refused
    // rather than read as 32.
    text = replaceAllText(replaceAllText(text, QStringLiteral("."), QString()), QStringLiteral(","), QString());
    const qint64 value = leadingInteger(text);
    if (value < 1 || value > largestCount) {
        refuse(QStringLiteral("Invalid Value - Must Be Between 1 and 32000"));
        return;
    }
    programState().dialogResult = QString::number(value);
    accept();
}

void frmRepeatCount::reject() {
    // Cleared before closing, so the caller cannot mistake the result of an earlier dialog for a
    // count given here.
    programState().dialogResult.clear();
    QDialog::reject();
}

// Typed characters are digits, Backspace and "." only; editing keys and pasting pass.
bool frmRepeatCount::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        // Arrow keys carry no text and Ctrl or Alt combinations are exempt, so they pass.
        // Backspace is not printable and is named separately so that it goes through the same
        // test.
        const bool character = typed.size() == 1 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
                               (typed[0].isPrint() || typed[0] == QChar(8));
        // Returning true swallows the key before the line edit sees it.
        if (character && !allowNumbersOnly(typed[0].unicode()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmRepeatCount::keyPressEvent(QKeyEvent* event) {
    forwardHelpKey(objectName(), *event);
    QDialog::keyPressEvent(event);
}

} // namespace lumvo
