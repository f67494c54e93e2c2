/*
 * Rewrites program text one line at a time: block numbers, spaces, blank lines, letter case and
 * number formats, plus the removal of control codes from whole blocks. transformLine picks the
 * rule for a mode, and a nullopt result means that the line is dropped. Numbering depends on
 * earlier lines: SequenceState carries the block count and the separator choice, so the lines of a
 * program must pass in order through one state. The other rules look at their own input alone.
 */
#include "nctools/LineRules.h"

#include "foundation/NumberText.h"
#include "foundation/modText.h"

#include <charconv>
#include <cmath>

namespace lumvo::nctools {

namespace {

// Digits, the full stop and the space: what may follow the N of a block number.
bool isNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == ' ';
}

// Counts the spaces too: in "N10 G1" the run from index 1 is "10 ", length 3, so removing a number
// also removes the gap behind it.
qsizetype numberRun(const QByteArray& line, qsizetype from) {
    qsizetype i = from;
    while (i < line.size() && isNumberChar(line[i]))
        ++i;
    return i - from;
}

// Only the space character goes; tabs stay. A line of nothing but spaces becomes empty.
QByteArray trimSpaces(const QByteArray& line) {
    qsizetype first = 0;
    qsizetype last = line.size();
    while (first < last && line[first] == ' ')
        ++first;
    while (last > first && line[last - 1] == ' ')
        --last;
    return line.mid(first, last - first);
}

QByteArray withoutSpaces(const QByteArray& text) {
    QByteArray out = text;
    out.replace(' ', QByteArray());
    return out;
}

// The twelve characters "0123456789.+-@," end a word when a capital or "$" follows.
bool endsWord(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == '@' || c == ',';
}

// Lower-case letters do not start a word, so "X1y2" gets no space.
bool startsWord(char c) {
    return (c >= 'A' && c <= 'Z') || c == '$';
}

// A line holding this is a marker line: resequencing leaves it without a number.
const QByteArray marker(13, '@');

bool holdsMarker(const QByteArray& line) {
    // Most lines hold no "@" at all: one byte search settles them.
    return line.size() >= marker.size() && line.contains('@') && line.contains(marker);
}

// The block number for count written at the end of out: start + increment x count, zero-padded when asked.
void appendBlockNumber(QByteArray& out, const SequenceOptions& options, qint64 blockCount) {
    // Start 10 and increment 5 give 10 for count 0 and 25 for count 3.
    const double value = options.start + options.increment * double(blockCount);
    // Whole numbers, by far the usual case, are written directly: this runs once per line of the program.
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        // The limit of 1e15 keeps the value well inside 64 bits and its digits well inside this
        // buffer.
        char digits[24];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, static_cast<qint64>(std::fabs(value)));
        const qsizetype length = end - digits;
        if (value < 0)
            out += '-';
        // The width is zeroes + 1: with zeroes 3, 25 becomes "0025". The sign is already written
        // and does not count, so -5 becomes "-0005".
        if (options.zeroes >= 1 && options.zeroes <= 5 && length < options.zeroes + 1)
            out.append(options.zeroes + 1 - length, '0');
        out.append(digits, length);
        return;
    }
    if (options.zeroes >= 1 && options.zeroes <= 5)
        out += formatNumber(value, QString(options.zeroes + 1, QLatin1Char('0'))).toLatin1();
    else
        out += plainNumber(value).toLatin1();
}

// prefix, the next block number, the separator and the rest of the line, built in one piece.
QByteArray numberedLine(QByteArrayView prefix, const SequenceOptions& options, SequenceState& state,
                        QByteArrayView rest) {
    QByteArray& out = state.line;
    out.resize(0);
    out.reserve(prefix.size() + 24 + 1 + rest.size());
    out.append(prefix);
    // The one place where the count moves on, so lines passed through unnumbered leave no gap in
    // the sequence.
    appendBlockNumber(out, options, state.blockCount++);
    if (state.spaceSeparator)
        out += ' ';
    out.append(rest);
    return out;
}

