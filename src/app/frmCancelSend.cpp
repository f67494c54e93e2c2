#include "app/frmCancelSend.h"

#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "foundation/modText.h"
#include "foundation/ui/ProgressBox.h"
#include "machines/MachineProfile.h"
#include "platform/Clock.h"
#include "platform/EventYield.h"
#include "platform/SerialPort.h"
#include "transmit/SendEngine.h"
#include "transmit/TextLineRules.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace lumvo {

namespace {

constexpr int twipsPerPixel = 15;
constexpr int dataPaneLimit = 16000; // characters kept in the data pane before its oldest are dropped
constexpr int dataPaneDrop = 4096;
constexpr int unshownBlockLimit = 256; // more than the pane shows; a fast line may queue that many between draws

const char* const cancelCaption = "&Cancel";
const char* const cancelTip = "Click or Press The ESCAPE Key to Cancel Send...";

QLabel* namedLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

ProgressBox* namedBar(int index, bool large, QWidget* parent) {
    auto* bar = new ProgressBox(parent);
    bar->setObjectName(QStringLiteral("picture1(%1)").arg(index));
    if (large) {
        QFont font = bar->font();
        font.setPointSize(56);
        bar->setFont(font);
        bar->setMinimumHeight(QFontMetrics(font).height() + 8);
    } else {
        bar->setMinimumHeight(QFontMetrics(bar->font()).height() + 8);
    }
    return bar;
}

} // namespace

frmCancelSend::frmCancelSend(SendEngine& engine, QWidget* parent) : QDialog(parent), engine_(engine) {
    setObjectName(QStringLiteral("frmCancelSend"));
    setWindowTitle(QStringLiteral("Send File To CNC"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);

    label1_.resize(8);
    label2_.resize(8);
    auto* outer = new QVBoxLayout(this);
    for (int i = 0; i < 4; ++i) {
        auto* frame = new QGroupBox(QStringLiteral("Transfer Status"), this);
        frame->setObjectName(QStringLiteral("Frame1(%1)").arg(i));
        frames_ << frame;
        outer->addWidget(frame);
    }
    // Layout 0: every detail and the small bar.
    auto* all = new QGridLayout(frames_[0]);
    const struct {
        int index;
        const char* caption;
        const char* value;
    } rows[] = {{1, "Filename", ""},     {2, "Time So Far", "00:00:00:00"}, {3, "Blocks Sent", "0"},
                {6, "Total Blocks", ""}, {5, "Current Block", ""},          {4, "Status", ""}};
    int row = 0;
    for (const auto& r : rows) {
        label1_[r.index] =
            namedLabel(QStringLiteral("Label1(%1)").arg(r.index), QString::fromLatin1(r.caption), frames_[0]);
        label2_[r.index] =
            namedLabel(QStringLiteral("Label2(%1)").arg(r.index), QString::fromLatin1(r.value), frames_[0]);
        label2_[r.index]->setTextFormat(Qt::PlainText);
        label2_[r.index]->setMinimumWidth(200);
        all->addWidget(label1_[r.index], row, 0);
        all->addWidget(label2_[r.index], row, 1);
        ++row;
    }
    label2_[4]->setAutoFillBackground(true);
    pictures_ << namedBar(0, false, frames_[0]);
    all->addWidget(pictures_[0], row, 0, 1, 2);
    all->setColumnStretch(1, 1);

    // Layout 1: the small bar alone.
    auto* small = new QVBoxLayout(frames_[1]);
    pictures_ << namedBar(1, false, frames_[1]);
    small->addWidget(pictures_[1]);

    // Layout 2: the large bar and the time.
    auto* large = new QGridLayout(frames_[2]);
    pictures_ << namedBar(2, true, frames_[2]);
    label1_[0] = namedLabel(QStringLiteral("Label1(0)"), QStringLiteral("Time"), frames_[2]);
    label2_[0] = namedLabel(QStringLiteral("Label2(0)"), QStringLiteral("00:00:00:00"), frames_[2]);
    large->addWidget(pictures_[2], 0, 0, 1, 2);
    large->addWidget(label1_[0], 1, 0);
    large->addWidget(label2_[0], 1, 1);
    large->setColumnStretch(1, 1);

    // Layout 3: the large bar, the data being sent and the time.
    auto* data = new QGridLayout(frames_[3]);
    pictures_ << namedBar(3, true, frames_[3]);
    Text1_ = new QPlainTextEdit(frames_[3]);
    Text1_->setObjectName(QStringLiteral("Text1"));
    Text1_->setReadOnly(true);
    Text1_->setStyleSheet(QStringLiteral("QPlainTextEdit { color: #00ff00; background: black; }"));
    Text1_->setMinimumHeight(QFontMetrics(Text1_->font()).lineSpacing() * 6);
    label1_[7] = namedLabel(QStringLiteral("Label1(7)"), QStringLiteral("Time"), frames_[3]);
    label2_[7] = namedLabel(QStringLiteral("Label2(7)"), QStringLiteral("00:00:00"), frames_[3]);
    data->addWidget(pictures_[3], 0, 0, 1, 2);
    data->addWidget(Text1_, 1, 0, 1, 2);
    data->addWidget(label1_[7], 2, 0);
    data->addWidget(label2_[7], 2, 1);
    data->setColumnStretch(1, 1);

    Picture2_ = new QWidget(this);
    Picture2_->setObjectName(QStringLiteral("Picture2"));
    auto* buttons = new QHBoxLayout(Picture2_);
    buttons->setContentsMargins(0, 0, 0, 0);
    Command1_ = new QPushButton(QString::fromLatin1(cancelCaption), Picture2_);
    Command1_->setObjectName(QStringLiteral("Command1"));
    Command1_->setToolTip(QString::fromLatin1(cancelTip));
    Command1_->setAutoDefault(false);
    cmdOverride_ = new QPushButton(QStringLiteral(">> Con&tinue"), Picture2_);
    cmdOverride_->setObjectName(QStringLiteral("cmdOverride"));
    cmdOverride_->setToolTip(QStringLiteral("Continue With Transfer To CNC..."));
    cmdOverride_->setDefault(true);
    cmdOverride_->setEnabled(false);
    buttons->addWidget(Command1_);
    buttons->addStretch(1);
    buttons->addWidget(cmdOverride_);
    outer->addWidget(Picture2_);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    // The window's width at design is its least; the fixed-size layout follows its contents, so the button bar
    // carries it.
    const QMargins margins = outer->contentsMargins();
    Picture2_->setMinimumWidth(6285 / twipsPerPixel - margins.left() - margins.right());

    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1_, &QTimer::timeout, this, &frmCancelSend::tick);
    connect(Command1_, &QPushButton::clicked, this, &frmCancelSend::cancelSend);
    connect(cmdOverride_, &QPushButton::clicked, this, &frmCancelSend::continueSend);
    for (int i = 0; i < 4; ++i)
        frames_[i]->setVisible(i == layout_);
}

