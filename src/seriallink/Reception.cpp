/*
 * Runs one reception from the serial port from start to filing. Incoming bytes go to a temporary
 * file; when the line falls silent or a stop is asked for, that file is cleaned, placed over the
 * target in one step and shown in an editor if the machine's profile wants that. Two timer ticks
 * drive it: timReceiveFile_Timer drains the port and Timer1_Timer counts the silence. Many steps
 * let events run in the middle, so active_, ending_ and inTick_ keep a tick or a second command
 * from entering work already under way. A reception ends in finish, which reports the outcome
 * after those flags are cleared. XMODEM receptions are handed to xmodemReceiver_ and come back
 * only for filing, keeping of data and the outcome.
 */
#include "seriallink/Reception.h"

#include "foundation/EditorWindowsLink.h"
#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/ValueReaders.h"
#include "foundation/modFileStuff.h"
#include "machines/ControlCodeList.h"
#include "machines/MachineProfile.h"
#include "platform/Clock.h"
#include "platform/EventYield.h"
#include "platform/Prompts.h"
#include "platform/SaveFile.h"
#include "platform/SerialPort.h"
#include "seriallink/PortLayer.h"
#include "seriallink/ReceivedFileProcessing.h"
#include "seriallink/SerialSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <sys/file.h>
#include <unistd.h>