// Tests run in a fixed order: restart and ignored lines leave first, then lines with an N number
// are handled, then all others. Desequencing shares the early tests, so a restart line passes
// unchanged there too.
std::optional<QByteArray> sequenceLine(LineMode mode, const SequenceOptions& options, SequenceState& state,
                                       const QByteArray& line) {
    const bool resequence = mode == LineMode::Resequence;
    const char first = line.isEmpty() ? '\0' : line[0];
    const bool restartLine = !line.isEmpty() && options.restart.contains(first);
    // The restart line itself gets no number; the next numbered line begins again at the start
    // value.
    if (restartLine)
        state.blockCount = 0;
    // Stays set once any line has held a space. After "G1 X5", even "G0X0" gets a space behind its
    // number, while lines numbered earlier keep none.
    if (line.contains(' '))
        state.spaceSeparator = true;
    bool ignored = !line.isEmpty() && options.ignore.contains(first);
    // Option 2 drops an empty line in both modes. Option 1 keeps it without a number, and with
    // other values resequencing numbers it like any line.
    if (line.isEmpty()) {
        if (options.blankLines == 2)
            return std::nullopt;
        ignored = options.blankLines == 1;
    }
    const bool markerLine = !ignored && holdsMarker(line);
    const bool bareNumbers = resequence && !options.useN && first == 'N' && !ignored;
    if (mode == LineMode::Desequence)
        ignored = false; // the ignore characters apply to resequencing only
    if (restartLine || ignored)
        return line;

    if (first == 'N' && !bareNumbers) {
        // An N followed by something else, as in "NEXT", is text and not a block number.
        if (line.size() > 1 && !isNumberChar(line[1]))
            return line;
        // "N10 G1 X5" gives k = 3 and the rest "G1 X5".
        const qsizetype k = numberRun(line, 1);
        const QByteArrayView rest = QByteArrayView(line).sliced(1 + k);
        if (!resequence)
            return rest.toByteArray();
        if (markerLine)
            return line;
        // A line holding only a block number counts as blank once that number is gone.
        if (options.blankLines == 2 && rest.isEmpty())
            return std::nullopt;
        return numberedLine("N", options, state, rest);
    }

    if (!resequence) {
        // Trimmed first so that an indented number is found: "  120 G1" becomes "G1".
        const QByteArray trimmed = trimSpaces(line);
        return trimmed.mid(numberRun(trimmed, 0));
    }
    if (options.useN) {
        if (markerLine)
            return line;
        return numberedLine("N", options, state, line);
    }
    // Bare numbers: a leading N word or bare number goes, the new number comes in front.
    QByteArray text = line;
    // With no digits behind the N, as in "NEXT", k is 0 and the whole text stays behind the new
    // number.
    const qsizetype p = first == 'N' ? 1 : 0;
    const qsizetype k = numberRun(text, p);
    if (k > 0)
        text.remove(0, p + k - 1);
    if (markerLine)
        return text;
    // The removal above leaves the last character of the old number, and this run takes it off:
    // "N10G1" becomes "0G1", then "G1".
    const qsizetype m = numberRun(text, 0);
    return numberedLine({}, options, state, QByteArrayView(text).sliced(m));
}

QByteArray insertSpaces(const QByteArray& line) {
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.indexOf(')');
    // Without a ")" after the "(", the whole line is treated as code.
    const bool hasComment = open >= 0 && close > open;
    const QByteArray code = hasComment ? line.left(open) : line;
    QByteArray spaced;
    spaced.reserve(code.size() + code.size() / 4);
    for (qsizetype i = 0; i < code.size(); ++i) {
        spaced += code[i];
        // Looks at neighbouring pairs, so "G01X1.5Y-2" becomes "G01 X1.5 Y-2"; words already apart
        // get no second space.
        if (i + 1 < code.size() && endsWord(code[i]) && startsWord(code[i + 1]))
            spaced += ' ';
    }
    return trimSpaces(spaced) + (hasComment ? line.mid(open) : QByteArray());
}

QByteArray removeSpaces(const QByteArray& line) {
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.indexOf(')');
    if (open >= 0 && close > open) {
        // A line that is one comment from end to end is kept as it is, spaces included.
        if (open == 0 && close == line.size() - 1)
            return line;
        // Only the first comment keeps its spaces: "G1 X5 (TOOL 1) M8" becomes "G1X5(TOOL 1)M8".
        return trimSpaces(withoutSpaces(line.left(open)) + line.mid(open, close - open + 1) +
                          withoutSpaces(line.mid(close + 1)));
    }
    return withoutSpaces(line);
}

} // namespace

QString progressCaption(LineMode mode) {
    switch (mode) {
    case LineMode::Resequence:
        return QStringLiteral("Resequencing...");
    case LineMode::Desequence:
        return QStringLiteral("Desequencing...");
    case LineMode::InsertSpaces:
        return QStringLiteral("Inserting Spaces...");
    case LineMode::RemoveSpaces:
        return QStringLiteral("Removing Spaces...");
    case LineMode::RemoveBlankLines:
        return QStringLiteral("Removing Blank Lines...");
    case LineMode::TrimLines:
        return QStringLiteral("Trimming Lines...");
    }
    return {};
}

