/*
 * Builds a modal dialog with two text boxes and hands the bytes of the upper one to a
 * CustomStringSend working on the same serial port. Each box is paired with a Held record, so
 * boxBytes can give back exactly what setBoxBytes stored until the text is edited. Loaded text
 * enters the lower box, may be turned into decimal codes there, and reaches the upper box through
 * Copy. A send disables both frames for its duration, and the Quit button reads that state to
 * choose between stopping the send and closing the dialog.
 */
#include "transmit/ui/frmSendCustom.h"

#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/ui/DialogKeys.h"
#include "foundation/ui/DialogParts.h"
#include "machines/ControlCodeList.h"
#include "machines/ui/CaptionEditing.h"
#include "machines/ui/frmAltChars.h"
#include "platform/EventYield.h"
#include "platform/Prompts.h"
#include "platform/SerialPort.h"
#include "transmit/SendCommon.h"
#include "transmit/ui/frmPaceData.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace lumvo {

namespace {

using sending::statusLine;

void invalidString() {
    platform::prompts().message(QStringLiteral("Invalid String"), platform::Buttons::Ok, platform::Icon::Exclamation,
                                platform::programTitle());
}

// How bytes are shown in a box: Latin-1, each line end one line break.
QString shownForm(const QByteArray& bytes) {
    QString text = QString::fromLatin1(bytes);
    // CR LF pairs must go first: were lone CRs replaced before them, "A\r\nB" would show two line
    // breaks instead of one.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

constexpr qint64 openLimit = 1024;

} // namespace

// The port is held by reference and shared with sender_, so it must outlive the dialog.
frmSendCustom::frmSendCustom(platform::SerialPort& port, QWidget* parent)
    : QDialog(parent), SaxComm1(port), sender_(port) {
    setObjectName(QStringLiteral("frmSendCustom"));
    setWindowTitle(QStringLiteral("Send String"));
    useFixedDialogFrame(this);
    setModal(true);
    if (parent)
        setWindowIcon(parent->windowIcon());

    Frame2 = dialog::frame(QStringLiteral("Frame2"), QStringLiteral("Data To Send To CNC :"), this);
    Text1 = new QPlainTextEdit(Frame2);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMinimumWidth(360);
    Text1->setFixedHeight(Text1->fontMetrics().lineSpacing() * 5 + 12); // five lines
    // Tab moves to the next control, so a tab character gets into the box only by pasting or
    // loading.
    Text1->setTabChangesFocus(true);
    Text3 = dialog::lineEdit(QStringLiteral("Text3"), Frame2);
    Text3->setReadOnly(true);
    Option1[0] = new QRadioButton(QStringLiteral("Send As ASCII Codes"), Frame2);
    Option1[1] = new QRadioButton(QStringLiteral("Send As Literal Text"), Frame2);
    for (int i = 0; i < 2; ++i)
        Option1[i]->setObjectName(QStringLiteral("Option1(%1)").arg(i));
    Option1[0]->setChecked(true);
    lblCaption1 = dialog::label(QStringLiteral("lblCaption(1)"), QStringLiteral("Character Delay :"));
    Combo1 = dialog::dropDown(QStringLiteral("Combo1"), Frame2);
    // 501 entries from 0 to 500, whose text sendOrPace reads back as the delay number.
    for (int ms = 0; ms <= 500; ++ms)
        Combo1->addItem(QString::number(ms));
    Combo1->setCurrentIndex(0);
    const struct {
        const char* caption;
        const char* tip;
    } buttons[] = {
        {"Codes", "Select ASCII Codes"},
        {"Send", "Send Data To CNC"},
        {"Convert", "Convert Data Into ASCII Format"},
        {"Pace", "Manually Pace Data To CNC"},
        {"Open", "Open Up A Text File To Send To CNC"},
        {"Copy", "Copy From Window To Main Data Window"},
    };
    const auto makeButton = [&](int i, QWidget* frame) {
        Command1[i] = dialog::button(QStringLiteral("Command1(%1)").arg(i), QString::fromLatin1(buttons[i].caption),
                                     frame, QString::fromLatin1(buttons[i].tip));
        // The index is captured by value because the click comes long after makeButton and its
        // arguments are gone.
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    };
    for (int i : {0, 1, 3})
        makeButton(i, Frame2);
    Frame1 = dialog::frame(QStringLiteral("Frame1"), QStringLiteral("Convert Data To ASCII Character Format :"), this);
    Text2 = new QPlainTextEdit(Frame1);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setMinimumWidth(360);
    Text2->setFixedHeight(Text2->fontMetrics().lineSpacing() * 5 + 12); // five lines
    Text2->setTabChangesFocus(true);
    for (int i : {2, 4, 5})
        makeButton(i, Frame1);
    Command2 = dialog::button(QStringLiteral("Command2"), QStringLiteral("Quit"), this);
    connect(Command2, &QPushButton::clicked, this, &frmSendCustom::Command2_Click);
    connect(Text1, &QPlainTextEdit::selectionChanged, this, &frmSendCustom::previewSelection);

    auto* options = new QHBoxLayout;
    options->addWidget(Option1[0]);
    options->addWidget(Option1[1]);
    options->addStretch();
    options->addWidget(lblCaption1);
    options->addWidget(Combo1);
    auto* sendButtons = new QHBoxLayout;
    sendButtons->addStretch();
    for (int i : {0, 1, 3})
        sendButtons->addWidget(Command1[i]);
    auto* inFrame2 = new QVBoxLayout(Frame2);
    inFrame2->addWidget(Text1);
    inFrame2->addWidget(Text3);
    inFrame2->addLayout(options);
    inFrame2->addLayout(sendButtons);
    auto* convertButtons = new QHBoxLayout;
    convertButtons->addStretch();
    for (int i : {2, 4, 5})
        convertButtons->addWidget(Command1[i]);
    auto* inFrame1 = new QVBoxLayout(Frame1);
    inFrame1->addWidget(Text2);
    inFrame1->addLayout(convertButtons);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame2);
    layout->addWidget(Frame1);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Called by the sender during a paced send to ask about one step. The wait cursor set by
    // sendOrPace is popped while the operator decides and pushed again afterwards, which keeps the
    // cursor stack balanced for the final restore there.
    sender_.setPacer([this](const CustomStringSend::PaceStep& step) {
        // A marker that is neither "0" nor "-1": if the pace window leaves it untouched, the
        // answer falls through to cancel.
        programState().dialogResult = QStringLiteral("~");
        QApplication::restoreOverrideCursor();
        frmPaceData pace(this);
        pace.Label1->setText(step.position == 1 ? QStringLiteral("Click To Send Character ")
                                                : QStringLiteral("Click To Send Next Character "));
        pace.Label2->setText(QStringLiteral("[") + step.display + QStringLiteral("]"));
        pace.Text1->setPlainText(step.alreadySent);
        // Scrolls to the latest characters when the text already sent is longer than the box.
        pace.Text1->moveCursor(QTextCursor::End);
        pace.exec();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const QString answer = programState().dialogResult;
        if (answer == QLatin1String("0"))
            return CustomStringSend::PaceAnswer::sendCharacter;
        if (answer == QLatin1String("-1"))
            return CustomStringSend::PaceAnswer::runThrough;
        return CustomStringSend::PaceAnswer::cancel;
    });
    applyCaptions(this);
    Text1->setFocus();
}

