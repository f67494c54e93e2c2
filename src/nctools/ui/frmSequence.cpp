/*
 * Edits the resequencing options of the current machine and renumbers the text in the current
 * editor. The constructor loads the stored values and only then connects the change signals, so
 * changed_ tells of the operator's edits alone. Command1_Click passes the button to
 * runStoreCancel, which gets store() as a callback, and goes on to the run if that returns true.
 * Start, increment and the N choice go to transformLines straight from the controls, while the
 * other options reach it through the stored keys.
 */
#include "nctools/ui/frmSequence.h"

#include "foundation/NumberText.h"
#include "foundation/modText.h"
#include "foundation/ui/DialogKeys.h"
#include "foundation/ui/DialogParts.h"
#include "foundation/ui/modLanguage.h"
#include "machines/MachineProfile.h"
#include "machines/ui/CaptionEditing.h"
#include "machines/ui/DialogButtons.h"
#include "nctools/ui/LineTools.h"
#include "platform/EventYield.h"
#include "platform/ui/EditControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumvo::nctools {

namespace {

// A stored list index, or no selection when it names no item.
void selectStored(QComboBox* list, qint64 index) {
    // The range is checked on the 64-bit value before it is narrowed to int, so a huge stored
    // number can't wrap round to a valid index.
    list->setCurrentIndex(index >= 0 && index < list->count() ? int(index) : -1);
}

} // namespace

