/*
 * Translates files byte by byte through a code table, from the choice of files to opening the
 * results. convertEIAtoASCII loads the table once and hands each chosen path to convertEiaFile,
 * which opens both files, lets convertStream do the copying and commits the result last. A reason
 * for failure travels up through the error strings and is shown only by the command.
 */
#include "nctools/EiaConversion.h"

#include "foundation/modFileStuff.h"
#include "platform/Prompts.h"
#include "platform/SaveFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <vector>

namespace lumvo::nctools {

bool convertStream(const EiaCodeTable& table, QIODevice& in, QIODevice& out, QString* error, qint64 chunk) {
    const EiaCodeTable::Entries& entries = table.entries();
    std::vector<char> buffer(static_cast<size_t>(chunk));
    std::vector<char> translated(static_cast<size_t>(chunk));
    for (;;) {
        const qint64 got = in.read(buffer.data(), chunk);
        if (got < 0) {
            if (error)
                *error = in.errorString();
            return false;
        }
        if (got == 0)
            return true;
        qint64 kept = 0;
        for (qint64 i = 0; i < got; ++i) {
            // The cast keeps bytes from 0x80 up from becoming negative indexes where char is
            // signed.
            const qint16 e = entries[static_cast<unsigned char>(buffer[static_cast<size_t>(i)])];
            // A negative entry drops the byte. At most one byte is written per byte read, so kept
            // cannot pass the end of the buffer.
            if (e >= 0)
                translated[static_cast<size_t>(kept++)] = char(e);
        }
        if (kept > 0 && out.write(translated.data(), kept) != kept) {
            if (error)
                *error = out.errorString();
            return false;
        }
    }
}

QString eiaOutputPath(const QString& source) {
    return getFolderPart(source) + QStringLiteral("eia2ascii-") + getFileNameFromPath(source);
}

bool convertEiaFile(const EiaCodeTable& table, const QString& source, QString* error) {
    QFile in(source);
    QSaveFile out(eiaOutputPath(source));
    QString why;
    bool ok = in.open(QIODevice::ReadOnly);
    if (!ok)
        why = in.errorString();
    if (ok && !out.open(QIODevice::WriteOnly)) {
        ok = false;
        why = out.errorString();
    }
    if (ok)
        ok = convertStream(table, in, out, &why);
    if (ok && !platform::commitWhole(out)) {
        ok = false;
        why = out.errorString();
    }
    if (!ok) {
        // Gives up the temporary file, so a half-written translation cannot take the place of an
        // earlier result.
        out.cancelWriting();
        if (error)
            *error = source + QStringLiteral(": ") + why;
    }
    return ok;
}

void convertEIAtoASCII(const QString& transferWhichWay, const EiaConversionLinks& links) {
    EiaCodeTable table;
    // The table comes first: without it the user is not asked for files.
    if (!DimConversions(table, transferWhichWay, links.codeSetFile)) {
        platform::prompts().message(QStringLiteral("Can't Find Codeset.eia"), platform::Buttons::Ok,
                                    platform::Icon::None, platform::programTitle());
        return;
    }
    if (!links.OpenCNCFile)
        return;
    const QString chosen = links.OpenCNCFile(QStringLiteral("SendDirectory"), QStringLiteral("Convert From EIA"));
    if (chosen.isEmpty())
        return;
    QStringList sources;
    if (chosen.contains(QChar(0))) {
        const QStringList parts = chosen.split(QChar(0));
        // Part 0 is the folder and the names start at 1, so folder, "a" and "b" make two sources.
        // Empty parts, as after a closing NUL, are skipped.
        for (qsizetype i = 1; i < parts.size(); ++i)
            if (!parts[i].isEmpty())
                sources << AddDirSep(QString(parts[0])) + parts[i];
    } else {
        sources << chosen;
    }
    for (const QString& source : sources) {
        QString error;
        if (!convertEiaFile(table, source, &error)) {
            platform::prompts().message(QStringLiteral("The file could not be converted.\n\n") + error,
                                        platform::Buttons::Ok, platform::Icon::Exclamation, platform::programTitle());
            // One failed file does not stop the others.
            continue;
        }
        if (links.openFileInNewWindow)
            links.openFileInNewWindow(eiaOutputPath(source));
    }
}

} // namespace lumvo::nctools