// Unedited text returns the held bytes; anything else is rebuilt character by character. With
// "A\nB" loaded, the untouched box gives those 3 bytes, but adding a C gives "A\r\nBC", because
// after an edit every line break becomes CR LF, including those that were a lone LF or CR.
std::optional<QByteArray> frmSendCustom::boxBytes(const QPlainTextEdit* box) const {
    // Slot 1 belongs to Text2 and slot 0 to any other box, so only Text1 and Text2 may be passed.
    const Held& held = held_[box == Text2 ? 1 : 0];
    const QString text = box->toPlainText();
    if (text == held.shown && !held.shown.isEmpty())
        return held.bytes;
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            bytes += "\r\n";
        else if (c.unicode() > 255)
            return std::nullopt;
        else
            bytes += char(c.unicode());
    }
    return bytes;
}

void frmSendCustom::setBoxBytes(QPlainTextEdit* box, const QByteArray& bytes) {
    Held& held = held_[box == Text2 ? 1 : 0];
    box->setPlainText(shownForm(bytes));
    held.bytes = bytes;
    // Read back from the box rather than taken from shownForm, since the widget may return text
    // slightly changed (a no-break space comes back as a plain space) and the comparison in
    // boxBytes would then fail on an unedited box.
    held.shown = box->toPlainText();
}

