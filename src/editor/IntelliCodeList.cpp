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
        if (upper.unicode() <= 0xFF)
            c = char(upper.unicode());
    }
    return out;
}

IntelliEdit intelliCodeEdit(const QByteArray& line, int column, const QByteArray& code) {
    if (column >= line.size()) {
        const QByteArray edited = line.left(std::max<qsizetype>(0, line.size() - 1)) + code;
        return {capitalLine(edited), int(edited.size())};
    }
    const qsizetype before = std::max(0, column - 1);
    const QByteArray edited = line.left(before) + code + ' ' + line.mid(std::max(0, column));
    return {capitalLine(edited), int(before + code.size() + 1)};
}

} // namespace lumvo
