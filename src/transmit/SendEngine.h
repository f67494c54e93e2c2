#pragma once
// The send engine of the main window: the line-by-line text send inside the send frame (window locked, port
// opened, status window, waits, header, log line, data, trailer, wait after sending, port closed, window
// unlocked, after-send notice), the flow-control waits and the header and trailer sender.
//
// It reads programs only through platform::ProgramText, never through a widget: the hidden send control and the
// editor windows implement it, and tests may pass a text in memory.
//
// It runs on the user-interface thread inside the event handler that started the send, as the windows
// expect: every wait blocks in the event loop until the port reports a change of its line, a button or key is
// handled or the wait's time-out is due, and then checks its conditions in their order again, so the status
// window's Cancel and Continue and the main window's Esc act at once (Esc sets programState().stopRequested;
// cancel() and pressContinue() are the status window's buttons).
//
// Mended against the machine's old behaviour on purpose:
// - waits and the inactivity time-out run on the monotonic clock, so they also end across midnight;
// - the character delay lets events through between characters, so Cancel works during a slow line;
// - header and trailer pauses are carried out before the EIA table sees any character;
// - a changed window is recognised by its modified state, not by whether it can undo;
// - a restart always sends its safe-start lines and never falls back to sending from line 1;
// - an output failure (port lost, write refused) ends the send without trailer and says so;
// - a send counts as sent once the whole program (its trailer included) has left the port with the line still
//   there: a line lost with bytes still in the driver's queue reads an output count of 0 too, and ends the send
//   as failed with the port's reason; whatever happens in the wait after sending (Esc, Cancel, the machine
//   hanging up) comes after that and changes nothing;
// - a file is read in bounded pieces, a long line too, and the percentage of a send from disk counts what has
//   left the port, so a send ended early tells how far the machine got;
// - a send that never reached its data (port not opened, source refused) gives no after-send box;
// - the port's close lets the end of a completed send reach the machine (the stop request the frame sets
//   before it does not discard it); an end the machine holds past the send time-out is discarded there and the
//   send counts as timed out.

#include "machines/EiaCodeTable.h"
#include "transmit/SendOutcome.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace lumvo::platform {
class ProgramText;
class SerialPort;
} // namespace lumvo::platform

namespace lumvo {

class PortLayer;
class ProgramFileReader;
class SendDispatchLink;
class SendStatusLink;
class SendWindowLink;
class WorkingCopy;
struct PreprocessRules;

class SendEngine {
public:
    SendEngine(platform::SerialPort& SaxComm1, PortLayer& ports, platform::ProgramText& txtSendWindow);

    void setWindowLink(SendWindowLink* link) { window_ = link; }
    void setStatusLink(SendStatusLink* link) { status_ = link; }
    void setDispatchLink(SendDispatchLink* link) { dispatch_ = link; }

    // Where a send starts.
    enum class SendStart {
        afterBlockCount, // after blockCount lines: the whole program when it is 0
        restart,         // the safe-start lines in the hidden send control, then after blockCount
        caretLine,       // at the line of the editor window's caret
    };

    // Sends a file or an editor window to the current machine. fromWindow: the text is already in txtWin
    // (the current editor window); otherwise the file is loaded into txtWin. blockCount: lines already sent,
    // 0 for a whole send; advanced to the last line read. A restart and a send from the caret need the program
    // in an editor window and the line-by-line mode; other modes refuse them.
    // Returns when the transfer has ended, in whatever mode, with how it ended (also left in lastOutcome).
    SendOutcome sendTextBlock(QString& sendFilename, bool fromWindow, platform::ProgramText& txtWin, int& blockCount,
                              SendStart start = SendStart::afterBlockCount);
    // True when the current machine's transfer mode is the line-by-line send, the only one that can start an
    // editor window part way through (a restart, a send from the caret); the others are refused.
    bool windowRestartPossible() const;

    // Sends a file from disk, read one line at a time (a long line in pieces of a hand-over), in the machine's
    // transfer mode: the block send runs here, the other modes go to their senders. A machine with the customer
    // rewrite sends the rewritten copy, whose path then replaces sendFilename. The log line and the last file
    // sent are written before the header; progress counts the bytes of the file that have left the port.
    // Returns when the transfer has ended, in whatever mode, with how it ended (also left in lastOutcome).
    SendOutcome sendFileNoWindow(QString& sendFilename);

