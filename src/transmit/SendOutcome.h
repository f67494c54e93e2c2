#pragma once
// How a send ended: the one value every sender leaves in SendEngine::lastOutcome (and the engine's entry points
// return) when its transfer has ended, XMODEM included. Everyone who reports a send reads it and nothing else:
// the command line's exit status, the remote command's reply, the runs of several sends (repeat, queue), the
// transfer log's end line and the status line. Cancel and Esc count as such also before the data began (at
// "Get CNC Ready").

#include <QString>

#include <utility>

namespace lumvo {

struct SendOutcome {
    enum End {
        completed, // every byte went out and the trailer with it
        stopped,   // Esc: the rest of a run may go on
        cancelled, // the status window's Cancel: the run ends too
        timedOut,  // the inactivity time-out ended it
        failed,    // the port could not be opened (portOpened false), the output or the line was lost, or the
                   // XMODEM transfer was given up or cancelled by the machine
        refused,   // nothing went out: the file is missing, empty or unreadable, or the mode refused it
    };

    SendOutcome(End how = refused, QString why = {}, int reached = 0) // NOLINT: an End is an outcome
        : end(how), reason(std::move(why)), percent(reached) {}

    End end;
    QString reason;          // why it failed or was refused, as the operator was told; may be empty
    int percent = 0;         // how far the data got, 0 to 100
    bool portOpened = false; // a failed send whose port never opened ends a run of several sends

    bool operator==(End how) const { return end == how; }

    // The status line's words: "Transfer Completed", "Transfer Cancelled At 31 %", "Transfer Failed : <reason>";
    // stopped and cancelled read the same.
    QString text() const;
    // The action of the transfer log's end line: "Send File To CNC : " and the words without the reason (a
    // reason may hold the log's field separator).
    QString logAction() const;
};

} // namespace lumvo
