/*
 * Turns the text of an FTP LIST reply into entries, one line at a time. The whole listing is cut
 * at line feeds, and each piece is tried first as a Unix line, then as a DOS line; a piece that
 * fits neither is dropped without an error. The current time passed in matters only to Unix lines
 * that carry no year. Nothing is kept between calls except the compiled expressions and the month
 * table.
 */
#include "platform/FtpListing.h"

#include <QRegularExpression>

namespace lumvo::platform {

namespace {

// Gives 1 to 12, or 0 for an unknown name, because indexOf then returns -1: "Mar" is found at
// index 2 and gives 3.
int monthNumber(const QString& name) {
    static const QStringList months{"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    return int(months.indexOf(name.toLower())) + 1;
}

std::optional<FtpListEntry> parseUnix(const QString& line, const QDateTime& now) {
    // Type and permissions, anything (links, owner, group), the size, month, day, then the time or the year,
    // one blank and the name.
    static const QRegularExpression unixLine(QStringLiteral(
        R"(^([-dlcbps])[-rwxsStTl]{9}\S*\s+(?:.*?\s)?(\d+)\s+([A-Za-z]{3})\s+(\d{1,2})\s+(?:(\d{1,2}):(\d{2})|(\d{4})) (.+)$)"));
    // The size is the number directly before the month, so in "1 owner group 2500 Mar  5" the link
    // count 1 is passed over and 2500 is captured.
    const QRegularExpressionMatch m = unixLine.match(line);
    if (!m.hasMatch())
        return std::nullopt;
    const QChar type = m.captured(1).at(0);
    const int month = monthNumber(m.captured(3));
    const int day = m.captured(4).toInt();
    if (month == 0)
        return std::nullopt;
    FtpListEntry entry;
    entry.size = m.captured(2).toLongLong();
    QString name = m.captured(8);
    if (m.capturedLength(7) == 0) {
        const QTime time(m.captured(5).toInt(), m.captured(6).toInt());
        const int year = now.date().year();
        // With now at 10 Jan 2025, "Dec 30" first becomes 30 Dec 2025, which is too late, and so
        // ends as 2024. "Feb 29" is invalid in 2025 and also falls back to 2024.
        QDateTime when(QDate(year, month, day), time);
        // Without a year the file is from the last twelve months: a date after tomorrow lies a year back.
        if (!when.isValid() || when > now.addDays(1))
            when = QDateTime(QDate(year - 1, month, day), time);
        entry.modified = when;
    } else {
        entry.modified = QDateTime(QDate(m.captured(7).toInt(), month, day), QTime(0, 0));
    }
    // A day that the month lacks, such as "Feb 30", drops the line.
    if (!entry.modified.isValid())
        return std::nullopt;
    if (type == QLatin1Char('l')) {
        const qsizetype arrow = name.indexOf(QStringLiteral(" -> "));
        if (arrow >= 0)
            name.truncate(arrow);
    }
    entry.folder = type == QLatin1Char('d');
    entry.name = name.toLatin1();
    return entry;
}

std::optional<FtpListEntry> parseDos(const QString& line) {
    static const QRegularExpression dos(
        QStringLiteral(R"(^(\d{2})-(\d{2})-(\d{2}|\d{4})\s+(\d{1,2}):(\d{2})\s*([AaPp][Mm])?\s+(<DIR>|\d+)\s+(.+)$)"));
    const QRegularExpressionMatch m = dos.match(line);
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(3).toInt();
    if (m.capturedLength(3) == 2)
        year += 2000;
    int hour = m.captured(4).toInt();
    const QString half = m.captured(6).toUpper();
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // The remainder turns 12 into 0 first, so 12 AM gives 0, 12 PM gives 12 and 07 PM gives
        // 19.
        hour = hour % 12 + (half == QLatin1String("PM") ? 12 : 0);
    }
    FtpListEntry entry;
    entry.modified =
        QDateTime(QDate(year, m.captured(1).toInt(), m.captured(2).toInt()), QTime(hour, m.captured(5).toInt()));
    if (!entry.modified.isValid())
        return std::nullopt;
    entry.folder = m.captured(7) == QLatin1String("<DIR>");
    entry.size = entry.folder ? 0 : m.captured(7).toLongLong();
    entry.name = m.captured(8).toLatin1();
    return entry;
}

} // namespace

std::optional<FtpListEntry> parseFtpListLine(const QByteArray& raw, const QDateTime& now) {
    QByteArray bytes = raw;
    while (bytes.endsWith('\r') || bytes.endsWith('\n'))
        bytes.chop(1);
    // Latin-1 keeps every byte of a name as one character, so the name comes back byte for byte.
    const QString line = QString::fromLatin1(bytes);
    if (auto entry = parseUnix(line, now))
        return entry;
    return parseDos(line);
}

QList<FtpListEntry> parseFtpListing(const QByteArray& listing, const QDateTime& now) {
    QList<FtpListEntry> entries;
    // After CR LF line ends each piece still ends in CR, which parseFtpListLine strips; the empty
    // piece after the last line feed gives no entry.
    for (const QByteArray& line : listing.split('\n'))
        if (auto entry = parseFtpListLine(line, now))
            entries.append(*entry);
    return entries;
}

} // namespace lumvo::platform
