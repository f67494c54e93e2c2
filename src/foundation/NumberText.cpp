#include "foundation/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace lumvo {

namespace {

// The digits of |value| rounded, halves away from zero, to `decimals` places of its 15-significant-digit
// decimal form: the whole part (without leading zeros, "" for 0) and exactly `decimals` fraction digits.
struct RoundedDigits {
    QString whole;
    QString fraction;
};

RoundedDigits roundDecimal(double value, int decimals) {
    RoundedDigits out;
    if (!std::isfinite(value) || value == 0) {
        out.fraction = QString(decimals, QLatin1Char('0'));
        return out;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    // "d.dddddddddddddde+XX": 15 digits, the first one before the point.
    QByteArray digits;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // value = 0.digits * 10^(exponent + 1); the digits to keep reach `decimals` places after the point.
    int pointAt = exponent + 1; // digits before the decimal point
    const int keep = pointAt + decimals;
    if (keep < 0) {
        digits.clear();
    } else if (keep < digits.size()) {
        const bool up = digits[keep] >= '5';
        digits.truncate(keep);
        if (up) {
            int i = keep - 1;
            for (; i >= 0 && digits[i] == '9'; --i)
                digits[i] = '0';
            if (i >= 0) {
                digits[i] = char(digits[i] + 1);
            } else {
                digits.prepend('1');
                ++pointAt;
            }
        }
    }
    // Put the point into the digit string: pad with zeros on either side as the exponent needs.
    QByteArray whole;
    QByteArray fraction;
    if (pointAt <= 0) {
        fraction = QByteArray(-pointAt, '0') + digits;
    } else if (pointAt >= digits.size()) {
        whole = digits + QByteArray(pointAt - digits.size(), '0');
    } else {
        whole = digits.left(pointAt);
        fraction = digits.mid(pointAt);
    }
    fraction = fraction.leftJustified(decimals, '0', true);
    int lead = 0;
    while (lead < whole.size() && whole[lead] == '0')
        ++lead;
    out.whole = QString::fromLatin1(whole.mid(lead));
    out.fraction = QString::fromLatin1(fraction);
    return out;
}

} // namespace

QString formatNumber(double value, const QString& pattern) {
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const QString wholePattern = point < 0 ? pattern : pattern.left(point);
    const QString fractionPattern = point < 0 ? QString() : pattern.mid(point + 1);
    const int minWhole = int(wholePattern.count(QLatin1Char('0')));
    const int maxFraction = int(fractionPattern.size());
    // Fraction digits up to the last "0" are always written; "#" digits after it only when not zero.
    const int minFraction = int(fractionPattern.lastIndexOf(QLatin1Char('0')) + 1);

    const RoundedDigits digits = roundDecimal(value, maxFraction);
    QString fraction = digits.fraction;
    while (fraction.size() > minFraction && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString whole = digits.whole;
    if (whole.size() < minWhole)
        whole = QString(minWhole - whole.size(), QLatin1Char('0')) + whole;

    bool zero = digits.whole.isEmpty();
    for (const QChar c : digits.fraction)
        zero = zero && c == QLatin1Char('0');
    QString text = (value < 0 && !zero) ? QStringLiteral("-") : QString();
    text += whole;
    if (point >= 0)
        text += QLatin1Char('.') + fraction;
    return text;
}

double valNumber(const QString& text) {
    QByteArray number;
    qsizetype i = 0;
    auto blank = [&](qsizetype at) {
        const QChar c = text[at];
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
    };
    auto skipBlanks = [&] {
        while (i < text.size() && blank(i))
            ++i;
    };
    auto digit = [&](qsizetype at) { return text[at] >= QLatin1Char('0') && text[at] <= QLatin1Char('9'); };
    skipBlanks();
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        number += char(text[i++].unicode());
    bool seenPoint = false;
    bool seenDigit = false;
    for (;; ++i) {
        skipBlanks();
        if (i >= text.size())
            break;
        if (digit(i)) {
            number += char(text[i].unicode());
            seenDigit = true;
        } else if (text[i] == QLatin1Char('.') && !seenPoint) {
            number += '.';
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!seenDigit)
        return 0;
    // An exponent counts only when digits follow it.
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E') || text[i] == QLatin1Char('d') ||
                            text[i] == QLatin1Char('D'))) {
        qsizetype j = i + 1;
        QByteArray exponent = "e";
        if (j < text.size() && (text[j] == QLatin1Char('-') || text[j] == QLatin1Char('+')))
            exponent += char(text[j++].unicode());
        const qsizetype digitsStart = j;
        while (j < text.size() && digit(j))
            exponent += char(text[j++].unicode());
        if (j > digitsStart)
            number += exponent;
    }
    const double value = std::strtod(number.constData(), nullptr);
    return std::isfinite(value) ? value : 0;
}

QString plainNumber(double value) {
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Fifteen significant digits, trailing zeros of the fraction dropped, never an exponent for the values
    // a block number takes.
    const RoundedDigits digits =
        roundDecimal(value, std::max(0, 14 - int(std::floor(std::log10(std::fabs(value) + 1e-300)))));
    QString fraction = digits.fraction;
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString text = digits.whole.isEmpty() ? QStringLiteral("0") : digits.whole;
    if (!fraction.isEmpty())
        text += QLatin1Char('.') + fraction;
    if (value < 0 && text != QLatin1String("0"))
        text.prepend(QLatin1Char('-'));
    return text;
}

} // namespace lumvo
