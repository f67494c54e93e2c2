/*
 * Turns comma-separated control-code lists into bytes and pauses, and end-of-block setting numbers
 * into the characters they stand for. parseControlCodes does the parsing, controlCodeText flattens
 * its steps, and ParseIntoString chains the two for getCustomEOB. The sending and receiving tables
 * share one set of fixed sequences and go to getCustomEOB for the custom choice. That path can
 * show a message and erase a stored list, so a lookup is not always free of side effects.
 */
#include "machines/ControlCodeList.h"

#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "machines/MachineProfile.h"
#include "platform/Prompts.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace lumvo {

namespace {

const QByteArray crLf("\r\n");

bool isValBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The leading number of a text as the list format reads it: blanks anywhere are skipped, an optional
// sign, digits with an optional fraction and exponent; a text without a number is 0.
double leadingValue(const QString& text) {
    // Collects only the characters that belong to the number, so blanks between digits vanish and
    // "1 2" reads as 12.
    QByteArray number;
    int i = 0;
    auto skip = [&] {
        while (i < text.size() && isValBlank(text[i]))
            ++i;
    };
    auto digits = [&] {
        bool any = false;
        for (skip(); i < text.size() && text[i] >= u'0' && text[i] <= u'9'; skip()) {
            number += char(text[i++].unicode());
            any = true;
        }
        return any;
    };
    skip();
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        number += char(text[i++].unicode());
    bool any = digits();
    if (i < text.size() && text[i] == u'.') {
        number += '.';
        ++i;
        // digits() must run first in this expression: the other way round, "5.25" would skip the
        // fraction because a digit was already seen.
        any = digits() || any;
    }
    if (!any)
        return 0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E' || text[i] == u'd' || text[i] == u'D')) {
        QByteArray exponent("e");
        int j = i + 1;
        if (j < text.size() && (text[j] == u'-' || text[j] == u'+'))
            exponent += char(text[j++].unicode());
        const int before = j;
        while (j < text.size() && text[j] >= u'0' && text[j] <= u'9')
            exponent += char(text[j++].unicode());
        // An exponent mark without digits is dropped, so "12e" still reads as 12 instead of
        // failing the conversion.
        if (j > before)
            number += exponent;
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok ? value : 0;
}

// Halves go to the even neighbour, as whole-number conversion does in the stored lists' origin.
double roundHalfEven(double v) {
    // 2.5 is a half, so it becomes 2 * round(1.25) = 2, while 3.5 becomes 2 * round(1.75) = 4.
    // Other values round to the nearest whole number.
    return v - std::floor(v) == 0.5 ? 2 * std::round(v / 2) : std::round(v);
}

// A single code must be a whole decimal number 0 to 255, spaces around it allowed.
std::optional<int> singleCode(const QString& item) {
    // The pattern is stricter than leadingValue: blanks inside the number, exponents and trailing
    // text are refused, not skipped.
    static const QRegularExpression decimal(QStringLiteral("^[ \\t]*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)[ \\t]*$"));
    if (!decimal.match(item).hasMatch())
        return std::nullopt;
    const double v = roundHalfEven(leadingValue(item));
    // The range is tested after rounding, so 255.4 passes as 255 while 255.5 becomes 256 and is
    // refused.
    if (v < 0 || v > 255)
        return std::nullopt;
    return int(v);
}

void appendBytes(ControlCodeSequence& out, const QByteArray& bytes) {
    if (bytes.isEmpty())
        return;
    // Extending the last Bytes step keeps neighbouring characters together; a Pause in between
    // forces a new step.
    if (!out.empty() && out.back().kind == ControlCodeStep::Kind::Bytes)
        out.back().bytes += bytes;
    else
        out.push_back({ControlCodeStep::Kind::Bytes, bytes, 0});
}

} // namespace

