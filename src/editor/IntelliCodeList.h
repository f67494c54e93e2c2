#pragma once
// The IntelliCode word lists (".itc" files of the program folder) and the edit a choice makes on a line.
//
// A list file holds groups. A group starts with a header line that, trimmed and in any case, is its trigger:
// one character and "?" ("G?"). The lines after it up to a line that trims to "!" (or the end of the file) are
// its entries; blank lines are skipped, and each entry is listed without its first two characters (the
// trigger's length, whatever stands there). An entry's text up to its first ":" is the code inserted, the rest
// a description shown in the list only. Only the first group with a matching header counts.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lumvo {

// The entries of the trigger's group, in file order; empty when the file or the group is missing or the
// group holds nothing.
QStringList readIntelliCodeGroup(const QString& path, const QString& trigger);

// The text before the first ":", or the whole text without one.
QString getUpToColon(const QString& text);

// Every letter that has a capital form in Latin-1 in capitals, accented letters included; the line keeps its
// length.
QByteArray capitalLine(const QByteArray& line);

// A choice made with the caret at `column` (0-based, just after the typed "?") of `line`.
struct IntelliEdit {
    QByteArray line; // the new line, in capitals
    int caretColumn; // where the caret goes
};
// At the end of the line the "?" becomes the code and the caret goes to the end; in the middle the "?" becomes
// the code and one blank, and the caret goes after the blank. A code that begins with the letter typed before
// the "?" (the list's "G01" after "g?") takes that letter's place too.
IntelliEdit intelliCodeEdit(const QByteArray& line, int column, const QByteArray& code);

} // namespace lumvo
