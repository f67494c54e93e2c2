/*
 * Stores each list as four numbered settings in the current machine's section. Reading and adding
 * share one mapping from list name to key stem, and an unknown name gives an empty stem, which
 * ends either call before any setting is touched.
 */
#include "foundation/RecentFiles.h"

#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"

namespace lumvo {

QString recentListKey(const QString& list) {
    if (list == QLatin1String("send"))
        return QStringLiteral("RecentSentFile");
    if (list == QLatin1String("receive"))
        return QStringLiteral("RecentReceiveFile");
    if (list == QLatin1String("open"))
        return QStringLiteral("RecentFile");
    return {};
}

QStringList recentFiles(const QString& list) {
    const QString stem = recentListKey(list);
    QStringList files;
    if (stem.isEmpty())
        return files;
    for (int n = 1; n <= 4; ++n)
        files << GetSettingX(programState().machineSection, stem + QString::number(n), QString());
    return files;
}

void addRecentFile(const QString& file, const QString& list) {
    const QString stem = recentListKey(list);
    if (stem.isEmpty() || file.isEmpty())
        return;
    const QStringList files = recentFiles(list);
    if (files.contains(file))
        return;
    const QString section = programState().machineSection;
    // Works from the copy read above: with A, B, C, D stored and E added, C goes to key 4, B to 3,
    // A to 2, and then E to key 1.
    for (int n = 3; n >= 1; --n) {
        if (!files[n - 1].isEmpty())
            SaveSettingX(section, stem + QString::number(n + 1), files[n - 1]);
    }
    SaveSettingX(section, stem + QStringLiteral("1"), file);
}

} // namespace lumvo
