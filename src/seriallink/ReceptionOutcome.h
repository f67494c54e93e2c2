#pragma once
// How a reception ended: the one value that the command line's exit status, the remote reply, the transfer log
// and the status line read.

#include <QMetaType>
#include <QString>

namespace lumvo {

struct ReceptionOutcome {
    enum class Kind {
        received,        // the machine's silence ended it and the program is in its target
        stoppedSaved,    // stopped (the operator, or the program asked to end) and what came is in the target
        stoppedNotSaved, // stopped and nothing filed
        writeFailed,     // what came could not be written: the target is untouched, the data kept in keptIn
        lineLost,        // the line hung up: the target is untouched, the data kept in keptIn
        failed,          // the XMODEM transfer ended without the program: the target untouched, data kept in keptIn
        notStarted,      // nothing was received (no target, the port did not open, ...)
    };
    Kind kind = Kind::notStarted;
    QString reason; // why it failed or did not start, in the system's words; empty when received or stopped
    QString target; // the file the program was meant for, or was filed into
    QString keptIn; // where the data are when they did not go to the target; empty when there are none
    qint64 bytes = 0;

    bool completed() const { return kind == Kind::received; }
    // What the status line says at the end; empty for a reception that did not start (its message said why).
    QString statusText() const;
};

} // namespace lumvo

Q_DECLARE_METATYPE(lumvo::ReceptionOutcome)
