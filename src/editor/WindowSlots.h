#pragma once
// The records of the editor window table and the file work behind it that needs no widget: the NUL check of a
// file about to be opened, the NUL strip, and the capital-letters key mapping.
//
// The table only grows: a closed window keeps its slot, its index and its tab, so indexes stay valid for
// everyone who holds one, and placeholder numbers are never handed out twice while the program runs.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lumvo {

struct EditorSlot {
    bool closed = false;   // the window was closed; the slot stays dead
    bool modified = false; // changed since it was loaded or saved
    QString filePath;      // the file, a placeholder name ("Untitled2", "Merge1"), or empty (first window emptied)
    bool isMerge = false;  // a merge result not saved under a name yet
    bool isCompare = false;
};

// The next placeholder name for the stem: one more than the number of captions that contain it, closed tabs
// included, so that a number is never reused ("Untitled1", "Untitled2", close the second, then "Untitled3").
QString nextPlaceholderName(const QStringList& tabCaptions, const QString& stem);

// Typed a to z become A to Z; every other code, accented letters included, stays.
int CapitalsOnly(int keyAscii);

// True when the first 1000 bytes of the file hold a NUL. A file that cannot be read holds none.
bool startHoldsNul(const QString& path);

// Removes every NUL byte from the file through a new file renamed over it: when anything fails the old file
// stays as it was, and error says why.
bool stripNulsFromFile(const QString& path, QString* error = nullptr);

} // namespace lumvo
