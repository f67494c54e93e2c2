#pragma once
// Replacing NC words that match a wildcard pattern, line by line, on the bytes of a program.
//
// The pattern applies to one whole word and compares bytes with regard to case:
//   ?      any one byte
//   *      any run of bytes, none included
//   #      any one digit 0 to 9
//   [..]   any one byte of the list; "A-Z" in the list is a range
//   [!..]  any one byte not in the list
//   other  itself
// Odd lists: a "[" with no "]" after it stands for itself; a "-" first or last in a list (after the "!") is
// itself; an empty list ("[]", "[!]") or one holding a reversed range ("[Z-A]") matches nothing.
//
// A line is examined at the first occurrence of the pattern's first byte, taken literally (a pattern starting
// with "?" looks for a "?"): the word runs from there to the next blank or the end of the line. When that word
// matches, it is replaced; otherwise the line stays as it was. So at most one word per line changes, and a
// first candidate that fails ends the line's treatment.
//
// Line ends: CR LF, a lone CR and a lone LF each end a line, and each line keeps its own. A last line without
// a line end gains the line end of the line before it (CR LF when there is none), so the result always ends
// with a line break.

#include <QByteArray>

#include <functional>

namespace lumvo {

bool wildcardMatch(const QByteArray& pattern, const QByteArray& word);

// The line with its first candidate word replaced when that word matches; `changed` says whether it was.
QByteArray replacePatternInLine(const QByteArray& line, const QByteArray& pattern, const QByteArray& replacement,
                                bool* changed);

struct PatternReplaceResult {
    QByteArray text;
    int changedLines = 0;
    bool cancelled = false;
};

// Directions: 0 lines 1 to caretLine, 1 caretLine to the end, 2 every line (lines numbered from 1).
// keepGoing(line) is asked before each line; false cancels the run (the result then says so and its text is
// not to be used).
PatternReplaceResult replacePatternInText(const QByteArray& text, const QByteArray& pattern,
                                          const QByteArray& replacement, int direction, int caretLine,
                                          const std::function<bool(int line)>& keepGoing = {});

} // namespace lumvo
