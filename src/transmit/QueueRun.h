#pragma once
// The queue run: every entry of the current machine's queue as many times as its count says, the whole list
// as many times as the loop count says, each file through the send from disk, the port held open from one
// file to the next. With the delete choice (`QueueType` exactly "0") the queue is then rewritten to hold what
// is still due, in one replace of the settings file.
//
// Only a completed send counts an entry down. Cancel ends the run, and so does a send that could not open
// the port (every further send would stop the unattended run on the same box); a missing file, Esc, a
// time-out, a lost line or a refused file end only that send. The last program's end that the machine did not
// take before the port closed counts as timed out. At the end one box lists what was not sent and why; none
// when everything went.

#include "transmit/SendOutcome.h"

#include <QString>

namespace lumvo {

class PortLayer;
class SendEngine;

// The sender the run drives: the send engine in the program, a script in tests.
class QueueSendLink {
public:
    virtual ~QueueSendLink() = default;
    // Sends the file from disk and returns when its transfer has ended, with how it ended (a failed send that
    // did not get the port open is a refused port).
    virtual SendOutcome sendFileNoWindow(const QString& path) = 0;
    // The status window's Cancel of a run of several files.
    virtual bool batchStopRequested() const = 0;
    virtual void clearBatchStop() = 0;
    // The end of the run: closes the port unless the machine keeps it alive, letting the last program's end
    // reach the machine first. False when the machine did not take it within the send time-out.
    virtual bool closeComPort() = 0;
};

// The send engine as the run's sender.
class EngineQueueSend final : public QueueSendLink {
public:
    EngineQueueSend(SendEngine& engine, PortLayer& ports) : engine_(engine), ports_(ports) {}
    SendOutcome sendFileNoWindow(const QString& path) override;
    bool batchStopRequested() const override;
    void clearBatchStop() override;
    bool closeComPort() override;

private:
    SendEngine& engine_;
    PortLayer& ports_;
};

// Runs the current machine's queue (programState().machineSection). Entries 1 to 50 only.
void sendQueue(QueueSendLink& sender);

} // namespace lumvo