    // Sends a file as a stream of chunks of chunkSize bytes, each drained before the next is written, from a
    // working copy rewritten by the machine's strip, ignore and end-of-block rules. Executive tape sends the
    // bytes as stored: no header, trailer, rewrite, unsaved-window question or line delay. A name that begins
    // with "BINARY" is the Send Binary command's. A chunk larger than the port's output buffer less 10, and the
    // XMODEM and blockwise handshakings, are refused before anything else happens.
    void sendBinary(QString sendFilename, int chunkSize, bool isExecutive);

    // The turbo drip feed: the chunk sender's near twin built for speed. The working copy goes out in chunks,
    // each handed over in one write as soon as the port's output has drained; no data is shown, no character
    // or line delay is spent and there is no inactivity time-out (a machine holding the line holds the send
    // until the operator stops it). The status window shows a notice and is refreshed once a minute.
    void sendBinaryTurbo(QString sendFilename, int chunkSize);

    // The blockwise send with a block check: each line of the file (the window's own file when fromWindow or
    // when sendFilename is empty) goes out framed, waits for the control's ACK and is sent again on NAK, at
    // most four times; ETX ends it. No header, trailer, rewrite or delay of the machine applies.
    void sendBlockwise(QString sendFilename, bool fromWindow, platform::ProgramText& txtWin);

    // One header or trailer ("HeaderSend", "TrailerSend"); source is the window whose text is sent, or null
    // when the file is sent from disk.
    void sendHeaderTrailer(const QString& theRegEntry, const QString& sendFilename,
                           const platform::ProgramText* source);

    // Paper-tape punching, used by the text send on a machine with PunchToTape on. needToPunch is true when
    // nothing is to be punched (and refreshes ignoreUntilChar while punching is on); punchManreadable
    // upper-cases the caller's line and punches it in block letters from the glyph file.
    bool needToPunch();
    void punchLeader();
    void punchManreadable(QByteArray& whatToPunch);
    void punchAfterEndOfTape();
    int punchTitleDone = -1; // 0 while the lines of the send are still punched as the title
    QString ignoreUntilChar;

    // Program-side flow control and the waits before the data.
    void check4XONXOFF();
    void wait4XON(int waitingForXON, const QString& frmMSG);
    void wait4CTS();
    // The end of a send. checkNeedToWait is the wait after sending, once the program is out: the port is kept
    // open for the machine's WaitAfterSending ("Closing the port in N s"); waitingAfterSend() is true meanwhile.
    void checkNeedToWait();
    bool waitingAfterSend() const { return waitingAfterSend_; }
    void checkNeedToWarnAfterSend(const QString& sendFilename);
    void notifyAfterSend();

    // The status window's buttons.
    void cancel();              // ends the send and a run of several files
    void endWaitAfterSending(); // ends the wait after sending at once; the send stays as it ended
    void pressContinue();       // ">> Continue"

