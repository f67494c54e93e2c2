#include "foundation/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace lumvo {

namespace {

// The digits of |value| rounded, halves away from zero, to `decimals` places of its 15-significant-digit
// decimal form: the whole part (without leading zeros, "" for 0) and exactly `decimals` fraction digits.
struct RoundedDigits {
    QByteArray whole;
    QByteArray fraction;
};

RoundedDigits roundDecimal(double value, int decimals) {
    RoundedDigits out;
    if (!std::isfinite(value) || value == 0) {
        out.fraction = QByteArray(decimals, '0');
        return out;
    }
    // What printf's "%.14e" writes (to_chars gives the same digits, much faster): "d.dddddddddddddde+XX",
    // 15 digits, the first one before the point.
    char buffer[64];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer - 1, std::fabs(value), std::chars_format::scientific, 14);
    *written.ptr = '\0';
    // One more place in front for a carry out of the first digit.
    char digitRoom[20];
    char* digits = digitRoom + 1;
    int count = 0;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits[count++] = *p;
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // value = 0.digits * 10^(exponent + 1); the digits to keep reach `decimals` places after the point.
    int pointAt = exponent + 1; // digits before the decimal point
    const int keep = pointAt + decimals;
    if (keep < 0) {
        count = 0;
    } else if (keep < count) {
        const bool up = digits[keep] >= '5';
        count = keep;
        if (up) {
            int i = keep - 1;
            for (; i >= 0 && digits[i] == '9'; --i)
                digits[i] = '0';
            if (i >= 0) {
                digits[i] = char(digits[i] + 1);
            } else {
                *--digits = '1';
                ++count;
                ++pointAt;
            }
        }
    }
    // Put the point into the digit string: pad with zeros on either side as the exponent needs.
    QByteArray whole;
    QByteArray fraction;
    if (pointAt <= 0) {
        fraction.reserve(std::max(decimals, -pointAt + count));
        fraction.append(-pointAt, '0');
        fraction.append(digits, count);
    } else if (pointAt >= count) {
        whole.reserve(pointAt);
        whole.append(digits, count);
        whole.append(pointAt - count, '0');
    } else {
        whole = QByteArray(digits, pointAt);
        fraction.reserve(std::max(decimals, count - pointAt));
        fraction.append(digits + pointAt, count - pointAt);
    }
    if (fraction.size() > decimals)
        fraction.truncate(decimals);
    else if (fraction.size() < decimals)
        fraction.append(decimals - fraction.size(), '0');
    int lead = 0;
    while (lead < whole.size() && whole[lead] == '0')
        ++lead;
    out.whole = lead > 0 ? whole.mid(lead) : whole;
    out.fraction = fraction;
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
    QByteArray fraction = digits.fraction;
    while (fraction.size() > minFraction && fraction.endsWith('0'))
        fraction.chop(1);
    QByteArray whole = digits.whole;
    if (whole.size() < minWhole)
        whole.prepend(QByteArray(minWhole - whole.size(), '0'));

    bool zero = digits.whole.isEmpty();
    for (const char c : digits.fraction)
        zero = zero && c == '0';
    QByteArray text = (value < 0 && !zero) ? QByteArrayLiteral("-") : QByteArray();
    text += whole;
    if (point >= 0)
        text += '.' + fraction;
    return QString::fromLatin1(text);
}

QByteArray formatFixed(double value, int leading, int trailing) {
    const RoundedDigits digits = roundDecimal(value, trailing);
    bool zero = digits.whole.isEmpty();
    for (const char c : digits.fraction)
        zero = zero && c == '0';
    QByteArray text;
    text.reserve(1 + std::max<qsizetype>(leading, digits.whole.size()) + 1 + trailing);
    if (value < 0 && !zero)
        text += '-';
    if (digits.whole.size() < leading)
        text.append(leading - digits.whole.size(), '0');
    text += digits.whole;
    text += '.';
    text += digits.fraction;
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
