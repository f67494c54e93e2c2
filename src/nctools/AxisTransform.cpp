#include "nctools/AxisTransform.h"

#include "foundation/NumberText.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace lumvo::nctools {

namespace {

bool isValueChar(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == ',';
}

// An optional sign, then digits with at most one point, at least one digit. A comma counts as the point.
std::optional<double> readNumber(const char* text, qsizetype size) {
    const char* p = text;
    const char* const end = text + size;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    // The digits go to the reader with a full stop for the point; it takes no sign and no comma.
    QVarLengthArray<char, 64> digits;
    int count = 0;
    int points = 0;
    for (; p < end; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            ++count;
            digits.append(c);
        } else if ((c == '.' || c == ',') && points == 0) {
            ++points;
            digits.append('.');
        } else {
            return std::nullopt;
        }
    }
    if (count == 0)
        return std::nullopt;
    double value = 0;
    const std::from_chars_result read = std::from_chars(digits.begin(), digits.end(), value);
    if (read.ec != std::errc() || read.ptr != digits.end() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<double> readNumber(const QByteArray& text) {
    return readNumber(text.constData(), text.size());
}

void trimZeros(QByteArray& number) {
    const qsizetype point = number.indexOf('.');
    if (point < 0)
        return;
    while (number.size() > point + 1 && number.endsWith('0'))
        number.chop(1);
    if (number.size() == point + 1)
        number.append('0');
}

// A whole number as its digits without a point; "0" for either zero.
QByteArray wholeNumber(double whole) {
    if (whole == 0.0)
        return QByteArrayLiteral("0");
    // Below 2^53 every whole double is exact in a 64-bit integer, whose digits are quicker to write.
    if (std::fabs(whole) < 9007199254740992.0) {
        char buffer[24];
        const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, qint64(whole));
        return QByteArray(buffer, written.ptr - buffer);
    }
    return QByteArray::number(whole, 'f', 0);
}

} // namespace

AxisTransformer::AxisTransformer(const AxisSettings& settings) : settings_(settings) {
    const std::optional<double> typed = readNumber(settings.amount.trimmed().toLatin1());
    amount_ = typed;
    switch (settings.op) {
    case AxisOperator::Add:
        calc_ = Calc::Add;
        break;
    case AxisOperator::Subtract:
        calc_ = Calc::Subtract;
        break;
    case AxisOperator::Multiply:
    case AxisOperator::InchToMm:
        calc_ = Calc::Multiply;
        break;
    case AxisOperator::Divide:
    case AxisOperator::MmToInch:
        calc_ = Calc::Divide;
        break;
    case AxisOperator::Mirror:
        calc_ = Calc::Multiply;
        amount_ = -1.0;
        break;
    case AxisOperator::PercentUp:
    case AxisOperator::PercentDown:
        calc_ = Calc::Multiply;
        if (typed) {
            const double factor = settings.op == AxisOperator::PercentUp ? 1.0 + *typed / 100.0 : 1.0 - *typed / 100.0;
            // Kept in its plain decimal form, so 10 % up multiplies by exactly 1.1 as written.
            amount_ = readNumber(plainNumber(factor).toLatin1());
        }
        break;
    }
    // Multiplying or dividing by zero would wipe or break every number: the value stays, only re-formatted.
    if (amount_ && *amount_ == 0.0)
        calc_ = Calc::Add;
}

std::optional<QByteArray> AxisTransformer::calculate(const char* number, qsizetype size) const {
    const std::optional<double> value = readNumber(number, size);
    if (!value || !amount_)
        return std::nullopt;
    double v = 0;
    switch (calc_) {
    case Calc::Add:
        v = *value + *amount_;
        break;
    case Calc::Subtract:
        v = *value - *amount_;
        break;
    case Calc::Multiply:
        v = *amount_ * *value;
        break;
    case Calc::Divide:
        v = *value / *amount_;
        break;
    }
    if (!std::isfinite(v))
        return std::nullopt;
    if (settings_.integerOutput)
        return wholeNumber(roundUp(v, 0));
    // Both digit counts given: the fixed form with that many digits before and after the point.
    QByteArray out = settings_.leading >= 0 && settings_.trailing >= 0
                         ? formatFixed(v, settings_.leading, settings_.trailing)
                         : plainNumber(v).toLatin1();
    if (settings_.trim)
        trimZeros(out);
    return out;
}

bool amountIsZero(const QString& typed) {
    const std::optional<double> amount = readNumber(typed.trimmed().toLatin1());
    return !amount || *amount == 0.0;
}

double roundUp(double value, double decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::floor(value * scale + 0.5) / scale;
}

int axisProgressInterval(int lineCount) {
    if (lineCount >= 1 && lineCount <= 100)
        return 1;
    if (lineCount >= 101 && lineCount <= 1000)
        return 10;
    if (lineCount >= 1001 && lineCount <= 10000)
        return 100;
    if (lineCount >= 10001 && lineCount <= 50000)
        return 500;
    return 750;
}

std::optional<QByteArray> AxisTransformer::words(const QByteArray& text) const {
    QByteArray t = text;
    for (const char letter : settings_.letters) {
        if (t.isEmpty())
            break;
        const bool hasSpace = t.contains(' ');
        // The letter's occurrences from left to right, each in the text as the earlier replacements left it:
        // a number holds no letter, so the next occurrence is the first one after the number just written.
        qsizetype at = t.indexOf(letter);
        while (at >= 0) {
            const qsizetype start = at + 1; // 0-based index of the number
            qsizetype end = start;
            while (end < t.size() && isValueChar(t[end]))
                ++end;
            qsizetype after = start;
            if (end > start) {
                const bool hasComma = std::find(t.cbegin() + start, t.cbegin() + end, ',') != t.cbegin() + end;
                const std::optional<QByteArray> next = calculate(t.constData() + start, end - start);
                if (!next)
                    return std::nullopt;
                // A longer number is kept apart from the next word by one space: the space already after it,
                // or one added where it ends the text.
                const bool spaceAtEnd = next->size() > end - start && hasSpace && end == t.size();
                t.replace(start, end - start, *next);
                after = start + next->size();
                if (spaceAtEnd) {
                    t.append(' ');
                    ++after;
                }
                if (hasComma)
                    t.replace('.', ',');
            }
            if (!settings_.multipleWords)
                break;
            at = t.indexOf(letter, after);
        }
    }
    return t;
}

std::optional<QByteArray> AxisTransformer::line(const QByteArray& line) const {
    qsizetype from = 0;
    qsizetype to = line.size();
    while (from < to && line[from] == ' ')
        ++from;
    while (to > from && line[to - 1] == ' ')
        --to;
    const QByteArray trimmed = line.mid(from, to - from);
    const qsizetype open = trimmed.indexOf('(');
    const qsizetype close = trimmed.indexOf(')');
    if (open < 0 && close < 0)
        return words(trimmed);
    if (open > 0) {
        const std::optional<QByteArray> code = words(trimmed.left(open));
        if (!code)
            return std::nullopt;
        return *code + trimmed.mid(open);
    }
    return trimmed;
}

std::optional<QByteArray> transformWords(const QByteArray& text, const AxisSettings& settings) {
    return AxisTransformer(settings).words(text);
}

std::optional<QByteArray> transformAxisLine(const QByteArray& line, const AxisSettings& settings) {
    return AxisTransformer(settings).line(line);
}

} // namespace lumvo::nctools