void frmSendCustom::Command1_Click(int index) {
    programState().dialogResult.clear();
    switch (index) {
    case 0: { // Codes
        const QString current = QString::fromLatin1(boxBytes(Text1).value_or(QByteArray()));
        const std::optional<QString> list = pickControlCodes(current, this);
        if (!list)
            return;
        // The list is checked only in ASCII code mode and before the box is written, so a refused
        // list leaves Text1 as it was.
        if (Option1[0]->isChecked() && !CustomStringSend::preCheckBeforeSavingOK(*list)) {
            invalidString();
            return;
        }
        setBoxBytes(Text1, list->toLatin1());
        break;
    }
    case 1:
        sendOrPace(false);
        return;
    case 3:
        sendOrPace(true);
        return;
    case 2: { // Convert
        const std::optional<QByteArray> bytes = boxBytes(Text2);
        if (!bytes) {
            invalidString();
            return;
        }
        QStringList codes;
        // The cast keeps bytes above 127 positive: 233 would print as -23 where char is signed.
        // "G1" and a typed line break become "71,49,13,10"; converting again encodes the digits
        // and commas themselves.
        for (char c : *bytes)
            codes << QString::number(uchar(c));
        setBoxBytes(Text2, codes.join(QLatin1Char(',')).toLatin1());
        break;
    }
    case 4: { // Open
        MainWindowLink* link = mainWindowLink();
        const QString file =
            link ? link->OpenCNCFile(QStringLiteral("SendDirectory"), QStringLiteral("Open File")) : QString();
        if (file.isEmpty() || file.contains(QChar(0)))
            return;
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return;
        // Takes at most the first 1024 bytes; the rest of a longer file is left out without a
        // message.
        setBoxBytes(Text2, in.read(openLimit));
        break;
    }
    case 5: { // Copy
        const std::optional<QByteArray> bytes = boxBytes(Text2);
        if (!bytes) {
            invalidString();
            return;
        }
        setBoxBytes(Text1, *bytes);
        break;
    }
    default:
        return;
    }
    // Reached only when a box was filled; refusals, cancelled picks and both kinds of send return
    // earlier.
    statusLine(QStringLiteral("Ready"));
}

// Quit lies outside both frames and stays clickable during the send. The stop flag is cleared
// first so that an earlier stop does not carry over.
void frmSendCustom::sendOrPace(bool paced) {
    programState().stopRequested = false;
    Frame2->setEnabled(false);
    Frame1->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets the disabled frames and the cursor appear before the send begins.
    platform::yieldEventsNow();
    const std::optional<QByteArray> text = boxBytes(Text1);
    if (!text)
        invalidString();
    else
        sender_.send(*text, Option1[0]->isChecked(), Combo1->currentText().toInt(), paced);
    Frame1->setEnabled(true);
    Frame2->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

void frmSendCustom::Command2_Click() {
    // A disabled Frame1 means a send is running: the click only requests a stop and the dialog
    // stays open, so closing takes another click once the send has returned.
    if (!Frame1->isEnabled()) {
        programState().stopRequested = true;
        return;
    }
    programState().stopRequested = false;
    SaxComm1.clearOutput();
    SaxComm1.clearInput();
    // The base version is named explicitly because this class's reject calls back into this
    // method.
    QDialog::reject();
}

void frmSendCustom::reject() {
    Command2_Click();
}

// Trims one comma from each end, so selecting ",71,49," previews "71,49". An empty selection
// leaves the last preview standing.
void frmSendCustom::previewSelection() {
    QString selected = Text1->textCursor().selectedText();
    if (selected.isEmpty())
        return;
    if (selected.startsWith(QLatin1Char(',')))
        selected.remove(0, 1);
    if (selected.endsWith(QLatin1Char(',')))
        selected.chop(1);
    Text3->setText(QString::fromLatin1(ParseIntoString(selected)));
}

void frmSendCustom::keyPressEvent(QKeyEvent* event) {
    // The object name set in the constructor identifies this dialog to the help handling, so
    // renaming it changes what is passed here.
    forwardHelpKey(objectName(), *event);
    QDialog::keyPressEvent(event);
}

} // namespace lumvo
