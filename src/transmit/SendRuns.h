#pragma once
// The commands that send a file more than once or part of it again: the repeat send (one file many times
// with the port kept open between the sends), the resend of a recently sent file, and the restart after a
// tool break. They decide what goes out and in which order; the sends themselves are the engine's, reached
// through SendRunLink so that the run logic can be tried with a scripted sender.

#include "transmit/SendOutcome.h"

#include <QString>

namespace lumvo::platform {
class ProgramText;
}

namespace lumvo {

class PortLayer;
class RestartChooserLink;
class SendEngine;

class SendRunLink {
public:
    virtual ~SendRunLink() = default;
    // One whole send from disk, and one from an editor window (restart: the safe-start lines of the hidden
    // send control first, then the window after blockCount lines); each returns once the send has ended.
    virtual SendOutcome sendFileNoWindow(const QString& file) = 0;
    virtual SendOutcome sendFromWindow(const QString& file, platform::ProgramText& window, int blockCount,
                                       bool restart) = 0;
    // Whether the current machine's transfer mode can start an editor window's send part way through.
    virtual bool windowRestartPossible() const = 0;
    // The run's stop request (the status window's Cancel sets it).
    virtual bool batchStopRequested() const = 0;
    virtual void clearBatchStop() = 0;
    // The end of a transfer: the port closed unless the machine keeps it open.
    virtual void closeComPort() = 0;
};

// The engine's sends.
class EngineSendRun final : public SendRunLink {
public:
    EngineSendRun(SendEngine& engine, PortLayer& ports) : engine_(engine), ports_(ports) {}
    SendOutcome sendFileNoWindow(const QString& file) override;
    SendOutcome sendFromWindow(const QString& file, platform::ProgramText& window, int blockCount,
                               bool restart) override;
    bool windowRestartPossible() const override;
    bool batchStopRequested() const override;
    void clearBatchStop() override;
    void closeComPort() override;

private:
    SendEngine& engine_;
    PortLayer& ports_;
};

// The editor window that is current when a run starts: its text and its file (empty when it has none).
struct CurrentWindow {
    platform::ProgramText* text = nullptr;
    QString filePath;
};

// True when both name the same file on disk: compared exactly, as the file system tells letter case apart.
bool sameFilePath(const QString& a, const QString& b);

// Sends theFile NumberCount times in a row. The port stays open from one send to the next; Cancel ends the
// run, Esc or a time-out only the current send. A send that is refused or fails (the file unreadable, the port
// not opened) ends the run: the next would fail the same way. Several files chosen at once send nothing.
void sendRepeat(int NumberCount, const QString& theFile, SendRunLink& sender);

// Sends a file of the recent-sent list again: from the current editor window when that holds the file (its
// text as shown, always from the first line), else from disk.
void resendRecentFile(const QString& path, SendRunLink& sender, const CurrentWindow& current);

// The restart after a tool break: the program is chosen, the restart dialog picks the block and writes the
// restart file, and the safe-start code and the program from that block go out. From the editor window only
// when it holds, byte for byte, the program the dialog ended with and the machine's mode can start a window
// part way through; else the restart file from disk, which holds what the operator saw. A null chooser (a
// window built without the dialog): nothing happens.
void safeRestart(SendRunLink& sender, RestartChooserLink* chooser, const CurrentWindow& current,
                 const QString& machineName);

} // namespace lumvo
