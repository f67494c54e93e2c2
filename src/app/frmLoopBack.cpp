/*
 * Runs a send-and-poll cycle on a second port object that uses the main window's port name. The
 * constructor builds the controls, closes a kept-alive main port, opens its own and starts the
 * timer. Each tick then moves what has arrived into box 1, while the first button writes a line to
 * the port and shows it in box 0. Quit, Esc and the exit for a closed port all end in done, which
 * closes the test port before the main layer may open its own again.
 */
#include "app/frmLoopBack.h"

#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "platform/Clock.h"
#include "platform/KeyCodes.h"
#include "platform/Prompts.h"
#include "platform/SerialPort.h"
#include "seriallink/PortLayer.h"
#include "seriallink/SerialSettings.h"
#include "seriallink/ui/TransferDisplay.h"

#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace lumvo {

namespace {

QPlainTextEdit* terminalBox(QWidget* parent, int index, const QColor& text) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(QStringLiteral("Text1(%1)").arg(index));
    box->setReadOnly(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Text, text);
    box->setPalette(palette);
    box->setMinimumSize(360, 120);
    return box;
}

} // namespace

frmLoopBack::frmLoopBack(platform::SerialPort& mainPort, PortLayer& mainLayer,
                         std::unique_ptr<platform::SerialPort> ownPort, QWidget* parent)
    : QDialog(parent), mainPort_(mainPort), mainLayer_(mainLayer), SaxComm1(std::move(ownPort)) {
    setObjectName(QStringLiteral("frmLoopBack"));
    setWindowTitle(QStringLiteral("Loopback Test"));
    // These hints ask for no close button, so Quit and Esc are the operator's ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    auto* column = new QVBoxLayout(this);
    // The frame number goes only into the object name; the box number picks the slot in Text1_.
    // Frame 3 thus holds box 0, the sent text.
    const struct {
        int frame;
        const char* caption;
        int box;
        QColor colour;
    } frames[] = {{3, "Data Transmitted", 0, QColor(0, 255, 0)}, {0, "Data Received", 1, QColor(255, 128, 0)}};
    Text1_.resize(2);
    for (const auto& f : frames) {
        auto* frame = new QGroupBox(QString::fromLatin1(f.caption), this);
        frame->setObjectName(QStringLiteral("frmStep(%1)").arg(f.frame));
        auto* inside = new QVBoxLayout(frame);
        Text1_[f.box] = terminalBox(frame, f.box, f.colour);
        inside->addWidget(Text1_[f.box]);
        column->addWidget(frame);
    }
    auto* buttons = new QHBoxLayout;
    for (const char* caption : {"Send Test String", "Quit", "Clear"}) {
        auto* button = new QPushButton(QString::fromLatin1(caption), this);
        // The count before the append, so the three captions get 0, 1 and 2, the cases of
        // Command1_Click. A caption put in between would shift the later ones.
        const int index = int(Command1_.size());
        button->setObjectName(QStringLiteral("Command1(%1)").arg(index));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, index] { Command1_Click(index); });
        Command1_ << button;
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
    // Enter or Space sends the test line at once.
    Command1_[0]->setFocus();

    timReceiveFile_ = new QTimer(this);
    timReceiveFile_->setObjectName(QStringLiteral("timReceiveFile"));
    timReceiveFile_->setInterval(250);
    connect(timReceiveFile_, &QTimer::timeout, this, &frmLoopBack::timReceiveFile_Timer);

    // Load: a kept-alive port is taken from the main window for the test.
    if (programState().keepAlive > 0 && mainPort_.isOpen()) {
        // Both port objects use the same port name, so this one must let go before openPortSilent
        // runs.
        mainPort_.setOpen(false);
        mainLayer_.setBreakOutBoxLights();
    }
    // A failed opening is not reported here: the first timer tick, 250 ms later, finds the port
    // closed and ends the test.
    openPortSilent();
    timReceiveFile_->start();
}

// Defined here because the header only declares SerialPort, and the unique_ptr needs the full type
// to delete it.
frmLoopBack::~frmLoopBack() = default;

// Closes its own port first, so the name and the settings are changed on a closed port. The result
// of the opening is not returned; callers ask isOpen.
void frmLoopBack::openPortSilent() {
    if (SaxComm1->isOpen())
        SaxComm1->setOpen(false);
    SaxComm1->setFixedOption(QStringLiteral("mode"), 1);
    SaxComm1->setPortName(mainPort_.portName());
    SaxComm1->setSettings(makeSettings());
    SaxComm1->setOpen(true);
}

void frmLoopBack::timReceiveFile_Timer() {
    if (!SaxComm1->isOpen()) {
        // Stopped before the message: if events run while it waits for an answer, further ticks
        // would each put up another one.
        timReceiveFile_->stop();
        platform::prompts().message(QStringLiteral("Port ") + SaxComm1->portName() + QStringLiteral(" Is Not Open"),
                                    platform::Buttons::Ok, platform::Icon::Critical, platform::programTitle());
        reject();
        return;
    }
    if (SaxComm1->inputCount() > 0)
        appendTerminalText(*Text1_[1], QString::fromLatin1(SaxComm1->readAll()));
}

void frmLoopBack::Command1_Click(int index) {
    switch (index) {
    case 0: {
        const QDateTime now = platform::clock().wallNow();
        // The date and the time to the second in the operator's format, without the time zone.
        const QLocale locale;
        // The long format can end in a zone mark: "HH:mm:ss t" loses the t and then the blank
        // before it, leaving "HH:mm:ss".
        const QString timeFormat = locale.timeFormat(QLocale::LongFormat).remove(QLatin1Char('t')).trimmed();
        const QString text = QStringLiteral("HELLO WORLD - ") + locale.toString(now.date(), QLocale::ShortFormat) +
                             QLatin1Char(' ') + locale.toString(now.time(), timeFormat) + QStringLiteral("\r\n");
        if (SaxComm1->isOpen())
            SaxComm1->write(text.toLatin1());
        appendTerminalText(*Text1_[0], text);
        break;
    }
    case 1:
        reject();
        break;
    case 2:
        // The port's queues are emptied before the boxes; otherwise bytes still waiting would show
        // up in the cleared box at the next tick.
        SaxComm1->clearInput();
        SaxComm1->clearOutput();
        Text1_[0]->clear();
        Text1_[1]->clear();
        break;
    default:
        break;
    }
}

void frmLoopBack::appendTerminalText(QPlainTextEdit& box, const QString& text) {
    appendCapped(box, bestEob(text));
}

void frmLoopBack::keyPressEvent(QKeyEvent* event) {
    if (MainWindowLink* link = mainWindowLink())
        link->handleHelpKey(objectName(), platform::virtualKeyCode(event->key()),
                            platform::shiftMask(event->modifiers()), QStringLiteral("o"));
    QDialog::keyPressEvent(event); // Esc is Quit
}

void frmLoopBack::done(int result) {
    // The port is handed back once, however often done is called. The flag is set before the work,
    // so a nested call skips it too.
    if (!unloaded_) {
        unloaded_ = true;
        timReceiveFile_->stop();
        if (SaxComm1->isOpen())
            SaxComm1->setOpen(false);
        // A kept-alive machine gets its port back; any other port is left as the test found it (a debug
        // terminal that held it keeps it).
        if (programState().keepAlive == 1)
            mainLayer_.openPortSilent();
        mainLayer_.setBreakOutBoxLights();
    }
    QDialog::done(result);
}

} // namespace lumvo
