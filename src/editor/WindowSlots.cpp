/*
 * Names new editor windows and does the byte work on their files; both file functions open the
 * path themselves and keep no state between calls.
 */
#include "editor/WindowSlots.h"

#include "platform/IniFile.h"

#include <QFile>
#include <QFileInfo>

namespace lumvo {

QString nextPlaceholderName(const QStringList& tabCaptions, const QString& stem) {
    int count = 0;
    // A caption counts wherever the stem stands in it: with "Untitled1", "Merge1" and the stem
    // "Merge" the count is 1 and the result "Merge2".
    for (const QString& caption : tabCaptions) {
        if (caption.contains(stem, Qt::CaseSensitive))
            ++count;
    }
    return stem + QString::number(count + 1);
}

int CapitalsOnly(int keyAscii) {
    return keyAscii >= 'a' && keyAscii <= 'z' ? keyAscii - 32 : keyAscii;
}

bool startHoldsNul(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(1000).contains('\0');
}

bool stripNulsFromFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Closed before the rewrite, which renames a new file over this path.
    file.close();
    bytes.removeIf([](char c) { return c == '\0'; });
    // The file keeps its mode; the rename leaves the old file whole until the new one is complete.
    return platform::writeFileAtomically(path, bytes, error, 0644);
}

} // namespace lumvo
