#pragma once
// The current machine's lists of recently sent, received and opened files: keys RecentSentFile1..4,
// RecentReceiveFile1..4 and RecentFile1..4 of its section, newest first.

#include <QString>
#include <QStringList>

namespace lumvo {

// "send", "receive" or "open": the key stem of that list; empty for any other name.
QString recentListKey(const QString& list);

// The list's four entries in order (empty texts where a key is empty or missing).
QStringList recentFiles(const QString& list);

// Puts the path at the top of the list, moving the older entries down by one (the fourth drops out), unless
// the path already stands in the list. Paths compare exactly: the file system tells case apart.
void addRecentFile(const QString& file, const QString& list);

} // namespace lumvo
