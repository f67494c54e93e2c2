#pragma once
// Receiving a program that a machine punches out. There is no receive event: the main window's polling timer
// moves what waits in the port's input into the receive file (pausing the machine with XOFF when the program
// does the flow control and the buffer is nearly full), and a one-second timer ends the reception after the
// machine's silence wait. The end closes the port, cleans the data, keeps the old target in the audit trail,
// puts the program in place of the target at once (never a moment without either), logs it and opens it.
//
// Nothing received is lost on the way: the target's folder is checked before the port opens, a Stop after
// data asks whether to keep them, every rewrite goes through a temporary file renamed over its target, and
// data that cannot go to their target (a write error, an audit copy that failed and was not to be skipped)
// are offered another name. A reception that could not write what came, whose line hung up while the data still
// came, or that the program was asked to end, ends at once, leaves the target as it was and keeps what came under
// a name the operator is told (the transfer log tells it too, but for a write failure). A hang-up once the line
// had gone quiet, the countdown running, ends the reception as its silence would. Should the receive file's
// folder be removed while the data come, what the open file holds is copied out at the end.
//
// Every reception ends with one ReceptionOutcome, given with finished() and kept as lastOutcome().

#include "foundation/ReceptionMark.h"
#include "machines/EiaCodeTable.h"
#include "seriallink/ReceptionLinks.h"
#include "seriallink/ReceptionOutcome.h"

#include <QFile>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace lumvo::platform {
class SerialPort;
}

namespace lumvo {

class EditorWindowsLink;
class PortLayer;

class Reception : public QObject {
    Q_OBJECT
public:
    Reception(platform::SerialPort& SaxComm1, PortLayer& portLayer);
    ~Reception() override;

    void setWindow(ReceptionWindow* window) { window_ = window; }
    void setEditors(EditorWindowsLink* editors) { editors_ = editors; }
    void setTools(ReceivedProgramTools* tools) { tools_ = tools; }
    // Keeps a copy of a target that a reception is about to replace, when the machine asks for one.
    void setAuditCopy(std::function<AuditCopy(const QString& target)> auditCopy) { auditCopy_ = std::move(auditCopy); }
    // Takes over the Receive command for an XMODEM machine once its target is chosen; unset, such a machine
    // cannot receive.
    void setXmodemReceiver(std::function<void(const QString& target)> receiver) {
        xmodemReceiver_ = std::move(receiver);
    }

    // Starts a reception into targetFile (asked for when empty; a temporary name for Receive All, whose
    // programs are split afterwards), or stops the running one. A binary reception sends no codes, and its
    // data are filed as they came.
    void receiveFileToDisk(bool receiveAll, const QString& targetFile = {}, bool binaryTransfer = false);
    bool receiving() const { return active_; }

    // The timers' ticks.
    void timReceiveFile_Timer();
    void Timer1_Timer();

    // The end of a reception: files what came.
    void saveFileAfterReceive();
    // The program is asked to end: a reception under way is stopped, and what came is kept beside the target,
    // which stays as it was (nobody has said that it is the whole program; nothing is asked).
    void endOnRequest();

    // Files a completed XMODEM reception: cleaned by the machine's receive rules, the old target kept in the
    // audit trail, put in place of the target in one step, logged and opened when the machine asks. False when
    // it could not clean the program or replace the target (why): the operator is told where the data are kept
    // (keptIn; `received` itself unless a program that could not be cleaned was moved beside the target).
    bool fileXmodemReception(const QString& received, const QString& target, QString* why = nullptr,
                             QString* keptIn = nullptr);
    // The XMODEM window's reception ended (or did not start): its outcome, as a polled reception gives one.
    void xmodemReceptionEnded(ReceptionOutcome::Kind kind, const QString& reason = {}, const QString& keptIn = {});
    // The XMODEM window's reception ended without its program (the line lost, the protocol gave up, the program
    // asked to end): as when a polled reception fails, the target stays as it was, what came (the file `received`)
    // is kept beside it under a name the operator is told and the log shows, and the outcome says why.
    void xmodemReceptionFailed(ReceptionOutcome::Kind kind, const QString& reason, const QString& received);
    // A reception of either kind runs.
    bool underWay() const { return active_ || xmodemUnderWay_; }

