#pragma once
// The transfer log: one line per file sent to or received from a machine, appended to one file in the
// program folder by the main program and the FTP program alike. The log viewer splits a line at " - " into
// machine, action, file and date, and replays transfers from it, so a field must never hold a line end (a
// file name with one would forge a second line) and the date is written in one fixed form without " - ".

#include <QDateTime>
#include <QString>

namespace lumvo {

// The machine's name as the log shows it: every "-" becomes a blank, so it can never hold the separator.
QString transferLogMachineName(const QString& alias);

// machine - action - file - date, without the line end. CR and LF in any field become blanks.
QString transferLogLine(const QString& alias, const QString& action, const QString& file, const QDateTime& when);

// Appends line + CR LF to the log file, creating it owner-only when missing. Opened, written and closed at
// once, so two programs can append one after the other. A failure is returned with the system's reason.
bool appendTransferLogLine(const QString& logPath, const QString& line, QString* error = nullptr);

// The main program's log: lumvo.log in the program folder.
QString transferLogPath();

} // namespace lumvo
