/*
 * Turns stored text into numbers and truth values by two separate routes. The leading readers scan
 * the characters by hand and always give a value; the whole-text readers build on one strict
 * conversion and pass its failure on as nullopt.
 */
#include "foundation/ValueReaders.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace lumvo {

qint64 leadingInteger(const QString& text) {
    int i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    qint64 value = 0;
    // Below this cap, ten times the value plus 9 still fits. From the cap on, a further digit sets
    // the maximum, which is itself above the cap, so more digits leave it there.
    constexpr qint64 cap = std::numeric_limits<qint64>::max() / 10 - 9;
    // isDigit also accepts digits of other scripts; the limit of 128 keeps only those for which
    // subtracting '0' is right.
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i)
        value = value >= cap ? std::numeric_limits<qint64>::max() : value * 10 + (text[i].unicode() - '0');
    return negative ? -value : value;
}

bool leadingTruth(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    // Only the whole part counts: "0.5" is false here but true for wholeTextTruth.
    return leadingInteger(t) != 0;
}

std::optional<double> wholeTextNumber(const QString& text) {
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<long long> wholeTextRounded(const QString& text) {
    const auto value = wholeTextNumber(text);
    // Checked before rounding, so "2147483647.4" fails although it would round into the range.
    if (!value || std::fabs(*value) > 2147483647.0)
        return std::nullopt;
    return static_cast<long long>(std::nearbyint(*value)); // the default rounding mode: halves to even
}

std::optional<bool> wholeTextTruth(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (const auto value = wholeTextNumber(t))
        return *value != 0;
    return std::nullopt;
}

} // namespace lumvo