    qint64 receivedByteCount() const { return receivedByteCount_; }
    QString receiveTargetFile() const { return receiveTargetFile_; }
    const ReceptionOutcome& lastOutcome() const { return outcome_; }

signals:
    // A reception ended, filed or not, or could not start.
    void finished(const lumvo::ReceptionOutcome& outcome);

private:
    void stopReception();
    void stopNotSaved();
    // Ends an attempt that did not reach the end of reception; reason: why it did not start (empty: stopped).
    void resetSteps(const QString& reason = {});
    void finish(ReceptionOutcome::Kind kind, const QString& reason = {}, const QString& keptIn = {});
    // Ends a reception that lost its line or could not write what came: the target stays as it was.
    void endWithFailure(ReceptionOutcome::Kind kind, const QString& reason);
    // Tells the operator why a reception failed, where what came is kept (or, in lost, why nothing was) and that
    // the target was not changed.
    void tellFailure(ReceptionOutcome::Kind kind, const QString& reason, const QString& kept, const QString& lost = {});
    // The transfer log line for such a reception, naming where what came is kept.
    void logUnfiled(ReceptionOutcome::Kind kind, const QString& kept);
    // Moves what came out of the way of the next reception, under a name the operator can find; empty when
    // nothing came.
    QString keepReceivedData(const QString& received);
    // Closes the receive file and says where what came is: the receive file, or, when its name no longer leads to
    // it (its folder was removed while the data came), a copy taken out of the open file. Empty, with why, when no
    // such copy could be made.
    QString closeReceiveFile(QString* why);
    // The machine's silence wait ends the reception (it is not "{Forever}"), so a countdown runs once the line is
    // quiet.
    bool silenceEnds() const;
    void readStep();
    void NotShowData(const QByteArray& data);
    void sendCodes(const QString& key);
    bool waitForOutput();
    void showStatus(const QString& text);
    QString watchedText() const;
    // Puts what came into the target (or another name the operator gives); false with why when it could not.
    bool fileReception(const QString& received, QString* why);
    // Another name for data that cannot or may not go where they were meant to; empty when the operator
    // gives none.
    QString askOtherName();
    void restoreEditorLayout();

    platform::SerialPort& SaxComm1;
    PortLayer& portLayer_;
    ReceptionWindow* window_ = nullptr;
    EditorWindowsLink* editors_ = nullptr;
    ReceivedProgramTools* tools_ = nullptr;
    std::function<AuditCopy(const QString&)> auditCopy_;
    std::function<void(const QString&)> xmodemReceiver_;

    QFile receiveFile_;
    std::unique_ptr<ReceptionMark> receiveMark_; // while the data come in: a killed run's file is named later
    EiaCodeTable codeTable_;
    bool active_ = false;
    bool inTick_ = false;
    bool ending_ = false;
    bool echoToScreen_ = true;
    bool binaryTransfer_ = false;
    bool fanucSplitMode_ = false;
    bool xmodemUnderWay_ = false;
    bool stopped_ = false;   // the end was asked for, not reached by the machine's silence
    QString writeFailure_;   // why what came could not be written; the reception ends after this tick
    QString receivedPath_;   // where what came is: the receive file, or the copy taken out of it (rescued_)
    QString rescued_;        // the copy of what came taken out of a receive file whose folder was removed
    bool lineQuiet_ = false; // the open line has brought nothing for quietLine since the last data
    std::chrono::milliseconds lastDataAt_{};
    ReceptionOutcome outcome_;
    qint64 receivedByteCount_ = 0;
    QString receiveTargetFile_;
    int silenceSeconds_ = 0;
    int silenceLimit_ = 5;
    QString activitySnapshot_;
    QString lastActivitySnapshot_;
    QString readyStatus_; // the status line as "Ready To Receive File..." left it
    QString lastStatus_;  // what this reception last wrote there
    std::chrono::milliseconds countShownAt_{};
};

} // namespace lumvo
