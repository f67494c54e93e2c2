#pragma once
// Two customer features switched on by hand-edited settings: a copy of every program sent, kept at one fixed
// path (Settings/TarnholtFile), and the rewrite of programs for machines whose key `Quenbury` is "1".

#include <QByteArray>
#include <QString>

namespace lumvo::platform {
class ProgramText;
}

namespace lumvo {

// Copies theFile to the path in Settings/TarnholtFile (nothing when empty). The old copy is replaced only
// once the new one is complete; a failure is reported and the send goes on.
void writeTarnholt(const QString& theFile);

// One line of a program as the rewrite leaves it.
QByteArray quenburyLine(const QByteArray& line);

// Writes the rewritten lines of txtWin, each ended by CR LF, to machineSection + ".tmp" in the program folder
// and returns its path; empty (after "No Data" or the write error) when there is nothing to send.
QString quenbury(const QString& sendFilename, const platform::ProgramText& txtWin);

// The work file of the rewrite, also the copy of a changed editor window that is sent: machineSection +
// ".tmp" in the program folder.
QString changedWindowCopy();

} // namespace lumvo