frmCancelSend::~frmCancelSend() {
    if (mainWindow_)
        mainWindow_->removeEventFilter(this);
}

void frmCancelSend::followMainWindow(QWidget* mainWindow) {
    if (mainWindow_)
        mainWindow_->removeEventFilter(this);
    mainWindow_ = mainWindow;
    if (mainWindow_)
        mainWindow_->installEventFilter(this);
}

void frmCancelSend::prepare(const Start& start) {
    // The layout is fixed for the whole send; a change of the option applies from the next one.
    layout_ = start.layout;
    for (int i = 0; i < 4; ++i)
        frames_[i]->setVisible(i == layout_);
    QDialog::setWindowTitle(start.caption);
    for (auto* frame : frames_)
        frame->setTitle(QStringLiteral("Transfer Status"));
    label2_[1]->setText(start.fileName);
    pictures_[0]->setToolTip(start.fileName);
    label2_[3]->setText(QStringLiteral("0"));
    label2_[6]->setText(start.totalBlocks < 0 ? QString() : QString::number(start.totalBlocks));
    label2_[5]->clear();
    label2_[4]->clear();
    for (int i : {0, 2, 7})
        label2_[i]->setText(i == 7 ? QStringLiteral("00:00:00") : QStringLiteral("00:00:00:00"));
    Text1_->clear();
    paneEndsInCr_ = false;
    unshownBlocks_.clear();
    unshownDropped_ = false;
    for (auto* bar : pictures_)
        bar->clear();
    cmdOverride_->setText(start.continueText);
    cmdOverride_->setEnabled(start.continueEnabled);
    Command1_->setText(QString::fromLatin1(cancelCaption));
    Command1_->setToolTip(QString::fromLatin1(cancelTip));
    adjustSize();
}

void frmCancelSend::show() {
    if (layout_ < 0 || layout_ > 3)
        return;
    QDialog::show();
    raise();
}