frmSequence::frmSequence(ToolRunHost& host, QWidget* parent) : QDialog(parent), host_(host) {
    setObjectName(QStringLiteral("frmSequence"));
    setWindowTitle(QStringLiteral("Resequence NC File"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    Frame1 = dialog::frame(QStringLiteral("Frame1"), QStringLiteral("Sequencing Options"), this);
    // The order has to match controls[] further down, where label i becomes the buddy of control
    // i. The "&" marks the letter that, with Alt, moves the focus to that control.
    const char* const labels[7] = {"Block &Start Number",
                                   "Block &Increment",
                                   "Block& Numbers Use N (eg N100)",
                                   "Blan&k Lines",
                                   "I&gnore Blocks Starting With",
                                   "&Restart Blocks Starting With",
                                   "Leading &Zeroes"};
    for (int i = 0; i < 7; ++i)
        Label1[i] = dialog::label(QStringLiteral("Label1(%1)").arg(i), QString::fromLatin1(labels[i]));

    const char* const numberTips[2] = {"Enter Block Start Number, Usually 10", "Enter Block Incrementr, Usually 10"};
    for (int i = 0; i < 2; ++i) {
        txtResequence[i] = dialog::lineEdit(QStringLiteral("txtResequence(%1)").arg(i), Frame1);
        txtResequence[i]->setToolTip(QString::fromLatin1(numberTips[i]));
        // Sends the key presses of both number boxes through eventFilter before the boxes see
        // them.
        txtResequence[i]->installEventFilter(this);
    }
    chkUseN = dialog::checkBox(QStringLiteral("chkUseN"), Frame1);
    chkUseN->setToolTip(QStringLiteral("Do your Block Numbers Have N ? - Usually YES"));
    cmbBlankLines = dialog::dropDown(QStringLiteral("cmbBlankLines"), Frame1);
    cmbBlankLines->setToolTip(QStringLiteral("How Do You Want To Treat Blank Lines In Your Program ?"));
    txtIgnore = dialog::lineEdit(QStringLiteral("txtIgnore"), Frame1);
    txtIgnore->setToolTip(QStringLiteral("Enter Any Characters You Wish To Ignore - For Example enter @:/O - This "
                                         "ignores all blocks that start with ANY of these characters"));
    txtRestart = dialog::lineEdit(QStringLiteral("txtRestart"), Frame1);
    txtRestart->setToolTip(QStringLiteral("Restart Block Count If Block Starts With ANY of these characters"));
    cmbLeadingZeroes = dialog::dropDown(QStringLiteral("cmbLeadingZeroes"), Frame1);
    cmbLeadingZeroes->setToolTip(QStringLiteral("Format the block number, eg N10 N010 N0010"));

    const char* const buttons[3] = {"&Resequence", "&Store", "&Cancel"};
    for (int i = 0; i < 3; ++i) {
        Command1[i] = dialog::button(QStringLiteral("Command1(%1)").arg(i), QString::fromLatin1(buttons[i]), this);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    cmdLanguageSelect = languageSelectButton(this);

    // One entry per label, in the same order: label 3, "Blank Lines", belongs to cmbBlankLines.
    QWidget* controls[7] = {txtResequence[0], txtResequence[1], chkUseN,         cmbBlankLines,
                            txtIgnore,        txtRestart,       cmbLeadingZeroes};
    QGridLayout* grid = dialog::grid(Frame1);
    for (int i = 0; i < 7; ++i) {
        Label1[i]->setBuddy(controls[i]);
        dialog::addRow(grid, Label1[i], controls[i]);
        editCaptionOn(Label1[i], CaptionTrigger::DoubleClick);
    }
    editCaptionOn(Frame1, CaptionTrigger::DoubleClick);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(bottomButtonRow(cmdLanguageSelect, {Command1[0], Command1[1], Command1[2]}));
    // The dialog takes the size its layout asks for and can't be resized by hand, so longer
    // captions widen it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Load: the lists, then the stored values; the change events they fire do not count.
    for (const char* item : {"1", "2", "3", "4", "5", "6"})
        cmbLeadingZeroes->addItem(QString::fromLatin1(item));
    // The position in this list is what gets stored: 0 resequences blank lines, 1 leaves them out
    // of the numbering and 2 deletes them. A new item belongs at the end, or stored choices change
    // their meaning.
    for (const char* item : {"Resequence", "Dont Resequence", "Delete"})
        cmbBlankLines->addItem(QString::fromLatin1(item));
    const MachineSettings machine = MachineSettings::current();
    txtResequence[0]->setText(machine.text(QStringLiteral("SeqStart")));
    // The key "SeqEnd" holds the increment, not a last block number; store() writes it the same
    // way.
    txtResequence[1]->setText(machine.text(QStringLiteral("SeqEnd")));
    // The stored value is the list index, not the number shown: 2 selects the item "3".
    selectStored(cmbLeadingZeroes, machine.number(QStringLiteral("SeqZeroes")));
    dialog::setCheckValue(chkUseN, machine.number(QStringLiteral("UseN")));
    txtIgnore->setText(machine.text(QStringLiteral("SeqIgnore")));
    txtRestart->setText(machine.text(QStringLiteral("SeqRestart")));
    selectStored(cmbBlankLines, machine.number(QStringLiteral("SeqStripBlankLines")));

    const auto setChanged = [this] { changed_ = true; };
    for (QLineEdit* box : {txtResequence[0], txtResequence[1], txtIgnore, txtRestart})
        connect(box, &QLineEdit::textChanged, this, setChanged);
    // clicked comes from the operator's own clicks and not from setChecked, unlike the change
    // signals of the other controls.
    connect(chkUseN, &QCheckBox::clicked, this, setChanged);
    connect(cmbBlankLines, &QComboBox::currentIndexChanged, this, setChanged);
    connect(cmbLeadingZeroes, &QComboBox::currentIndexChanged, this, setChanged);
    changed_ = false;
    applyCaptions(this);
}

// Writes the same seven keys that the constructor reads, so a key changed in one place has to
// change in the other. The two lists are stored by index, with -1 when nothing is selected.
void frmSequence::store() {
    const MachineSettings machine = MachineSettings::current();
    machine.setText(QStringLiteral("SeqStart"), txtResequence[0]->text());
    machine.setText(QStringLiteral("SeqEnd"), txtResequence[1]->text());
    machine.setIndex(QStringLiteral("SeqZeroes"), cmbLeadingZeroes->currentIndex());
    machine.setNumber(QStringLiteral("UseN"), dialog::checkValue(chkUseN));
    machine.setIndex(QStringLiteral("SeqStripBlankLines"), cmbBlankLines->currentIndex());
    machine.setText(QStringLiteral("SeqIgnore"), txtIgnore->text());
    machine.setText(QStringLiteral("SeqRestart"), txtRestart->text());
    changed_ = false;
}

void frmSequence::Command1_Click(int index) {
    if (!runStoreCancel(*this, index, changed_, [this] { store(); }))
        return;
    platform::yieldEventsNow();
    platform::EditControl* editor = host_.currentEditor();
    // Without an editor, or with an empty one, there is nothing to renumber, and the dialog just
    // closes.
    if (editor && editor->TextLength() > 0) {
        // Taken from the boxes and not from the stored keys, so values the operator chose not to
        // store still count for this run.
        const double start = valNumber(txtResequence[0]->text());
        const double increment = valNumber(txtResequence[1]->text());
        const bool useN = dialog::checkValue(chkUseN) == 1;
        // Held to the end of this block, so it covers the whole run and is released before the
        // dialog closes.
        ToolWindowLock lock(host_);
        transformLines(host_, LineMode::Resequence, start, increment, useN);
    }
    accept();
}

bool frmSequence::eventFilter(QObject* watched, QEvent* event) {
    // The number boxes take digits, Backspace and "." only; anything else typed is refused with a word.
    if (event->type() == QEvent::KeyPress && (watched == txtResequence[0] || watched == txtResequence[1])) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Tab, Enter and Esc keep their dialog meaning; Ctrl keys (copy, paste) are not typing.
        const int code = text.isEmpty() ? 0 : text[0].unicode();
        const bool typed = code == 8 || (code >= 32 && code < 256);
        // allowNumbersOnly stands last in the condition, so it is asked about typed characters
        // alone. Returning true keeps the refused key from reaching the box.
        if (typed && !(key->modifiers() & Qt::ControlModifier) && !allowNumbersOnly(code))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmSequence::keyPressEvent(QKeyEvent* event) {
    // The event goes on to QDialog afterwards, so Esc and Enter still work as in other dialogs.
    forwardHelpKey(objectName(), *event);
    QDialog::keyPressEvent(event);
}

} // namespace lumvo::nctools