ControlCodeSequence parseControlCodes(const QString& list) {
    if (list.isEmpty())
        return {};
    ControlCodeSequence out;
    // A pause item leaves this count standing, so "#3,!500,65" pauses and then gives three
    // characters of code 65. A second count replaces the first.
    int pending = 0; // repeat count for the next code item
    bool invalid = false;
    for (const QString& item : list.split(QLatin1Char(','))) {
        if (item.contains(QLatin1Char('#'))) {
            const double count = roundHalfEven(leadingValue(item.mid(1)));
            // The count must fit 16 bits, which also keeps the conversion to int in range. Zero or
            // a negative count is accepted but has no effect, as only a positive one reaches the
            // repeat branch.
            if (count < std::numeric_limits<qint16>::min() || count > std::numeric_limits<qint16>::max())
                invalid = true;
            else
                pending = int(count);
        } else if (item.contains(QLatin1Char('!'))) {
            QString text = item;
            text.remove(QLatin1Char('!'));
            const double ms = leadingValue(text);
            // Capping before the cast matters, because converting a double beyond the range of
            // qint64 is undefined. Fractions are cut off, so "!1.9" waits 1 ms.
            const qint64 whole = ms <= 0 ? 0 : ms >= 9.0e18 ? std::numeric_limits<qint64>::max() : qint64(ms);
            out.push_back({ControlCodeStep::Kind::Pause, text.toLatin1(), whole});
        } else if (pending > 0) {
            const double code = roundHalfEven(leadingValue(item));
            if (code >= 0 && code <= 127)
                appendBytes(out, QByteArray(pending, char(int(code))));
            // The count is used up even when the code was skipped: "#3,200,65" yields a single
            // character of code 65.
            pending = 0;
        } else {
            const std::optional<int> code = singleCode(item);
            if (!code)
                invalid = true;
            else
                appendBytes(out, QByteArray(1, char(*code)));
            pending = 0;
        }
    }
    // Checked after the loop so that steps gathered before or after a bad item are discarded with
    // it.
    if (invalid)
        return {};
    return out;
}

QByteArray controlCodeText(const ControlCodeSequence& sequence) {
    QByteArray text;
    for (const ControlCodeStep& step : sequence) {
        if (step.kind == ControlCodeStep::Kind::Pause)
            text += pauseTokenMark + step.bytes + pauseTokenMark;
        else
            text += step.bytes;
    }
    return text;
}

QByteArray ParseIntoString(const QString& LineToParse) {
    return controlCodeText(parseControlCodes(LineToParse));
}

QByteArray getCustomEOB(int directionType) {
    const QString key = directionType == 0   ? QStringLiteral("CustomEOBSend")
                        : directionType == 1 ? QStringLiteral("CustomEOBReceive")
                                             : QString();
    const QString section = programState().machineSection;
    const QString list = key.isEmpty() ? QString() : MachineSettings(section).text(key);
    // A direction other than 0 or 1 has no key and so an empty list, which keeps the erase below
    // from running without a key.
    if (!list.isEmpty()) {
        const QByteArray eob = ParseIntoString(list);
        if (!eob.isEmpty())
            return eob;
        SaveSettingX(section, key, QString());
    }
    platform::prompts().message(QStringLiteral("Bad or No End Of Block Defined = Defaulting To CR/LF"),
                                platform::Buttons::Ok);
    return crLf;
}

QByteArray sendEndOfBlock(int eobSend) {
    switch (eobSend) {
    case 0:
        return crLf;
    case 1:
        return QByteArray("\n\r\r");
    case 2:
        return QByteArray("\n");
    case 3:
        return QByteArray("\r");
    case 4:
        return QByteArray("\n\r");
    case 5:
        return getCustomEOB(0);
    default:
        return crLf;
    }
}

QByteArray lineEob() {
    return sendEndOfBlock(MachineSettings::current(MachineReader::Senders).index("EOBSend"));
}

std::optional<QByteArray> receiveEndOfBlock(int eobReceive) {
    // Receive numbers stand one above the send numbers, because 0 means automatic here: 1 maps to
    // send case 0, CR LF, and 5 to case 4, LF CR.
    if (eobReceive >= 1 && eobReceive <= 5)
        return sendEndOfBlock(eobReceive - 1);
    // Must stay apart from the shift above: 6 - 1 would reach send case 5 and read the custom list
    // for sending.
    if (eobReceive == 6)
        return getCustomEOB(1);
    return std::nullopt;
}

} // namespace lumvo
