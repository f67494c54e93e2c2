/*
 * Collects a file name from a text box, turns it into a path in the send folder and passes that
 * path to a callback, over and over until the dialog is finished. The name reaches `take()` either
 * from the timer, once the text has stopped changing, or from Enter. During a send the timer is
 * stopped and the window hidden, while `run()` keeps its own event loop going. The `finished`
 * signal ends that loop and sets `closed_`, which tells `take()` not to bring the window back.
 */
#include "transmit/ui/frmScanCode.h"

#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/DialogKeys.h"
#include "machines/ui/CaptionEditing.h"
#include "platform/EventYield.h"
#include "platform/ProgramFolders.h"
#include "platform/Prompts.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace lumvo {

namespace {

// A few bars of a barcode, drawn rather than shipped.
QPixmap barcodePicture() {
    QPixmap picture(64, 40);
    picture.fill(Qt::white);
    QPainter paint(&picture);
    // Entries are bar and gap in turn, each followed by one extra pixel. The first bar covers x 4
    // and 5, the gap of 1 then moves x from 7 to 9, and the next bar, 3 wide, starts there.
    const int widths[] = {2, 1, 3, 1, 1, 2, 1, 3, 2, 1, 1, 2, 3, 1, 2, 1, 1, 3, 1, 2};
    int x = 4;
    bool bar = true;
    for (int w : widths) {
        if (bar)
            paint.fillRect(x, 4, w, 32, Qt::black);
        x += w + 1;
        bar = !bar;
    }
    return picture;
}

// Read afresh for each name, with the program folder as the fallback.
QString sendDirectory() {
    return GetSettingX(programState().machineSection, QStringLiteral("SendDirectory"), platform::programFolder());
}

} // namespace

frmScanCode::frmScanCode(Sender send, QWidget* parent) : QDialog(parent), send_(std::move(send)) {
    setObjectName(QStringLiteral("frmScanCode"));
    setWindowTitle(QStringLiteral("Scanner"));
    useFixedDialogFrame(this);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(barcodePicture());
    Label1 = new QLabel(QStringLiteral("&Scan In The Filename"), this);
    Label1->setObjectName(QStringLiteral("Label1(0)"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMinimumWidth(220);
    Label1->setBuddy(Text1);
    editCaptionOn(Label1, CaptionTrigger::DoubleClick);
    Command1 = new QPushButton(QStringLiteral("Cancel"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAutoDefault(false);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(250);

    connect(Command1, &QPushButton::clicked, this, &frmScanCode::Command1_Click);
    connect(Timer1, &QTimer::timeout, this, &frmScanCode::Timer1_Timer);
    connect(Text1, &QLineEdit::returnPressed, this, [this] { take(Text1->text()); });
    connect(this, &QDialog::finished, this, [this] { closed_ = true; });

    auto* top = new QHBoxLayout;
    top->addWidget(Image1);
    auto* input = new QVBoxLayout;
    input->addWidget(Label1);
    input->addWidget(Text1);
    top->addLayout(input);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    applyCaptions(this);
    Timer1->start();
}

// The loop is ended by `finished`, which hiding does not emit. Modality is set before `show()`
// because it has no effect on a window already visible.
void frmScanCode::run() {
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    setWindowModality(Qt::ApplicationModal);
    show();
    Text1->setFocus();
    loop.exec();
}

// The name is checked before the disk is touched: "..\A.NC" fails on its backslash. `isFile()` is
// false for a missing file and for a folder, so both give an empty path.
QString frmScanCode::scannedPath(const QString& sendDirectory, const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32 || c.unicode() == 127)
            return {};
    }
    const QString path = AddDirSep(QString(sendDirectory)) + name;
    return QFileInfo(path).isFile() ? path : QString();
}

// A name is taken when two ticks in a row see the same text. If the last key arrives just after
// one tick, the next tick records the text and the one after takes it, so the wait is between 250
// and 500 milliseconds.
void frmScanCode::Timer1_Timer() {
    const QString text = Text1->text();
    if (text.isEmpty() || text != seenAtLastTick_) {
        // A scan still arriving: wait until the box keeps its text for a whole tick.
        seenAtLastTick_ = text;
        return;
    }
    take(text);
}

void frmScanCode::take(const QString& name) {
    // Forgets the text, so that the same name scanned again has to settle anew.
    seenAtLastTick_.clear();
    if (name.isEmpty())
        return;
    const QString directory = sendDirectory();
    const QString path = scannedPath(directory, name);
    if (path.isEmpty()) {
        platform::prompts().message(QStringLiteral("File ") + AddDirSep(QString(directory)) + name +
                                        QStringLiteral(" Does Not Exist"),
                                    platform::Buttons::Ok, platform::Icon::Critical, platform::programTitle());
        Text1->clear();
        return;
    }
    // The box is emptied and the timer stopped before the callback, since events handled during a
    // send could otherwise start a second one from a tick. Yielding lets the hiding take effect
    // first.
    Text1->clear();
    Timer1->stop();
    hide();
    platform::yieldEventsNow();
    if (send_)
        send_(path);
    // The dialog may have been finished while the callback ran; showing it again would bring up a
    // window whose loop has ended.
    if (closed_)
        return;
    show();
    platform::yieldEventsNow();
    Text1->setFocus();
    Timer1->start();
}

void frmScanCode::Command1_Click() {
    reject();
}

void frmScanCode::reject() {
    // Stopped first, so that no tick can take a name once the dialog is closing.
    Timer1->stop();
    QDialog::reject();
}

void frmScanCode::keyPressEvent(QKeyEvent* event) {
    forwardHelpKey(objectName(), *event);
    QDialog::keyPressEvent(event);
}

} // namespace lumvo
