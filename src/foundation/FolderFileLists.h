#pragma once
// The folder and file lists that file windows share: the starting points a folder can be chosen from, and the
// files of one folder that match a pattern.
//
// There are no drives: the starting points are the root folder, the home folder and every mounted volume that
// is ready. A file pattern is one or more "*"/"?" patterns joined by ";", matched in any letter case; "*.*"
// also matches a name without a dot, as operators know it. Only ordinary files are listed (a link counts as
// what it points to), dot files are left out, and the names come sorted without regard to case.

#include <QString>
#include <QStringList>

namespace lumvo {

QStringList startingPoints();

// The starting point of points that holds folder most closely; the first one when none holds it.
int startingPointOf(const QStringList& points, const QString& folder);

// A folder that can be listed and entered.
bool openableFolder(const QString& folder);

bool fileNameMatches(const QString& name, const QString& patterns);

// The matching ordinary files of folder, names only; empty when the folder cannot be read.
QStringList listFiles(const QString& folder, const QString& patterns);

} // namespace lumvo
