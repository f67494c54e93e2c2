/*
 * Reads the entries of one trigger's group from a word list file and works out how a chosen code
 * changes the line being typed. readIntelliCodeGroup supplies the entries, getUpToColon cuts one
 * down to its code, and intelliCodeEdit puts a code in place of the "?" and passes the result
 * through capitalLine. Nothing is kept between calls.
 */
#include "editor/IntelliCodeList.h"

#include <QChar>
#include <QFile>

namespace lumvo {

QStringList readIntelliCodeGroup(const QString& path, const QString& trigger) {
    QStringList entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    const QString wanted = trigger.toLower();
    bool inGroup = false;
    while (!file.atEnd()) {
        QByteArray raw = file.readLine();
        while (raw.endsWith('\n') || raw.endsWith('\r'))
            raw.chop(1);
        const QString line = QString::fromLatin1(raw);
        const QString trimmed = line.trimmed();
        if (!inGroup) {
            inGroup = trimmed.toLower() == wanted;
            continue;
        }
        if (trimmed == QLatin1String("!"))
            break;
        if (trimmed.isEmpty())
            continue;
        // Cut from the untrimmed line, so leading blanks count: with "G?", both "G?G01" and "
        // G01" give "G01". A line no longer than the trigger leaves nothing and is dropped.
        const QString entry = line.mid(trigger.size());
        if (!entry.isEmpty())
            entries << entry;
    }
    return entries;
}

QString getUpToColon(const QString& text) {
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    return colon < 0 ? text : text.left(colon);
}

QByteArray capitalLine(const QByteArray& line) {
    QByteArray out = line;
    for (char& c : out) {
        const QChar upper = QChar(ushort(static_cast<unsigned char>(c))).toUpper();
        // A few letters have their capital outside Latin-1, such as 0xFF, whose capital is U+0178.
        // They stay as they are, since one byte could not hold it.
        if (upper.unicode() <= 0xFF)
            c = char(upper.unicode());
    }
    return out;
}

IntelliEdit intelliCodeEdit(const QByteArray& line, int column, const QByteArray& code) {
    // The typed letter before the "?" goes too when the code begins with it: "n10 g?" with "G01" is "N10 G01",
    // never "N10 GG01". A code that only completes the letter ("01") keeps it.
    const bool atEnd = column >= line.size();
    const qsizetype questionMark = std::max<qsizetype>(0, atEnd ? line.size() - 1 : column - 1);
    const bool codeRepeatsLetter =
        questionMark >= 1 && !code.isEmpty() && capitalLine(line.mid(questionMark - 1, 1)) == capitalLine(code.left(1));
    const qsizetype before = codeRepeatsLetter ? questionMark - 1 : questionMark;
    if (atEnd) {
        const QByteArray edited = line.left(before) + code;
        return {capitalLine(edited), int(edited.size())};
    }
    const QByteArray edited = line.left(before) + code + ' ' + line.mid(std::max(0, column));
    // For "G? X5" with the caret at 2 and "G01", before is 0, the line becomes "G01  X5" and the
    // caret goes to 0 + 3 + 1 = 4.
    return {capitalLine(edited), int(before + code.size() + 1)};
}

} // namespace lumvo
