#pragma once
// Numbers as the tools show and read them.
//
// formatNumber follows the digit patterns of the old display format: "#" is an optional digit, "0" a digit
// that is always written, "." the decimal point. The value is first taken in its decimal form of 15
// significant digits and rounded there, halves away from zero, so 1.005 at two decimals gives "1.01" and
// 2.675 gives "2.68" (binary rounding as printf does it gives "1.00" and "2.67"). Where the pattern has no
// "0" before the point and the whole part is 0 no digit is written there ("####.##" with 0.5 gives ".5"); a
// pattern with a point always writes it ("####.##" with 2 gives "2."); a value that rounds to zero has no
// sign. Patterns in use: "####.##", "." and d zeros, "0.00", L zeros "." T zeros, L zeros.
//
// formatFixed(value, L, T) is formatNumber with the pattern of L zeros, "." and T zeros, as bytes (the axis
// transformation writes every number of a program with it).
//
// valNumber reads a text the way the old Val function did: blanks before and inside the number are skipped,
// an optional sign, digits with one decimal point, an optional exponent; reading stops at the first other
// character, and a text without a number reads 0 ("12.5abc" is 12.5, "1.2.3" is 1.2, "abc" is 0).
//
// plainNumber writes a value in its plain decimal form of up to 15 significant digits without a leading
// blank ("10", "12.5", "-3", "0.25").

#include <QByteArray>
#include <QString>

namespace lumvo {

QString formatNumber(double value, const QString& pattern);
QByteArray formatFixed(double value, int leading, int trailing);
double valNumber(const QString& text);
QString plainNumber(double value);

} // namespace lumvo