    // Shared state of a send, read by the status window and the runs of several files.
    bool continuePressed = false;
    bool batchStopRequested = false;
    bool sendInProgress = false;
    double inactivityStart = 0; // seconds on the monotonic clock; -1 marks a send ended by the time-out
    double inactivityNow = 0;
    int sendTimeOutSeconds = 600;
    int waitForXon = 0;
    qint64 pauseMilliseconds = 0;
    int minimizeOnSend = 0;
    int dncStatusStyle = 2;
    // Why the output failed; empty while all is well.
    QString outputFailure;
    // A turbo drip feed in progress, and its percentage (one chunk ahead, as the status window's clock draws
    // it, capped at 100).
    bool turboRunning = false;
    int turboPercent = 0;
    // How the last send ended; refused until a send has opened its frame.
    SendOutcome lastOutcome = SendOutcome::refused;
    // Tells the operator how the send in lastOutcome ended: the status line for outcomeShownSeconds and, for a
    // send that logged loggedFile when its data started, the log line that says how it ended.
    void reportOutcome(const QString& loggedFile);
    static constexpr int outcomeShownSeconds = 10;

private:
    struct Frame;
    bool openFrame(Frame& frame);          // locked, port open
    bool waitsAndHeader(Frame& frame);     // code table, status window, waits, header, log line
    void finishData(Frame& frame);         // trailer or the stopped end, wait after sending
    void endFrame(Frame& frame);           // unlocked, port closed, after-send notice
    void keepLastLine(const Frame& frame); // machine key lastline, for the restart after a tool break
    SendOutcome outcomeOf(const Frame& frame) const;
    void logStart(Frame& frame, const QString& file); // the send's log line, when its data start
    bool output(const QByteArray& bytes);
    bool outputPaced(const QByteArray& bytes);
    void punchBytes(const QByteArray& bytes); // one write per byte
    bool refuseChunks(int dripSize);
    // The chunk senders' working copy of the file: when it could not be made, the status window says so for
    // two seconds and the send is refused with `why`.
    bool workingCopyMade(Frame& frame, const WorkingCopy& copy, const QString& why);
    void showPreprocessing(); // "Pre-Processing File <machine>" on the status window
    // The machine's pre-processing of the working copy; false (the operator told, the send refused) on failure.
    bool preprocessCopy(Frame& frame, const WorkingCopy& copy, const PreprocessRules& rules);
    // Opens the (pre-processed) working copy for reading; false (the operator told, the send refused) on failure.
    bool openCopy(Frame& frame, const WorkingCopy& copy, ProgramFileReader& file, bool lock);
    // Closes the copy and the frame, and puts back the status window's layout a send from disk moved.
    void endChunkFrame(Frame& frame, std::optional<WorkingCopy>& copy, ProgramFileReader& file);
    // The chunk senders' waits after their header: for XON (or any character) and for CTS.
    void waitsBeforeChunks();
    // Under polled flow the port does not hold the line itself: the machine's XOFF or CTS is looked at before
    // the next chunk. False when the send was stopped meanwhile.
    bool waitForPolledFlow(); // a chunk larger than the port's buffer, or a protocol handshaking
    // The bytes of the chunk handed to the port, in the machine's code (0: none were to go); -1 when a stop came
    // first or the output failed.
    qint64 sendOneChunk(const QByteArray& chunk, Frame& frame);
    bool sendOneLine(const QByteArray& line, Frame& frame);
    // Flow control, then the line and its end-of-block (none after a piece of a long line that goes on).
    bool putLine(const QByteArray& line, Frame& frame, bool endOfBlock = true);
    // Hands the send to the sender of the machine's other transfer modes; false for the line-by-line send.
    bool handOverByMode(QString& sendFilename, bool fromWindow, platform::ProgramText& txtWin, SendStart start,
                        bool rewriteToo);
    // Until the port is empty, then the line delay after a line that ended.
    void waitForDrain(Frame& frame, bool lineEnded = true);
    // The drain wait's repetition: until the port holds no more than `bytes`, a stop or the inactivity time-out.
    void waitForOutputAtMost(int bytes, Frame& frame);
    void startQueueing(Frame& frame); // decides whether lines may be queued (see Frame::queueLines)
    bool queueLine(const QByteArray& line, Frame& frame, bool endOfBlock = true);
    bool handOverQueued(Frame& frame);     // the lines gathered so far go to the port once it has room for them
    void endQueueing(Frame& frame);        // the last piece goes out (none after a stop)
    void forgetLinesOut(Frame& frame);     // the queued lines the port has passed on
    bool showDue(Frame& frame, bool last); // while lines are queued, the current block is shown 25 times a second
    // The line with its end-of-block (when it ends there), in the machine's code; empty: nothing goes.
    QByteArray lineBytes(const QByteArray& line, const Frame& frame, bool endOfBlock = true);
    bool waitWithStop(qint64 milliseconds);
    // The percentage of done in total, rounded, and 100 only when done is the whole.
    static int percentOf(qint64 done, qint64 total);
    // That percentage on the status window's bar and the status line, which move only forward.
    void showProgress(Frame& frame, qint64 done, qint64 total);
    void failOutput(const QString& why);
    void confirmLineStillThere();
    void indicator(bool ok, const QString& text);
    bool refuseRestart(SendStart start, const QString& mode);

    platform::SerialPort& SaxComm1;
    PortLayer& ports_;
    platform::ProgramText& txtSendWindow;
    SendWindowLink* window_ = nullptr;
    SendStatusLink* status_ = nullptr;
    SendDispatchLink* dispatch_ = nullptr;
    EiaCodeTable codeTable_;
    bool cancelledThisSend_ = false;
    bool waitingAfterSend_ = false;
    bool endWaitRequested_ = false;
};

} // namespace lumvo
