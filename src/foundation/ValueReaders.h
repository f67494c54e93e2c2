#pragma once
// How a stored text is read as a number or a truth value. Two rules are in use, and each reader's name says
// which it follows:
//
// - leading: the number at the start of the text after blanks, with an optional sign; whatever follows is
//   ignored and a text without digits reads as 0 ("12abc" is 12, "abc" is 0, "3.5" is 3). The senders and
//   every reader that must always get a value read this way.
// - whole text: the whole text (blanks around it aside) must be a decimal number in the C locale, or the
//   reading fails ("12abc" and "abc" fail, "3.5" is 3.5, and 4 when rounded). Readers that skip a step on a
//   value they cannot read (the port layer, the settings dialog's load) read this way.
//
// "True" and "False" in any case are truth values under both rules.

#include <QString>
#include <optional>

namespace lumvo {

// The leading whole number; numbers beyond the range of qint64 are clamped.
qint64 leadingInteger(const QString& text);
// "True" in any case, or a leading whole number other than 0.
bool leadingTruth(const QString& text);

// The whole text as a finite number; nullopt when it is not one.
std::optional<double> wholeTextNumber(const QString& text);
// The whole-text number rounded to a whole number, halves to the even neighbour ("2.5" is 2, "3.5" is 4);
// nullopt when it is not a number or lies beyond +-2147483647.
std::optional<long long> wholeTextRounded(const QString& text);
// "True"/"False" in any case, or a whole-text number (true when not 0); nullopt for anything else.
std::optional<bool> wholeTextTruth(const QString& text);

} // namespace lumvo
