/*
 * Names the edition installed in a folder and reads and writes the settings file that belongs to
 * it. The edition word becomes a path in TheIni, and both GetSettingX and SaveSettingX ask for
 * that path on each call. chkCanWIni puts the two together: it saves a value, reads it back and
 * compares.
 */
#include "diagnose/DiagnoseSettings.h"

#include "foundation/ui/modRegStuff.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"

#include <QDir>
#include <QFileInfo>

namespace lumvo::diagnose {

namespace {
constexpr int readLimit = 154; // the main program's settings reads are cut there too
}

QString findEditionName(const QString& folder) {
    const QDir dir(folder);
    const struct {
        const char* file;
        const char* edition;
    } editions[] = {{"lumvo", "Lumvo"}, {"kelvaworks", "kelvaWorks"}, {"pelmor", "Pelmor"}};
    for (const auto& e : editions) {
        if (QFileInfo(dir.filePath(QLatin1String(e.file))).isFile())
            return QLatin1String(e.edition);
    }
    return QStringLiteral("Lumvo");
}

QString DiagnoseSettings::TheIni() const {
    return platform::programFolderPath() + QLatin1Char('/') + editionName_.toLower() + QStringLiteral("-settings.ini");
}

QString DiagnoseSettings::GetSettingX(const QString& section, const QString& key, const QString& defaultValue) const {
    // The cut comes after the default is chosen, so a default longer than 154 characters is
    // shortened as well.
    return platform::IniFile::read(TheIni(), section, key).value_or(defaultValue).left(readLimit);
}

void DiagnoseSettings::SaveSettingX(const QString& section, const QString& key, const QString& value) const {
    platform::IniFile::write(TheIni(), section, key, value);
}

bool DiagnoseSettings::chkCanWIni() const {
    // The old-system size limit of the main program's test does not exist here: the test always runs.
    const QString value = ashem();
    SaveSettingX(QStringLiteral("Settings"), QStringLiteral("chkCanWrite"), value);
    return GetSettingX(QStringLiteral("Settings"), QStringLiteral("chkCanWrite"), QString()) == value;
}

} // namespace lumvo::diagnose