namespace lumvo {

namespace {

using platform::Answer;
using platform::Buttons;
using platform::Icon;

constexpr int waitForever = 26; // WaitAfterReceive "{Forever}"
// A code before or after receiving that has not left after this long will not: the line is held or gone.
constexpr auto codeOutPatience = std::chrono::seconds(10);
constexpr auto statusInterval = std::chrono::milliseconds(100);

const QString receiveToolTip = QStringLiteral("Receive A File From Your CNC Machine : F4");
const QString stopToolTip = QStringLiteral("Stop Receiving A File From Your CNC Machine : F4");

MachineSettings machine(MachineReader reader = MachineReader::Other) {
    return MachineSettings::current(reader);
}

void message(const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None) {
    platform::prompts().message(text, buttons, icon, platform::programTitle());
}

// Why a target cannot take a reception; empty when it can.
QString targetProblem(const QString& target) {
    // A target that does not exist yet passes the first test and is judged by its folder alone.
    const QFileInfo info(target);
    if (info.exists() && !info.isWritable())
        return QStringLiteral("'%1' Is Read-Only\nCan't Receive To That File").arg(target);
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("The Folder Of '%1' Does Not Exist\nCan't Receive To That File").arg(target);
    // The folder must be writable even when the target itself is, because QSaveFile builds the new
    // content in a file beside the target and renames it.
    if (!folder.isWritable())
        return QStringLiteral("The Folder Of '%1' Can't Be Written\nCan't Receive To That File").arg(target);
    return {};
}

// The received data put in place of the target in one step: a failure leaves the old target whole.
bool replaceTarget(const QString& received, const QString& target, QString* why, int* code) {
    // The target changes only at the commit; a return before it drops the QSaveFile and its
    // partial content with it. On failure, why and code take the text and number of the device
    // that failed, which fileReception shows to the operator.
    QFile in(received);
    QSaveFile out(target);
    auto fail = [&](const QFileDevice& device) {
        *why = device.errorString();
        *code = int(device.error());
        return false;
    };
    if (!in.open(QIODevice::ReadOnly))
        return fail(in);
    if (!out.open(QIODevice::WriteOnly))
        return fail(out);
    while (!in.atEnd()) {
        const QByteArray bytes = in.read(1 << 20);
        // An empty read is not a failure by itself; only the device's error state tells a bad read
        // from the end of the file.
        if (bytes.isEmpty() && in.error() != QFileDevice::NoError)
            return fail(in);
        if (out.write(bytes) != bytes.size())
            return fail(out);
    }
    if (!platform::commitWhole(out))
        return fail(out);
    return true;
}

// Writes all of data at the file's end; false with the system's words for why (a full disk, a file too large).
bool writeAll(QFile& file, const QByteArray& data, qint64* written, QString* why) {
    *written = 0;
    // A write may take only part of the data, so the loop goes on from the count reached. That
    // count is valid on failure too, which lets NotShowData retry with just the rest. Empty data
    // succeed without a write.
    while (*written < data.size()) {
        const ssize_t n = ::write(file.handle(), data.constData() + *written, size_t(data.size() - *written));
        // A signal interrupted the call before anything was written, so the same bytes are tried
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as a failure as well, or the loop would never end.
        if (n <= 0) {
            *why = n < 0 ? qt_error_string(errno) : QStringLiteral("nothing could be written");
            return false;
        }
        *written += n;
    }
    return true;
}

// The name for data kept beside where they were meant to go: "<name>.received", numbered when taken.
QString freeKeepName(const QString& folder, const QString& fileName) {
    // For "O100.nc" the names tried are "O100.nc.received", then "O100.nc.received-2",
    // "O100.nc.received-3" and so on.
    const QString base = QDir(folder).filePath(fileName + QStringLiteral(".received"));
    QString name = base;
    // exists() follows links and says no for a link whose target is gone, so links are tested
    // separately; the later rename would otherwise replace such a link.
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

// A rename only: it needs no room on a full disk, and it never leaves half a copy.
bool moveFile(const QString& from, const QString& to) {
    // rename replaces an existing file without asking, so the destination should come from
    // freeKeepName. It fails between file systems, and keepReceivedData then tries its next
    // folder.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

// Gives the final status line for an outcome. A reception that did not start gives an empty text,
// and finish then leaves the status line as it is.
QString ReceptionOutcome::statusText() const {
    switch (kind) {
    case Kind::received:
        return QStringLiteral("File Received...[%1 Bytes]").arg(bytes);
    case Kind::stoppedSaved:
        return QStringLiteral("Stopped - File Saved...[%1 Bytes]").arg(bytes);
    case Kind::stoppedNotSaved:
        return QStringLiteral("Stop Pressed..");
    case Kind::writeFailed:
    case Kind::lineLost:
    case Kind::failed:
        return QStringLiteral("Receive Failed: ") + reason;
    case Kind::notStarted:
        break;
    }
    return {};
}

Reception::Reception(platform::SerialPort& port, PortLayer& portLayer) : SaxComm1(port), portLayer_(portLayer) {}

Reception::~Reception() = default;

void Reception::showStatus(const QString& text) {
    // Kept here as well so that the silence watch has a text to compare when there is no main
    // window.
    lastStatus_ = text;
    if (MainWindowLink* link = mainWindowLink())
        link->statusbar(text);
}

void Reception::receiveFileToDisk(bool receiveAll, const QString& targetFile, bool binaryTransfer) {
    // The same command starts and stops: a call during a reception is a stop, and one that comes
    // while the reception is already being wound up does nothing.
    if (active_) {
        if (!ending_)
            stopReception();
        return;
    }
    ProgramState& state = programState();
    const MachineSettings profile = machine(MachineReader::ReceptionStart);
    const qint64 handshaking = leadingInteger(profile.text(QStringLiteral("Handshaking"), QStringLiteral("1")));
    // These two settings leave the serial path altogether. active_ stays false for them and
    // xmodemUnderWay_ marks the reception instead, until xmodemReceptionEnded or
    // xmodemReceptionFailed reports its end.
    if (handshaking == 4 || handshaking == 6) {
        // A reception that does not start still ends with its outcome: the command line waits for one.
        receiveTargetFile_ = targetFile;
        receivedByteCount_ = 0;
        if (!xmodemReceiver_) {
            const QString why = QStringLiteral("Receiving With XMODEM Is Not Available In This Version Of The Program");
            message(why, Buttons::Ok, Icon::Exclamation);
            finish(ReceptionOutcome::Kind::notStarted, why);
            return;
        }
        QString target = targetFile;
        if (!target.isEmpty() && notValidDrive(target)) {
            message(QStringLiteral("Can't Access The Drive Of File ") + target +
                        QStringLiteral("\nPlease Select A File"),
                    Buttons::Ok, Icon::Critical);
            target.clear();
        }
        if (target.isEmpty()) {
            if (MainWindowLink* link = mainWindowLink())
                target = link->OpenCNCFile(QStringLiteral("ReceiveDirectory"), QStringLiteral("Receive CNC File"));
        }
        if (target.isEmpty()) {
            finish(ReceptionOutcome::Kind::notStarted, QStringLiteral("no file was chosen to receive into"));
            return;
        }
        receiveTargetFile_ = target;
        // Set before the call because both end reports are ignored without it, and the receiver
        // could fail before it returns.
        xmodemUnderWay_ = true;
        xmodemReceiver_(target);
        return;
    }
    // A settings file that cannot be written has been warned about; the program is still received and filed
    // (only what the program stores about it, like the recent files, is not kept).
    if (window_)
        window_->chkCanWIni();

    activitySnapshot_.clear();
    lastActivitySnapshot_.clear();
    silenceSeconds_ = 0;
    echoToScreen_ = leadingInteger(profile.text(QStringLiteral("EchoReceive"))) == 1;
    binaryTransfer_ = binaryTransfer;

    state.transferMode = 2;
    state.stopRequested = false;
    // Set before the first step that lets events run, so a second command in that time is taken as
    // a stop and not as another start.
    active_ = true;
    stopped_ = false;
    writeFailure_.clear();
    outcome_ = {};
    receivedByteCount_ = 0;
    // The wait gets five added and is never below five: a setting of 10 gives a limit of 15, and
    // one of -3 gives 5. It is worked out once per reception, while Timer1_Timer reads the setting
    // again at each look.
    silenceLimit_ = std::max(5, int(leadingInteger(profile.text(QStringLiteral("WaitAfterReceive")))) + 5);

    fanucSplitMode_ = receiveAll;
    if (receiveAll) {
        // With receiveAll no name is asked for yet. The temporary name only satisfies the checks
        // below; when the split fails, saveFileAfterReceive replaces it with the operator's
        // choice.
        receiveTargetFile_ = GetTempName(QStringLiteral("dnc")).trimmed();
        if (!receiveTargetFile_.isEmpty())
            QFile::remove(receiveTargetFile_);
    } else {
        receiveTargetFile_ = targetFile;
        if (receiveTargetFile_.isEmpty()) {
            if (MainWindowLink* link = mainWindowLink())
                receiveTargetFile_ =
                    link->OpenCNCFile(QStringLiteral("ReceiveDirectory"), QStringLiteral("Receive CNC File"));
        }
    }
    if (receiveTargetFile_.isEmpty()) {
        resetSteps(QStringLiteral("no file was chosen to receive into"));
        return;
    }
    // Found out now rather than after the whole reception, when the data could only stay in a temporary file.
    if (const QString problem = targetProblem(receiveTargetFile_); !problem.isEmpty()) {
        message(problem, Buttons::Ok, Icon::Information);
        resetSteps(problem);
        return;
    }

    state.characterSet = short(leadingInteger(profile.text(QStringLiteral("CharacterSet"))));
    // The table readStep needs for translating is loaded before the port opens, so a failure here
    // ends the start with the line untouched.
    if (state.characterSet == 1 && !DimConversions(codeTable_, QStringLiteral("Eia2Ascii"))) {
        resetSteps(QStringLiteral("the EIA code table could not be loaded"));
        return;
    }

    if (window_)
        window_->showReceiveLayout(true);
    if (editors_)
        editors_->hideAllTextBoxes(true, true);
    showStatus(QStringLiteral("Ready To Receive File..."));
    // Read back from the window instead of reusing the literal, because Timer1_Timer compares it
    // with a text from the same source to see whether anything has come yet.
    readyStatus_ = mainWindowLink() ? mainWindowLink()->statusText() : lastStatus_;
    platform::yieldEventsNow();
    if (window_)
        window_->setReceiveButton(QStringLiteral("Stop !"), stopToolTip);

    // A name is made only when the program state holds none, so a later reception can meet the
    // file of an earlier one; it is removed below before the new data go in.
    if (state.receiveTempFile.isEmpty())
        state.receiveTempFile = GetTempName(QStringLiteral("dnc")).trimmed();
    receiveFile_.setFileName(state.receiveTempFile);
    if (receiveFile_.exists() && !receiveFile_.remove()) {
        message(receiveFile_.errorString());
        resetSteps(receiveFile_.errorString());
        return;
    }
    // Unbuffered, so that a full disk shows at the write that met it.
    if (!receiveFile_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        message(receiveFile_.errorString());
        resetSteps(receiveFile_.errorString());
        return;
    }

    // Other programs that honour locks keep off the file while the data come in.
    if (state.lockFiles != 0)
        ::flock(receiveFile_.handle(), LOCK_EX | LOCK_NB);
    // Made once the file exists and held until finish resets it, whichever way the reception ends.
    receiveMark_ = std::make_unique<ReceptionMark>(receiveFile_.fileName());

    platform::yieldEventsNow();
    if (window_)
        window_->setToolBarForReceiving(true);
    if (MainWindowLink* link = mainWindowLink())
        link->receivingMenuStatus(false);

    // The port opens only after the target, the code table and the temporary file are settled,
    // since data can arrive from this moment on. Success is judged by isOpen, not by a return
    // value.
    portLayer_.openPort();
    if (!SaxComm1.isOpen()) {
        const QString why = SaxComm1.lastError();
        resetSteps(why.isEmpty() ? QStringLiteral("the port did not open") : why);
        return;
    }
    if (!binaryTransfer_)
        sendCodes(QStringLiteral("ReceiveHeaderSend"));
    if (!active_) // stopped while the codes went out
        return;
    // Neither tick runs before this point, so the header codes have gone out before the port is
    // polled.
    if (window_)
        window_->setReceiveTimers(true, getTimInterval(), true);
    platform::yieldEventsNow();
}

// Asks only when something has been counted. An answer other than Yes drops the data, and so does
// a stop with nothing received, without a question.
void Reception::stopReception() {
    // Data that came are never thrown away without asking, whatever the silence wait.
    if (receivedByteCount_ != 0) {
        const Answer keep = platform::prompts().message(QStringLiteral("Do You Want To Save File To Disk ?"),
                                                        Buttons::YesNo, Icon::Question, platform::programTitle());
        if (keep == Answer::Yes) {
            // Changes how the end is reported, not what is done: the outcome becomes stoppedSaved
            // and the log entry that of a stopped reception.
            stopped_ = true;
            saveFileAfterReceive();
            return;
        }
    }
    stopNotSaved();
}

// Ends a reception without asking the operator, keeping whatever came.
void Reception::endOnRequest() {
    if (!active_ || ending_)
        return;
    // Bytes still waiting in the port count as received data, because saveFileAfterReceive reads
    // them before it closes the file.
    if (receivedByteCount_ == 0 && !(SaxComm1.isOpen() && SaxComm1.inputCount() > 0)) {
        stopNotSaved(); // nothing came: there is nothing to put over the target
        return;
    }
    stopped_ = true;
    saveFileAfterReceive();
}

// Drops the reception without touching the target. resetSteps gets no reason here, so it only
// tidies up and the outcome is reported once, by the finish below. The temporary file is not
// removed; the next start clears it.
void Reception::stopNotSaved() {
    programState().transferMode = 3;
    receiveFile_.close();
    resetSteps();
    finish(ReceptionOutcome::Kind::stoppedNotSaved);
}

// The single place where an outcome is reported. Callers clear active_ or xmodemUnderWay_ first,
// so a slot connected to finished sees no reception under way, and outcome_ is already filled when
// the signal goes out. For a serial reception the byte count is taken before cleaning, so the
// filed program may have a different size.
void Reception::finish(ReceptionOutcome::Kind kind, const QString& reason, const QString& keptIn) {
    receiveMark_.reset();
    outcome_ = {kind, reason, receiveTargetFile_, keptIn, receivedByteCount_};
    if (const QString text = outcome_.statusText(); !text.isEmpty())
        showStatus(text);
    emit finished(outcome_);
}

// Undoes what the start set up, from whichever step it had reached. With a reason it also reports
// notStarted; without one the caller must call finish itself.
void Reception::resetSteps(const QString& reason) {
    if (window_)
        window_->setReceiveTimers(false, 0, false);
    portLayer_.closeComPort();
    receiveFile_.close();
    if (window_) {
        window_->setReceiveButton(programState().receiveButtonCaption, receiveToolTip);
        window_->setToolBarForReceiving(false);
        window_->showReceiveLayout(false);
    }
    if (editors_)
        editors_->hideAllTextBoxes(false, false);
    if (MainWindowLink* link = mainWindowLink()) {
        link->receivingMenuStatus(true);
        link->setToolStripPageEnabled(1, true);
    }
    programState().transferMode = -1;
    active_ = false;
    if (!reason.isEmpty())
        finish(ReceptionOutcome::Kind::notStarted, reason);
}

// Sends the profile's codes for this key as a series of bytes and pauses. Each character must have
// left before the next step, so a pause starts after the bytes in front of it are out and a stop
// takes effect between two characters. On a stop, a closed port or a failed write the remaining
// steps are dropped.
void Reception::sendCodes(const QString& key) {
    const ControlCodeSequence steps = parseControlCodes(machine().codeList(key));
    ProgramState& state = programState();
    for (const ControlCodeStep& step : steps) {
        if (state.stopRequested || !SaxComm1.isOpen())
            return;
        if (step.kind == ControlCodeStep::Kind::Pause) {
            // Waiting for events can return early, so the loop waits again for what remains of the
            // pause.
            platform::Deadline pause{std::chrono::milliseconds(step.milliseconds)};
            while (!pause.expired() && !state.stopRequested)
                platform::waitForEvents(pause.remaining());
            continue;
        }
        for (char c : step.bytes) {
            if (!SaxComm1.write(QByteArray(1, c)) || !waitForOutput())
                return;
        }
    }
}

// Allows each character the full patience of ten seconds. On a timeout or a stop the unsent output
// is cleared, so it cannot go out later. False also when the port closed during the wait.
bool Reception::waitForOutput() {
    platform::Deadline deadline(codeOutPatience);
    while (SaxComm1.isOpen() && SaxComm1.outputCount() > 0) {
        if (deadline.expired() || programState().stopRequested) {
            SaxComm1.clearOutput();
            return false;
        }
        platform::waitForEvents(deadline.remaining());
    }
    return SaxComm1.isOpen();
}

void Reception::timReceiveFile_Timer() {
    // The drain below lets events run; a tick that comes meanwhile, or a reception that ended, finds nothing
    // to do.
    if (inTick_ || !active_ || ending_)
        return;
    if (!SaxComm1.isOpen()) {
        // The line hung up (the port closes itself then): what it read before is still taken.
        readStep();
        const QString why = SaxComm1.lastError();
        endWithFailure(ReceptionOutcome::Kind::lineLost, why.isEmpty() ? QStringLiteral("the line was lost") : why);
        return;
    }
    if (SaxComm1.inputCount() <= 0)
        return;
    // Held for the whole drain. Timer1_Timer does not count silence meanwhile, and
    // saveFileAfterReceive does not start a read of its own.
    inTick_ = true;
    // Data are waiting, so the silence count starts over from 1.
    silenceSeconds_ = 1;
    // The drain ends early when the reception was ended by an event in between or when the
    // operator gave up on a failed write.
    readPolledInput(
        SaxComm1, [this] { return active_ && writeFailure_.isEmpty(); }, [this] { readStep(); });
    inTick_ = false;
    // A write failure is only noted in NotShowData and dealt with here, after the drain, so the
    // file is not closed while readStep is still using it.
    if (!writeFailure_.isEmpty())
        endWithFailure(ReceptionOutcome::Kind::writeFailed, writeFailure_);
}

void Reception::readStep() {
    QByteArray data = SaxComm1.readAll();
    if (data.isEmpty())
        return;
    // Translated before anything else, so the byte count, the echo and the file all see the same
    // converted text.
    if (programState().characterSet == 1)
        data = returnEIA(codeTable_, data);
    receivedByteCount_ += data.size();
    if (echoToScreen_ && window_)
        window_->formatDebugText(data, binaryTransfer_);
    NotShowData(data);
    // The count on the status line at most every 100 ms: it yields, and a fast line brings many pieces.
    const auto now = platform::clock().monotonic();
    // With the count last shown at 5000 ms, a piece at 5060 shows nothing and one at 5100 does.
    // The second test shows it at once if the clock reads earlier than the last showing. The exact
    // total appears with the final outcome.
    if (now - countShownAt_ >= statusInterval || now < countShownAt_) {
        countShownAt_ = now;
        showStatus(QStringLiteral("%1 Bytes Received").arg(receivedByteCount_));
    }
}

// Appends to the temporary file. Once a write has been given up nothing more is added, so the kept
// file is an unbroken beginning of what came.
void Reception::NotShowData(const QByteArray& data) {
    if (!receiveFile_.isOpen() || !writeFailure_.isEmpty())
        return;
    QByteArray rest = data;
    // If 300 of 500 bytes fit before the disk filled, a Retry writes the remaining 200, as often
    // as the operator asks.
    for (;;) {
        qint64 written = 0;
        QString why;
        if (writeAll(receiveFile_, rest, &written, &why))
            return;
        // What did get written stays; a Retry writes only the rest.
        rest.remove(0, written);
        if (platform::prompts().message(why, Buttons::RetryCancel, Icon::Critical, platform::programTitle()) !=
            Answer::Retry) {
            // Given up: a program with a hole in it must not pass for the one the machine punched.
            writeFailure_ = why;
            return;
        }
    }
}

// The text whose change counts as activity: the terminal's when the data are echoed, otherwise the
// status line, which moves with the byte count. Without a window or link, the count or the last
// status stands in.
QString Reception::watchedText() const {
    if (echoToScreen_)
        return window_ ? window_->terminalText() : QString::number(receivedByteCount_);
    MainWindowLink* link = mainWindowLink();
    return link ? link->statusText() : lastStatus_;
}

void Reception::Timer1_Timer() {
    // A closed port is left to timReceiveFile_Timer, which takes the last data and reports the
    // lost line.
    if (!active_ || ending_ || inTick_ || !SaxComm1.isOpen())
        return;
    const QString watched = watchedText();
    // The countdown starts with the first data.
    if (echoToScreen_ ? receivedByteCount_ == 0 || watched.isEmpty() : watched == readyStatus_)
        return;
    activitySnapshot_ = watched;
    // The first look after the start only records the text, since there is no earlier one to
    // compare.
    if (!lastActivitySnapshot_.isEmpty() && lastActivitySnapshot_ == activitySnapshot_) {
        ++silenceSeconds_;
        const auto wait =
            wholeTextNumber(machine(MachineReader::ReceptionTimer).text(QStringLiteral("WaitAfterReceive")));
        // A setting that is not a number waits forever, just like the value 26: the count is held
        // at 1 and never reaches the limit, which is at least 5.
        if (!wait || int(*wait) == waitForever)
            silenceSeconds_ = 1;
        // With a limit of 15 the count goes from 1 to 2 and shows 14s, at 15 it shows 1s, and at
        // 16 the file is saved.
        if (silenceSeconds_ > silenceLimit_) {
            saveFileAfterReceive();
            return;
        }
        // A wait above 26 still runs down and saves, but without a countdown: 30 gives a limit of
        // 35 and no text.
        if (wait && *wait < waitForever)
            showStatus(QStringLiteral("Timing Down %1s").arg(silenceLimit_ - silenceSeconds_ + 1));
    }
    lastActivitySnapshot_ = activitySnapshot_;
}

// The normal end of a reception, reached by silence or by a stop that keeps the data. The order
// matters: the last input is read, the file closed, the trailer codes sent, the port closed, and
// only then is the text cleaned, split or filed.
void Reception::saveFileAfterReceive() {
    if (!active_ || ending_)
        return;
    // Set before the first yield below, so that a tick, a stop or a second end arriving in between
    // returns at once.
    ending_ = true;
    if (window_)
        window_->setReceiveTimers(false, 0, false);
    platform::yieldEventsNow();
    // What came since the last tick (a Stop answered Yes) is kept too.
    if (!inTick_ && SaxComm1.isOpen() && SaxComm1.inputCount() > 0)
        readStep();
    if (!writeFailure_.isEmpty()) {
        // endWithFailure refuses to run while ending_ is set, so it is cleared first.
        ending_ = false;
        endWithFailure(ReceptionOutcome::Kind::writeFailed, writeFailure_);
        return;
    }
    receiveFile_.close();

    // The trailer codes need the line, so they go out before the port is closed.
    if (!binaryTransfer_)
        sendCodes(QStringLiteral("ReceiveTrailerSend"));
    portLayer_.closeComPort();

    const QString received = programState().receiveTempFile;
    QString why;
    bool processed = true;
    if (!binaryTransfer_) {
        MainWindowLink* link = mainWindowLink();
        const QString before = link ? link->statusText() : QString();
        showStatus(QStringLiteral("Processing Received File..."));
        platform::yieldEventsNow();
        const ReceiveRules rules = ReceiveRules::current();
        platform::Clock::Ms shownAt{};
        auto progress = [&](double percent) {
            if (!rules.chunked) {
                platform::yieldEvents();
                return;
            }
            const auto now = platform::clock().monotonic();
            // The last piece is shown even inside the interval, so the display does not stop short
            // of 100.
            if (now - shownAt < statusInterval && percent < 100)
                return;
            shownAt = now;
            // Trailing zeros are cut from the two decimals: 50.00 shows as 50, 33.30 as 33.3, and
            // 12.05 stays.
            showStatus(
                QStringLiteral("Processing Chunk %1%")
                    .arg(QString::number(percent, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")))));
        };
        processed = processReceivedFile(received, rules, &why, progress);
        if (link)
            link->restoreStatusText(before);
        if (!processed)
            message(why, Buttons::Ok, Icon::Critical);
    }
    bool split = false;
    // A Receive All that could not be split is kept whole, under a name the operator gives; given none, the
    // operator has let it go. A split filed every program and removed the reception.
    if (processed && fanucSplitMode_) {
        split = tools_ && tools_->splitFileUp(received);
        if (!split) {
            MainWindowLink* link = mainWindowLink();
            const QString name = link ? link->OpenCNCFile(QStringLiteral("ReceiveDirectory"),
                                                          QStringLiteral("Name The Received CNC File"))
                                      : QString();
            // A given name becomes the target and the whole reception is filed there. Without one
            // the data are removed, so fileReception returns false with why still empty, which
            // further down means that the operator let it go.
            if (!name.isEmpty())
                receiveTargetFile_ = name;
            else
                QFile::remove(received);
        }
    }

    // A program that could not be cleaned is not filed as if it had been: what came is kept as it came.
    const bool filed = split || (processed && fileReception(received, &why));
    // receiveTargetFile_ is by now the name the data were really filed under, which may be another
    // one the operator chose after an error. A split has no single file to open.
    if (filed && !split && !binaryTransfer_ && QFileInfo(receiveTargetFile_).isFile() &&
        machine().text(QStringLiteral("OpenEdAfterReceive")) == QLatin1String("1") && editors_) {
        // The window the file goes into loads it from disk, so it shows the new content unmodified; no other
        // window's mark is touched.
        editors_->fileAlreadyOpen(receiveTargetFile_);
        editors_->loadCurrentFromFile(receiveTargetFile_);
    }
    // Lets events run, so ending_ and active_ are cleared only afterwards.
    restoreEditorLayout();
    ending_ = false;
    active_ = false;
    if (filed) {
        finish(stopped_ ? ReceptionOutcome::Kind::stoppedSaved : ReceptionOutcome::Kind::received);
    } else if (why.isEmpty()) {
        // An empty why separates a deliberate choice from an error; in the branch below the data
        // are moved to a name of their own and the operator is told where.
        finish(ReceptionOutcome::Kind::stoppedNotSaved); // the operator let it go
    } else {
        const QString kept = keepReceivedData(received);
        if (!kept.isEmpty())
            message(QStringLiteral("The Received Data Are Kept In ") + kept, Buttons::Ok, Icon::Exclamation);
        finish(ReceptionOutcome::Kind::writeFailed, why, kept);
    }
}

// Ends a reception whose line or disk failed. No trailer codes are sent and nothing is cleaned or
// filed: the raw data are moved aside first, so that the message can name the place, and the
// target stays as it was. ending_ stays set while the message is up.
void Reception::endWithFailure(ReceptionOutcome::Kind kind, const QString& reason) {
    if (!active_ || ending_)
        return;
    ending_ = true;
    if (window_)
        window_->setReceiveTimers(false, 0, false);
    receiveFile_.close();
    portLayer_.closeComPort();
    const QString kept = keepReceivedData(programState().receiveTempFile);
    tellFailure(kind, reason, kept);
    restoreEditorLayout();
    programState().transferMode = -1;
    ending_ = false;
    active_ = false;
    finish(kind, reason, kept);
}

void Reception::tellFailure(ReceptionOutcome::Kind kind, const QString& reason, const QString& kept) {
    QString text;
    switch (kind) {
    case ReceptionOutcome::Kind::lineLost:
        text = QStringLiteral("The Line Was Lost While Receiving: %1\nThe Last Data May Be Missing.").arg(reason);
        break;
    case ReceptionOutcome::Kind::writeFailed:
        text = QStringLiteral("The Received Data Could Not Be Written: %1").arg(reason);
        break;
    default:
        text = QStringLiteral("The Reception Failed: %1").arg(reason);
        break;
    }
    // The size is that of the kept file, so it tells what is really on disk and not what was
    // counted on the line.
    text += kept.isEmpty()
                ? QStringLiteral("\nNothing Was Received.")
                : QStringLiteral("\nThe %1 Bytes Received Are Kept In %2").arg(QFileInfo(kept).size()).arg(kept);
    text += QStringLiteral("\n%1 Was Not Changed.").arg(receiveTargetFile_);
    message(text, Buttons::Ok, Icon::Critical);
}

// Moves the data out of the temporary name and returns where they now are; empty when there is no
// file or it holds nothing.
QString Reception::keepReceivedData(const QString& received) {
    const QFileInfo data(received);
    if (!data.isFile() || data.size() == 0)
        return {};
    // Beside the target when the rename can go there (the same file system), else beside the data.
    const QString fileName = QFileInfo(receiveTargetFile_).fileName();
    // For a target /nc/O1.nc the first try is /nc/O1.nc.received; if the rename fails there, the
    // same file name is tried in the folder of the data.
    for (const QString& folder : {QFileInfo(receiveTargetFile_).absolutePath(), data.absolutePath()}) {
        const QString kept = freeKeepName(folder, fileName.isEmpty() ? data.fileName() : fileName);
        if (moveFile(received, kept))
            return kept;
    }
    // Neither rename worked, so the data stay where they are and that path is the answer.
    return received;
}

// The receiver's report that its work is over. Without a reception under way it is ignored, so a
// second report has no effect.
void Reception::xmodemReceptionEnded(ReceptionOutcome::Kind kind, const QString& reason, const QString& keptIn) {
    if (!xmodemUnderWay_)
        return;
    xmodemUnderWay_ = false;
    // The XMODEM path does not count bytes here, so the size is taken from the filed target or,
    // after a failed write, from the kept file. Other kinds keep the zero set at the start.
    if (kind == ReceptionOutcome::Kind::received || kind == ReceptionOutcome::Kind::writeFailed)
        receivedByteCount_ = QFileInfo(kind == ReceptionOutcome::Kind::received ? receiveTargetFile_ : keptIn).size();
    finish(kind, reason, keptIn);
}

// For a failure with the data still in the receiver's file: they are moved aside, the operator is
// told, the log gets an entry and the outcome follows. The mark stays set until the messages are
// done.
void Reception::xmodemReceptionFailed(ReceptionOutcome::Kind kind, const QString& reason, const QString& received) {
    if (!xmodemUnderWay_)
        return;
    const QString kept = keepReceivedData(received);
    tellFailure(kind, reason, kept);
    if (MainWindowLink* link = mainWindowLink()) {
        const QString ended =
            kind == ReceptionOutcome::Kind::lineLost ? QStringLiteral("Line Lost") : QStringLiteral("Failed");
        link->writeFailedReceptionLog(receiveTargetFile_,
                                      QStringLiteral("File Received From CNC : ") + ended +
                                          (kept.isEmpty() ? QStringLiteral(", Nothing Received")
                                                          : QStringLiteral(", What Came Is Kept In ") + kept));
    }
    xmodemUnderWay_ = false;
    receivedByteCount_ = kept.isEmpty() ? 0 : QFileInfo(kept).size();
    finish(kind, reason, kept);
}

// Cleans and files what the XMODEM receiver collected. False means the target was not replaced;
// whyNot then has the reason and keptIn the place of the data. It does not report the outcome,
// which is left to xmodemReceptionEnded.
bool Reception::fileXmodemReception(const QString& received, const QString& target, QString* whyNot, QString* keptIn) {
    receiveTargetFile_ = target; // data that cannot be filed are kept beside it
    // The later failures leave the data under this name, so only the failed cleaning has to change
    // it. After success the file is gone and the value means nothing.
    if (keptIn)
        *keptIn = received;
    const ReceiveRules rules = ReceiveRules::current();
    QString why;
    if (!processReceivedFile(received, rules, &why, [](double) { platform::yieldEvents(); })) {
        // A program that could not be cleaned is not filed as if it had been: what came is kept as it came.
        message(why, Buttons::Ok, Icon::Critical);
        const QString kept = keepReceivedData(received);
        if (!kept.isEmpty())
            message(QStringLiteral("The Received Data Are Kept In ") + kept, Buttons::Ok, Icon::Exclamation);
        if (whyNot)
            *whyNot = why;
        if (keptIn)
            *keptIn = kept;
        return false;
    }
    // The old content must be copied before the replacement below. A refusal ends the filing with
    // the data left in place; unlike fileReception, no other name is asked for.
    if (QFileInfo(target).exists() && auditCopy_ && auditCopy_(target) == AuditCopy::Failed) {
        const Answer replace = platform::prompts().message(
            QStringLiteral("The Old File Could Not Be Kept In The Audit Trail:\n%1\nReplace It Anyway ?").arg(target),
            Buttons::YesNo, Icon::Exclamation, platform::programTitle());
        if (replace != Answer::Yes) {
            message(QStringLiteral("The Received Data Are Kept In ") + received, Buttons::Ok, Icon::Exclamation);
            if (whyNot)
                *whyNot = QStringLiteral("the old file could not be kept in the audit trail");
            return false;
        }
    }
    int code = 0;
    if (!replaceTarget(received, target, &why, &code)) {
        message(why + QStringLiteral(" Can't Swap Temporary File Back To ") + target +
                    QStringLiteral("\nThe Received Data Are Kept In ") + received,
                Buttons::Ok, Icon::Critical);
        if (whyNot)
            *whyNot = why;
        return false;
    }
    // Removed only after the commit, so one full copy of the program exists at each moment.
    QFile::remove(received);
    platform::yieldEventsNow();
    if (MainWindowLink* link = mainWindowLink())
        link->writeLogFile(target);
    if (machine().text(QStringLiteral("OpenEdAfterReceive"), QStringLiteral("1")) == QLatin1String("1") && editors_) {
        editors_->fileAlreadyOpen(target);
        editors_->loadCurrentFromFile(target);
    }
    return true;
}

// Empty when the operator cancels or there is no main window; fileReception takes both as giving
// up.
QString Reception::askOtherName() {
    MainWindowLink* link = mainWindowLink();
    return link ? link->OpenCNCFile(QStringLiteral("ReceiveDirectory"), QStringLiteral("Save Received File As"))
                : QString();
}

// Puts the cleaned file in place of the target, asking for another name after each failure until
// one works or the operator gives up. False with an empty why means there was no file; with a
// reason, the caller keeps the data.
bool Reception::fileReception(const QString& received, QString* why) {
    if (!QFileInfo(received).isFile())
        return false;
    // Done once on the received file, before a target is touched, so each later attempt files the
    // same content.
    if (tools_)
        tools_->swapFanucProgs(received);
    QString target = receiveTargetFile_;
    if (QFileInfo(target).exists() && auditCopy_ && auditCopy_(target) == AuditCopy::Failed) {
        const Answer replace = platform::prompts().message(
            QStringLiteral("The Old File Could Not Be Kept In The Audit Trail:\n%1\nReplace It Anyway ?").arg(target),
            Buttons::YesNo, Icon::Exclamation, platform::programTitle());
        if (replace != Answer::Yes) {
            target = askOtherName();
            // The reason makes saveFileAfterReceive keep the data instead of treating them as let
            // go.
            if (target.isEmpty())
                *why = QStringLiteral("the old file could not be kept in the audit trail");
        }
    }
    while (!target.isEmpty()) {
        int code = 0;
        if (replaceTarget(received, target, why, &code)) {
            // An earlier failed attempt may have left its reason here.
            why->clear();
            receiveTargetFile_ = target;
            if (MainWindowLink* link = mainWindowLink()) {
                if (stopped_)
                    link->writeStoppedReceptionLog(target);
                else
                    link->writeLogFile(target);
            }
            return true;
        }
        message(QStringLiteral("Error Writing Saved File To Disk\nError Code:%1\n%2").arg(code).arg(*why), Buttons::Ok,
                Icon::Exclamation);
        // An empty name ends the loop with the last error still in why, so the data are kept.
        target = askOtherName();
    }
    return false;
}

// Puts back the display only; the port, the transfer mode and the flags are left to the caller. It
// lets events run, so the callers hold ending_ until it returns.
void Reception::restoreEditorLayout() {
    MainWindowLink* link = mainWindowLink();
    if (window_)
        window_->showReceiveLayout(false);
    platform::yieldEventsNow();
    if (editors_)
        editors_->hideAllTextBoxes(false, false);
    if (link)
        link->disableMenus(false);
    if (window_) {
        window_->setToolBarForReceiving(false);
        window_->setReceiveButton(programState().receiveButtonCaption, receiveToolTip);
    }
    if (link)
        link->receivingMenuStatus(true);
}

} // namespace lumvo