// Uses the same routine as resequencing, so the two agree on padding and sign. The N is not part
// of the result.
QByteArray blockNumber(const SequenceOptions& options, qint64 blockCount) {
    QByteArray out;
    appendBlockNumber(out, options, blockCount);
    return out;
}

std::optional<QByteArray> transformLine(LineMode mode, const SequenceOptions& options, SequenceState& state,
                                        const QByteArray& line) {
    switch (mode) {
    case LineMode::Resequence:
    case LineMode::Desequence:
        return sequenceLine(mode, options, state, line);
    case LineMode::InsertSpaces:
        return insertSpaces(line);
    case LineMode::RemoveSpaces:
        return removeSpaces(line);
    case LineMode::RemoveBlankLines:
        // A line of spaces is not empty and stays.
        if (line.isEmpty())
            return std::nullopt;
        return line;
    case LineMode::TrimLines:
        return trimSpaces(line);
    }
    return line;
}

// Commas are skipped, not read as the point: "1,234.5" gives 1234.5. A second point or a sign
// after the first place gives nullopt.
std::optional<double> readWordNumber(const QByteArray& text) {
    QByteArray number;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        number += text[i++];
    bool digit = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            number += c;
            digit = true;
        } else if (c == '.' && !point) {
            number += c;
            point = true;
        } else if (c != ',') {
            return std::nullopt;
        }
    }
    // A lone sign or point is no number.
    if (!digit)
        return std::nullopt;
    const double value = std::strtod(number.constData(), nullptr);
    // A run of digits too long for a double reads as infinity and is refused.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

QByteArray reformatLine(const WordFormats& formats, const QByteArray& line) {
    // Capitals first, so that lower-case addresses are found too; comments are capitalized along
    // with the code.
    QByteArray text = capitalize(line);
    for (int k = 0; k < 7; ++k) {
        const int format = formats[k];
        if (format < 1 || format > 7)
            continue;
        // Searched afresh for each letter, because an earlier replacement may have changed the
        // length. Only the first occurrence is considered.
        const qsizetype pos = text.indexOf(reformatLetters[k]);
        if (pos < 0)
            continue;
        qsizetype end = pos + 1;
        while (end < text.size() && QByteArrayView("1234567890.-+,").contains(text[end]))
            ++end;
        const QByteArray numText = text.mid(pos + 1, end - pos - 1);
        if (numText.isEmpty())
            continue;
        const std::optional<double> value = readWordNumber(numText);
        if (!value)
            continue;
        // Format 1 rounds halves up, 2.5 to 3 and -2.5 to -2. Formats 2 to 7 ask for one decimal
        // fewer than their number: 4 gives the pattern ".000".
        const QString newText = format == 1
                                    ? formatNumber(std::floor(*value + 0.5), QStringLiteral("0"))
                                    : formatNumber(*value, QStringLiteral(".") + QString(format - 1, QLatin1Char('0')));
        text = text.left(pos + 1) + newText.toLatin1() + text.mid(end);
    }
    return trimSpaces(text);
}

QByteArray capitalize(const QByteArray& text) {
    QByteArray out = text;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        // Covers the accented Latin-1 letters as well. 0xF7 is the division sign, and 0xFF has no
        // capital in Latin-1.
        if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7))
            c = static_cast<char>(u - 0x20);
    }
    return out;
}

// Changes A to Z and a to z only, unlike capitalize; a second call restores the text.
QByteArray reverseCaps(const QByteArray& text) {
    QByteArray out = text;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 0x20);
        else if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 0x20);
    }
    return out;
}

namespace {

// Line feed and carriage return stay because they end the lines; a tab counts as a code to strip.
bool isStrippedCode(unsigned char c) {
    return c < 32 && c != 10 && c != 13;
}

} // namespace

bool hasControlCodes(const QByteArray& block) {
    for (const char c : block)
        if (isStrippedCode(static_cast<unsigned char>(c)))
            return true;
    return false;
}

QByteArray stripControlCodes(const QByteArray& block, QString& descriptions) {
    descriptions.clear();
    // Counting first groups the descriptions by code, not by place: a tab between two NULs is
    // listed after both.
    int counts[32] = {};
    QByteArray out;
    out.reserve(block.size());
    for (const char c : block) {
        const auto u = static_cast<unsigned char>(c);
        if (isStrippedCode(u))
            ++counts[u];
        else
            out += c;
    }
    for (int code = 0; code < 32; ++code)
        for (int n = 0; n < counts[code]; ++n)
            descriptions += describeCharacter(static_cast<unsigned char>(code));
    return out;
}

} // namespace lumvo::nctools
