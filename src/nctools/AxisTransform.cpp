#include "nctools/AxisTransform.h"

#include "foundation/NumberText.h"

#include <cmath>

namespace lumvo::nctools {

namespace {

bool isValueChar(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == ',';
}

// An optional sign, then digits with at most one point, at least one digit. A comma counts as the point.
std::optional<double> readNumber(QByteArray text) {
    text.replace(',', '.');
    qsizetype i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    int digits = 0;
    int points = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && points == 0)
            ++points;
        else
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

enum class Calc { Add, Subtract, Multiply, Divide };

struct Operation {
    Calc calc = Calc::Add;
    std::optional<double> amount; // nullopt: the typed amount is no number
};

Operation operation(const AxisSettings& s) {
    Operation o;
    const std::optional<double> typed = readNumber(s.amount.trimmed().toLatin1());
    o.amount = typed;
    switch (s.op) {
    case AxisOperator::Add:
        o.calc = Calc::Add;
        break;
    case AxisOperator::Subtract:
        o.calc = Calc::Subtract;
        break;
    case AxisOperator::Multiply:
    case AxisOperator::InchToMm:
        o.calc = Calc::Multiply;
        break;
    case AxisOperator::Divide:
    case AxisOperator::MmToInch:
        o.calc = Calc::Divide;
        break;
    case AxisOperator::Mirror:
        o.calc = Calc::Multiply;
        o.amount = -1.0;
        break;
    case AxisOperator::PercentUp:
    case AxisOperator::PercentDown:
        o.calc = Calc::Multiply;
        if (typed) {
            const double factor = s.op == AxisOperator::PercentUp ? 1.0 + *typed / 100.0 : 1.0 - *typed / 100.0;
            // Kept in its plain decimal form, so 10 % up multiplies by exactly 1.1 as written.
            o.amount = readNumber(plainNumber(factor).toLatin1());
        }
        break;
    }
    // Multiplying or dividing by zero would wipe or break every number: the value stays, only re-formatted.
    if (o.amount && *o.amount == 0.0)
        o.calc = Calc::Add;
    return o;
}

QByteArray trimZeros(QByteArray number) {
    const qsizetype point = number.indexOf('.');
    if (point < 0)
        return number;
    while (number.size() > point + 1 && number.endsWith('0'))
        number.chop(1);
    if (number.size() == point + 1)
        number.append('0');
    return number;
}

std::optional<QByteArray> calculate(const QByteArray& num, const Operation& o, const AxisSettings& s) {
    const std::optional<double> value = readNumber(num);
    if (!value || !o.amount)
        return std::nullopt;
    double v = 0;
    switch (o.calc) {
    case Calc::Add:
        v = *value + *o.amount;
        break;
    case Calc::Subtract:
        v = *value - *o.amount;
        break;
    case Calc::Multiply:
        v = *o.amount * *value;
        break;
    case Calc::Divide:
        v = *value / *o.amount;
        break;
    }
    if (!std::isfinite(v))
        return std::nullopt;
    if (s.integerOutput) {
        const double whole = roundUp(v, 0);
        return whole == 0.0 ? QByteArray("0") : QByteArray::number(whole, 'f', 0);
    }
    QByteArray out;
    if (s.leading < 0 || s.trailing < 0)
        out = plainNumber(v).toLatin1();
    else
        out = formatNumber(v, QString(s.leading, u'0') + u'.' + QString(s.trailing, u'0')).toLatin1();
    return s.trim ? trimZeros(out) : out;
}

} // namespace

bool amountIsZero(const QString& typed) {
    const std::optional<double> amount = readNumber(typed.trimmed().toLatin1());
    return !amount || *amount == 0.0;
}

double roundUp(double value, double decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::floor(value * scale + 0.5) / scale;
}

int getXPos(const QByteArray& text, char letter, QList<int>& splitList) {
    splitList.clear();
    for (qsizetype at = text.indexOf(letter); at >= 0; at = text.indexOf(letter, at + 1))
        splitList.append(int(at) + 1);
    return int(splitList.size());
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

std::optional<QByteArray> transformWords(const QByteArray& text, const AxisSettings& settings) {
    const Operation o = operation(settings);
    QByteArray t = text;
    QList<int> positions;
    for (const char letter : settings.letters) {
        if (t.isEmpty())
            break;
        const bool hasSpace = t.contains(' ');
        if (getXPos(t, letter, positions) == 0)
            continue;
        if (!settings.multipleWords)
            positions.resize(1);
        qsizetype shift = 0; // how far earlier replacements moved the later words
        for (const int position : positions) {
            const qsizetype start = position + shift; // 0-based index of the number
            qsizetype end = start;
            while (end < t.size() && isValueChar(t[end]))
                ++end;
            const QByteArray num = t.mid(start, end - start);
            if (num.isEmpty())
                continue;
            const bool hasComma = num.contains(',');
            const std::optional<QByteArray> next = calculate(num, o, settings);
            if (!next)
                return std::nullopt;
            QByteArray replacement = *next;
            qsizetype replaced = num.size();
            if (next->size() > num.size() && hasSpace) {
                // Keeps a longer number apart from the next word.
                if (end == t.size()) {
                    replacement.append(' ');
                } else if (t[end] == ' ') {
                    replacement.append(' ');
                    replaced += 1;
                }
            }
            t.replace(start, replaced, replacement);
            shift += replacement.size() - replaced;
            if (hasComma)
                t.replace('.', ',');
        }
    }
    return t;
}

std::optional<QByteArray> transformAxisLine(const QByteArray& line, const AxisSettings& settings) {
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
        return transformWords(trimmed, settings);
    if (open > 0) {
        const std::optional<QByteArray> code = transformWords(trimmed.left(open), settings);
        if (!code)
            return std::nullopt;
        return *code + trimmed.mid(open);
    }
    return trimmed;
}

} // namespace lumvo::nctools
