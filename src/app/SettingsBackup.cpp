/*
 * Builds the names of settings backups and copies settings files in either direction. A picture is
 * cleaned of characters a file name cannot hold, expanded into a time stamp, and set between a
 * fixed prefix and ".ini". The copy reads the whole source before it creates anything, and the
 * target's name is touched only by the last step that can fail.
 */
#include "app/SettingsBackup.h"

#include "foundation/modFileStuff.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace lumvo {

// "dd/mm hh:nn" becomes "dd-mm hh-nn", with "/" and ":" appended to found. The list is not emptied
// first, so the caller passes a fresh one.
QString cleanBackupFormat(const QString& picture, QStringList* found) {
    QString cleaned = picture;
    for (const QChar c : invalidBackupCharacters) {
        if (!cleaned.contains(c))
            continue;
        if (found)
            found->append(QString(c));
        cleaned.replace(c, QLatin1Char('-'));
    }
    return cleaned;
}

// Works through runs of the same letter, ignoring case. For 5 March 2024, 14:07:09,
// "dd-mm-yyyy-hh-mm-ss" gives "05-03-2024-14-07-09": the first "mm" is the month, the second
// follows "hh" and is the minutes.
QString formatBackupTime(const QString& picture, const QDateTime& at, const QLocale& locale) {
    const QDate date = at.date();
    const QTime time = at.time();
    QString out;
    bool afterHour = false;
    for (int i = 0; i < picture.size();) {
        const QChar c = picture.at(i).toLower();
        int run = 1;
        while (i + run < picture.size() && picture.at(i + run).toLower() == c)
            ++run;
        bool hour = false;
        const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        if (c == QLatin1Char('d')) {
            out += run == 1   ? QString::number(date.day())
                   : run == 2 ? two(date.day())
                   : run == 3 ? locale.dayName(date.dayOfWeek(), QLocale::ShortFormat)
                              : locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
        } else if (c == QLatin1Char('m') && afterHour && run <= 2) {
            out += run == 1 ? QString::number(time.minute()) : two(time.minute());
        } else if (c == QLatin1Char('m')) {
            out += run == 1   ? QString::number(date.month())
                   : run == 2 ? two(date.month())
                   : run == 3 ? locale.monthName(date.month(), QLocale::ShortFormat)
                              : locale.monthName(date.month(), QLocale::LongFormat);
        } else if (c == QLatin1Char('y')) {
            out += run <= 2 ? two(date.year() % 100) : QString::number(date.year());
        } else if (c == QLatin1Char('h')) {
            out += run == 1 ? QString::number(time.hour()) : two(time.hour());
            hour = true;
        } else if (c == QLatin1Char('n')) {
            out += run == 1 ? QString::number(time.minute()) : two(time.minute());
        } else if (c == QLatin1Char('s')) {
            out += run == 1 ? QString::number(time.second()) : two(time.second());
        } else {
            // Copied from the picture itself, not from the lowered letter, so its case survives.
            out += picture.mid(i, run);
            // A separator between the hour and the minutes keeps "mm" meaning minutes.
            hour = afterHour;
        }
        // Only an hour run sets this and only literal text carries it on. After the minutes are
        // written, a further "mm" is the month again.
        afterHour = hour;
        i += run;
    }
    return out;
}

// Repeats the prefix and ending of backupFileName(); the two must change together or backups no
// longer match.
QString backupNamePattern() {
    return programFileTitle + QStringLiteral("-settings-*.ini");
}

QString backupFileName(QString folder, const QString& stamp) {
    return AddDirSep(folder) + programFileTitle + QStringLiteral("-settings-") + stamp + QStringLiteral(".ini");
}

bool copySettingsFile(const QString& from, const QString& to, QString* error) {
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return fail(source.errorString());
    // readAll() returns what it got even when reading breaks off, so the error state has to be
    // asked for separately.
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return fail(source.errorString());

    // QTemporaryFile makes its file owner-only and exclusively.
    QTemporaryFile copy(QFileInfo(to).absolutePath() + QStringLiteral("/.") + QFileInfo(to).fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!copy.open())
        return fail(copy.errorString());
    // Writes are buffered, so a full disk may show only at the flush.
    if (copy.write(bytes) != bytes.size() || !copy.flush())
        return fail(copy.errorString());
    // The data is forced to disk before the rename, so the target's name is not moved to contents
    // still waiting to be written.
    if (::fsync(copy.handle()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (!copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(copy.errorString());
    // std::rename replaces an existing target, which QFile::rename refuses to do. Both names lie
    // in one folder, so no move between file systems arises.
    if (std::rename(QFile::encodeName(copy.fileName()).constData(), QFile::encodeName(to).constData()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // Until here each failure leaves auto-removal on, and the destructor deletes the temporary
    // file. After the rename nothing is left under that name.
    copy.setAutoRemove(false);
    return true;
}

} // namespace lumvo