void frmCancelSend::hide() {
    QDialog::hide();
}

void frmCancelSend::unload() {
    Timer1_->stop();
    QDialog::hide();
}

void frmCancelSend::setCaption(const QString& text) {
    QDialog::setWindowTitle(text);
}

void frmCancelSend::setFrameCaption(const QString& text) {
    if (QGroupBox* frame = frames_.value(layout_))
        frame->setTitle(text);
}

void frmCancelSend::setContinueCaption(const QString& text) {
    cmdOverride_->setText(text);
}

void frmCancelSend::setContinueEnabled(bool enabled) {
    cmdOverride_->setEnabled(enabled);
}

void frmCancelSend::updateIndicator(bool ok, const QString& text) {
    QPalette palette = label2_[4]->palette();
    palette.setColor(QPalette::Window, ok ? QColor(0x00, 0xff, 0x00) : QColor(0xff, 0x00, 0x00));
    label2_[4]->setPalette(palette);
    label2_[4]->setText(text);
    QDialog::setWindowTitle(text);
    platform::yieldEventsNow();
}

void frmCancelSend::showWaitAfterSending(const QString& text) {
    // The program is out: nothing is left to cancel, and the button (and Esc) only closes the port sooner.
    setFrameCaption(text);
    Command1_->setText(QStringLiteral("Close &Now"));
    Command1_->setToolTip(
        QStringLiteral("Click or Press The ESCAPE Key to Close The Port Now: The File Has Been Sent"));
    updateIndicator(true, text);
}

void frmCancelSend::startSendProgress(const QString& text, int intervalMs) {
    transferStartTime_ = platform::clock().wallNow();
    Timer1_->setInterval(intervalMs);
    Timer1_->start();
    label2_[5]->setText(text);
}

void frmCancelSend::updateProgress(int percent) {
    if (ProgressBox* bar = pictures_.value(layout_))
        bar->draw(percent, true);
}

void frmCancelSend::showBlock(int blocksSent, const QByteArray& block) {
    label2_[3]->setText(QString::number(blocksSent));
    label2_[5]->setText(QString::fromLatin1(block));
    if (layout_ != 3)
        return;
    // The pane lists the blocks one after the other: those noted since it was last drawn, or this one from a
    // sender that notes none. A sample of the blocks would read as blocks skipped.
    if (unshownBlocks_.isEmpty()) {
        trimDataPane();
        Text1_->appendPlainText(QString::fromLatin1(block));
        return;
    }
    if (unshownDropped_)
        Text1_->clear();
    trimDataPane();
    Text1_->appendPlainText(QString::fromLatin1(unshownBlocks_.join('\n')));
    unshownBlocks_.clear();
    unshownDropped_ = false;
}

void frmCancelSend::noteBlock(const QByteArray& block) {
    if (layout_ != 3)
        return;
    unshownBlocks_.append(block);
    if (unshownBlocks_.size() > unshownBlockLimit) {
        unshownBlocks_.removeFirst();
        unshownDropped_ = true;
    }
}

void frmCancelSend::showChunk(int blocksSent, const QByteArray& data) {
    label2_[3]->setText(QString::number(blocksSent));
    if (layout_ != 3)
        return;
    trimDataPane();
    // One line of the pane per block whatever the program's line ends, also where a chunk cuts CR LF in two.
    QByteArray text = data;
    if (paneEndsInCr_ && text.startsWith('\n'))
        text.remove(0, 1);
    if (!data.isEmpty())
        paneEndsInCr_ = data.endsWith('\r');
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    QTextCursor end(Text1_->document());
    end.movePosition(QTextCursor::End);
    end.insertText(QString::fromLatin1(text));
    Text1_->verticalScrollBar()->setValue(Text1_->verticalScrollBar()->maximum());
}

