/*
 * Joins files by reading each one whole, cleaning its text with mergedPart and appending it to a
 * temporary output. What is removed depends on the file's place in the list, so the order of the
 * list matters beyond the order of the text. The target is replaced only by the commit after the
 * last file; each earlier failure returns without it.
 */
#include "nctools/FileMerge.h"

#include "foundation/FileLines.h"
#include "foundation/modFileStuff.h"
#include "platform/ProgramFolders.h"
#include "platform/SaveFile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace lumvo {

QByteArray mergedPart(QByteArray text, int entry, int count, const MergeOptions& options) {
    // Done before the halves are measured, since end-of-file characters would shift the middle.
    text.replace('\x1a', QByteArray());
    if (!options.trimPercents)
        return text;
    // "%O1M30%" splits into "%O1" and "M30%". With no "%" from header or trailer it becomes
    // "%O1M30" as the first of several files, "O1M30%" as the last and "O1M30" in between.
    const qsizetype middle = text.size() / 2;
    QByteArray first = text.left(middle);
    QByteArray second = text.mid(middle);
    const bool isFirst = entry == 0;
    // A file merged alone counts as the first, not the last.
    const bool isLast = count > 1 && entry == count - 1;
    if (isFirst) {
        second.replace('%', QByteArray());
        if (options.headerHasPercent)
            first.replace('%', QByteArray());
    } else if (isLast) {
        first.replace('%', QByteArray());
        if (options.trailerHasPercent)
            second.replace('%', QByteArray());
    } else {
        first.replace('%', QByteArray());
        second.replace('%', QByteArray());
    }
    return first + second;
}

bool mergeFiles(const QStringList& files, const QString& target, const MergeOptions& options, QString* error,
                const std::function<void(double percent)>& progress) {
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Cannot Write The Merge File %1: %2").arg(target, out.errorString());
        return false;
    }
    const int count = int(files.size());
    for (int i = 0; i < count; ++i) {
        // Four files report 25, 50, 75 and 100, each before its file is read, so 100 does not yet
        // mean that the target is written.
        if (progress)
            progress(std::min(100.0, 100.0 * (i + 1) / count));
        QByteArray text;
        QString why;
        if (!QFileInfo(files[i]).isFile() || !readFileBytes(files[i], text, &why)) {
            if (error)
                *error = QStringLiteral("Cannot Read %1 - Nothing Was Merged").arg(files[i]);
            out.cancelWriting();
            return false;
        }
        const QByteArray part = mergedPart(std::move(text), i, count, options);
        if (out.write(part) != part.size()) {
            if (error)
                *error = QStringLiteral("Cannot Write The Merge File %1: %2").arg(target, out.errorString());
            out.cancelWriting();
            return false;
        }
    }
    if (!platform::commitWhole(out)) {
        if (error)
            *error = QStringLiteral("Cannot Write The Merge File %1: %2").arg(target, out.errorString());
        return false;
    }
    return true;
}

QString mergeFilePath() {
    return AddDirSep(platform::programFolder()) + QStringLiteral("merge.$$$");
}

} // namespace lumvo
