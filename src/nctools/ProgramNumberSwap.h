#pragma once
// The program-number letter of a received file swapped as the machine's SwapO asks: 1 turns the "O" of the
// program line into ":", 2 turns ":" into "O", anything else leaves the file alone. The program line is the
// first line, among the first 101, that begins with the letter to change.
//
// Only lines that equal the program line as a whole change (a repeated header line does; "GOTO1" does not
// when the program line is "O1"), every other byte stays as it was, and the file is replaced through a
// temporary file: on failure it stays as it was.

#include <QByteArray>
#include <QString>

namespace lumvo {

// The swapped bytes of a file's content; the content itself when there is nothing to swap.
QByteArray swapProgramLetter(const QByteArray& content, int swapO);

// The file swapped in place by the current machine's SwapO; tells the operator when it could not be rewritten.
void swapFanucProgs(const QString& file);

} // namespace lumvo
