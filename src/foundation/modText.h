#pragma once
// Text and number helpers shared by the windows and the engine: the readable form of a control character,
// rounding, the integer part of a number text, replace-all with progress on the status line, splitting a text
// into the shared list, elapsed transfer time, and the key filters of numeric and extension boxes. The
// keystroke sender and the lock keys are in modTextKeys.h (they need the widget library).

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace lumvo {

// "<13=CR>" for the named codes 0..32 and 127, else "<" + the character + "=" + its code + ">".
QString describeCharacter(unsigned char code);

// Floor(value * 10^places + 0.5) / 10^places: halves round up, also below zero.
double roundToPlaces(double value, int places);

// The text before the first "." and, of that, before the first ",".
QString integerPart(const QString& numberText);

// Key filters of the KeyPress handlers: false (after telling the operator) means "discard the key".
bool allowNumbersOnly(int typedCode);
bool allowExtensionCharsOnly(int typedCode);

// Replaces every occurrence of find, left to right, never searching a replacement again. Inputs longer than
// replaceProgressThreshold characters show "Processing File <output so far> of <input length>" on the
// status line as they go, letting the window breathe at each update.
constexpr qsizetype replaceProgressThreshold = 32000;
QString replaceAllText(const QString& text, const QString& find, const QString& replacement);
QByteArray replaceAllText(const QByteArray& text, const QByteArray& find, const QByteArray& replacement);

// Splits text at delimiter into programState().splitList (entries 1..count) and returns the count. A part
// after a several-character delimiter begins with the delimiter's remaining characters (callers strip them);
// empty parts are kept, except an empty last part. Any length of text.
int splitIntoList(const QString& text, const QString& delimiter);

// Days, hours, minutes and seconds between the two moments, whole 365-day years dropped: "01:02:03:04".
// Empty when a moment is invalid.
QString elapsedTimeText(const QDateTime& first, const QDateTime& second);

} // namespace lumvo
