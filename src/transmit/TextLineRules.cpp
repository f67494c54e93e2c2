/*
 * Turns a program line into the block that goes out, by rules read from the current machine's
 * settings. TextLineRules::current takes a snapshot of them, prepareLine applies it to a line, and
 * lineIsSent judges the result, so it needs the prepared line and the same rules. Nothing is kept
 * between lines.
 */
#include "transmit/TextLineRules.h"

#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "machines/MachineProfile.h"
#include "platform/ProgramText.h"

namespace lumvo {

namespace {

// Strips only the space character, so tabs stay; a text of spaces alone becomes empty.
QByteArray trimSpaces(const QByteArray& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == ' ')
        ++begin;
    while (end > begin && text[end - 1] == ' ')
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString senderKey(const QString& key) {
    return MachineSettings::current(MachineReader::Senders).text(key);
}

TextLineRules TextLineRules::current() {
    TextLineRules rules;
    rules.stripSpaces = leadingInteger(senderKey("StripSpaces")) != 0;
    rules.ignoreBlock = senderKey("IgnoreBlock").toLatin1();
    rules.cutAtIgnoreBlock = senderKey("IgnoreBlockType") == QLatin1String("1");
    rules.doubleSpaceN = senderKey("DoubleSpaceN") == QLatin1String("1");
    rules.stripBlankLines = leadingInteger(senderKey("StripBlankLines")) != 0;
    return rules;
}

QByteArray DoubleSpaceN(const QByteArray& theBlock) {
    if (!theBlock.startsWith('N'))
        return theBlock;
    static const QByteArray numberChars = QByteArrayLiteral("0123456789. ");
    // For "N10 G01" n ends at 3: "N10 " is trimmed to "N10", and "G01" follows the two new spaces.
    qsizetype n = 0;
    while (1 + n < theBlock.size() && numberChars.contains(theBlock[1 + n]))
        ++n;
    return trimSpaces(theBlock.left(n + 1)) + "  " + theBlock.mid(n + 1);
}

QByteArray prepareLine(const QByteArray& line, const TextLineRules& rules) {
    QByteArray prepared = line;
    // The order matters: the ignore text is searched in the line already stripped, and
    // DoubleSpaceN comes last, or its spaces would be removed again. The marker passes through it
    // unchanged, as it doesn't begin with N.
    if (rules.stripSpaces)
        prepared.replace(' ', QByteArray());
    if (!rules.ignoreBlock.isEmpty()) {
        const qsizetype at = prepared.indexOf(rules.ignoreBlock);
        if (at >= 0)
            prepared = rules.cutAtIgnoreBlock ? trimSpaces(prepared.left(at)) : ignoredBlockMarker;
    }
    if (rules.doubleSpaceN)
        prepared = DoubleSpaceN(prepared);
    return prepared;
}

bool lineIsSent(const QByteArray& prepared, const TextLineRules& rules) {
    if (prepared == ignoredBlockMarker)
        return false;
    return !(prepared.isEmpty() && rules.stripBlankLines);
}

int sendableLineCount(const platform::ProgramText& control) {
    const int lines = control.LineCount();
    if (control.TextLength() == 0)
        return 0;
    // Only one empty line at the end is left out; blank lines before it still count.
    if (lines > 1 && control.GetLine(lines).isEmpty())
        return lines - 1;
    return lines;
}

} // namespace lumvo