void frmCancelSend::trimDataPane() {
    // The pane keeps the latest blocks only, so a long program costs no more memory than a short one.
    if (Text1_->document()->characterCount() > dataPaneLimit) {
        QTextCursor cursor(Text1_->document());
        cursor.setPosition(dataPaneDrop, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
}

void frmCancelSend::tick() {
    showElapsed(elapsedTimeText(transferStartTime_, platform::clock().wallNow()));
    // A turbo drip feed shows no blocks: its clock draws the percentage in every layout.
    if (engine_.turboRunning) {
        for (ProgressBox* bar : pictures_)
            if (bar)
                bar->draw(std::min(engine_.turboPercent, 100), true);
    }
}

void frmCancelSend::showElapsed(const QString& text) {
    label2_[2]->setText(text);
    label2_[0]->setText(text);
    label2_[7]->setText(text);
}

void frmCancelSend::cancelSend() {
    if (engine_.waitingAfterSend()) {
        engine_.endWaitAfterSending();
        return;
    }
    // The stop comes first: a USB adapter keeps sending what it holds, and waiting with the stop would let the
    // send push more into it.
    engine_.cancel();
    if (portIsUsb_ && portIsUsb_()) {
        frmWaitCancel wait(parentWidget());
        QDialog::hide();
        wait.exec();
    }
}

void frmCancelSend::reject() {
    cancelSend();
}

void frmCancelSend::closeEvent(QCloseEvent* event) {
    // No close box: the window goes with the send.
    event->ignore();
}

void frmCancelSend::continueSend() {
    engine_.pressContinue();
    cmdOverride_->setEnabled(false);
    cmdOverride_->setText(QStringLiteral(">> Continue"));
    if (programState().handshakingMode == platform::handshakeXonXoff) {
        if (engine_.waitForXon != 0)
            engine_.waitForXon = 0;
        updateIndicator(true, QStringLiteral("Sending File"));
    } else if (programState().handshakingMode == platform::handshakeRtsCts) {
        updateIndicator(true, QString());
    }
}

void frmCancelSend::setFocusToTransferBox(bool mainWindowMinimized) {
    if (!engine_.sendInProgress)
        return;
    // XMODEM sends have their own display.
    const int handshaking = int(leadingInteger(senderKey("Handshaking")));
    if (handshaking == 4 || handshaking == 6)
        return;
    const bool follows =
        layout_ < 3 || (layout_ == 3 && GetSettingX(QStringLiteral("Settings"), QStringLiteral("DNCStatus"),
                                                    QStringLiteral("2")) != QLatin1String("3"));
    if (!follows)
        return;
    if (mainWindowMinimized)
        QDialog::hide();
    else
        show();
}

void frmCancelSend::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Losing the focus while the main window is minimised hides the window, unless a stop is on its way. It is
    // never shown or raised here: a window that raised itself as it lost the focus would take the focus back
    // from the window the operator went to, on every window manager that gives the focus to a raised window.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible() &&
        !programState().stopRequested && mainWindow_ && mainWindow_->isMinimized())
        QDialog::hide();
}

bool frmCancelSend::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mainWindow_ && event->type() == QEvent::WindowStateChange)
        setFocusToTransferBox(mainWindow_->isMinimized());
    return QDialog::eventFilter(watched, event);
}

frmWaitCancel::frmWaitCancel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmWaitCancel"));
    setWindowTitle(QStringLiteral("Cancelling Transfer [USB Port]"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setStyleSheet(QStringLiteral("frmWaitCancel { background: white; }"));
    auto* layout = new QVBoxLayout(this);
    Label1_ = new QLabel(QStringLiteral("Cancelling CNC Transfer : Please Wait A Moment"), this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Command1_ = new QPushButton(QStringLiteral("Cancelling..."), this);
    Command1_->setObjectName(QStringLiteral("Command1"));
    Command1_->setEnabled(false);
    layout->addWidget(Label1_);
    layout->addWidget(Command1_, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    Timer1_->setInterval(1000);
    connect(Timer1_, &QTimer::timeout, this, &frmWaitCancel::tick);
    connect(Command1_, &QPushButton::clicked, this, &QDialog::accept);
    connect(this, &QDialog::finished, Timer1_, &QTimer::stop);
    Timer1_->start();
}

void frmWaitCancel::tick() {
    ++cancelTicks_;
    if (cancelTicks_ <= 2) {
        Command1_->setText(QStringLiteral("Cancelling (%1secs)...").arg(4 - cancelTicks_));
    } else if (cancelTicks_ == 3) {
        Label1_->setText(QStringLiteral("CNC Transfer Cancelled"));
        setWindowTitle(QStringLiteral("CNC Transfer Cancelled"));
        Command1_->setText(QStringLiteral("OK"));
        Command1_->setEnabled(true);
        Command1_->setFocus();
    } else if (cancelTicks_ >= 6) {
        accept();
    }
}

void frmWaitCancel::keyPressEvent(QKeyEvent* event) {
    // Any key closes the window once the transfer is cancelled, none before.
    if (Command1_->isEnabled())
        accept();
    else
        event->ignore();
}

} // namespace lumvo
