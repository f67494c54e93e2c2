/*
 * Holds text and number helpers that mostly work on their arguments alone. Two reach further:
 * replaceAll reports to the main window and lets events run during long inputs, and splitIntoList
 * leaves its parts in the program-wide splitList, where the next call replaces them. The key
 * filters judge one typed code at a time and show a message before they refuse it.
 */
#include "foundation/modText.h"

#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "platform/EventYield.h"
#include "platform/Prompts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace lumvo {

using platform::Buttons;
using platform::Icon;

QString describeCharacter(unsigned char code) {
    static constexpr std::array<const char*, 33> names = {
        "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
        "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
        "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US",  "SPACE"};
    if (code < names.size())
        return QStringLiteral("<%1=%2>").arg(code).arg(QLatin1String(names[code]));
    if (code == 127)
        return QStringLiteral("<127=DEL>");
    // Code 65 gives "<A=65>"; codes from 128 up are taken as Latin-1 characters.
    return QStringLiteral("<") + QChar(code) + QLatin1Char('=') + QString::number(code) + QLatin1Char('>');
}

double roundToPlaces(double value, int places) {
    const double scale = std::pow(10.0, places);
    // With places 0, 2.5 gives floor(3.0) = 3 and -2.5 gives floor(-2.0) = -2.
    return std::floor(value * scale + 0.5) / scale;
}

// A comma ends the number just as a dot does, so "12,5" gives "12" and "1,234.56" gives "1".
QString integerPart(const QString& numberText) {
    QString whole = numberText.section(QLatin1Char('.'), 0, 0);
    return whole.section(QLatin1Char(','), 0, 0);
}

namespace {

// The result is false in every case, so a filter can return the refusal directly.
bool refuseKey(const QString& message) {
    platform::prompts().message(message, Buttons::Ok, Icon::Information);
    return false;
}

bool isDigit(int code) {
    return code >= '0' && code <= '9';
}

} // namespace

bool allowNumbersOnly(int typedCode) {
    // Code 8 is Backspace, which must pass or a typing mistake could not be corrected.
    if (isDigit(typedCode) || typedCode == 8 || typedCode == '.')
        return true;
    return refuseKey(QStringLiteral("You Must Only Choose Numbers"));
}

bool allowExtensionCharsOnly(int typedCode) {
    const bool letter = (typedCode >= 'A' && typedCode <= 'Z') || (typedCode >= 'a' && typedCode <= 'z');
    if (letter || isDigit(typedCode) || typedCode == 8 || typedCode == ' ' || typedCode == '*' || typedCode == '?')
        return true;
    return refuseKey(QStringLiteral("You Must Only Choose Valid Characters"));
}

namespace {

// One pass, output built by appending: linear in the text's length. The status line is told at the first
// replacement and then whenever another hundredth of the input has been consumed, so that a program with
// hundreds of thousands of replacements shows the same progress without repainting the line each time.
template <typename Text> Text replaceAll(const Text& text, const Text& find, const Text& replacement) {
    // An empty find would match again at the same place without moving on, and the loop would not
    // end.
    if (find.isEmpty())
        return text;
    qsizetype at = text.indexOf(find);
    if (at < 0)
        return text;
    const qsizetype inputLength = text.size();
    const bool showProgress = inputLength > replaceProgressThreshold;
    const qsizetype progressStep = std::max<qsizetype>(1, inputLength / 100);
    qsizetype nextProgressAt = 0;
    Text out;
    out.reserve(inputLength + (replacement.size() > find.size() ? inputLength / 8 : 0));
    qsizetype from = 0;
    while (at >= 0) {
        // For "aaa" with "aa" replaced by "b": "b" is added, from becomes 2, no further match is
        // found, and the rest "a" completes "ba".
        out.append(text.constData() + from, at - from);
        out.append(replacement);
        from = at + find.size();
        if (showProgress && from >= nextProgressAt) {
            nextProgressAt = from + progressStep;
            if (MainWindowLink* link = mainWindowLink())
                link->statusbar(QStringLiteral("Processing File %1 of %2").arg(out.size()).arg(inputLength));
            // Other code may run here while text, find and replacement are still held by
            // reference, so the caller's strings must stay unchanged until the return.
            platform::yieldEvents();
        }
        at = text.indexOf(find, from);
    }
    out.append(text.constData() + from, inputLength - from);
    return out;
}

} // namespace

QString replaceAllText(const QString& text, const QString& find, const QString& replacement) {
    return replaceAll(text, find, replacement);
}

QByteArray replaceAllText(const QByteArray& text, const QByteArray& find, const QByteArray& replacement) {
    return replaceAll(text, find, replacement);
}

int splitIntoList(const QString& text, const QString& delimiter) {
    QStringList& list = programState().splitList;
    // Entry 0 is a blank filler that makes the parts count from 1. The previous result is dropped
    // here, so text must not refer to an entry of this list.
    list = QStringList{QString()};
    if (text.isEmpty() || delimiter.isEmpty())
        return 0;
    qsizetype position = 0;
    while (position < text.size()) {
        const qsizetype found = text.indexOf(delimiter, position);
        if (found < 0)
            break;
        list << text.mid(position, found - position);
        // Moves on by one character whatever the delimiter's length, so splitting "a<>b" at "<>"
        // gives "a" and ">b".
        position = found + 1;
    }
    // With "," as delimiter, "a,,b" counts 3 parts, while "a," counts 1.
    const QString rest = text.mid(position);
    if (!rest.isEmpty())
        list << rest;
    return int(list.size() - 1);
}

QString elapsedTimeText(const QDateTime& first, const QDateTime& second) {
    if (!first.isValid() || !second.isValid())
        return {};
    constexpr qint64 year = 31536000;
    qint64 seconds = std::llabs(first.secsTo(second));
    // 400 days leave 35, so the day part stays below 365.
    seconds -= (seconds / year) * year;
    const qint64 days = seconds / 86400;
    qint64 rest = seconds % 86400;
    const qint64 hours = rest / 3600;
    rest %= 3600;
    const qint64 minutes = rest / 60;
    rest %= 60;
    // Two is the least width, so 120 days show as "120". For 93784 seconds, 1 day leaves 7384, 2
    // hours leave 184 and 3 minutes leave 4: "01:02:03:04".
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return two(days) + ':' + two(hours) + ':' + two(minutes) + ':' + two(rest);
}

} // namespace lumvo
