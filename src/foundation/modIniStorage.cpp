/*
 * Turns values into text and passes them to IniFile. The settings and language operations look up
 * their file anew on each call, so a change of settingsFile or languageFile takes effect at once,
 * while SettingsBatch and SettingsHold keep the file that was current when they were made. Writes
 * log a refusal and also hand its reason to the caller through error.
 */
#include "foundation/modIniStorage.h"

#include "foundation/ProgramState.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"

#include <QDebug>

namespace lumvo {

using platform::IniFile;

namespace {

QString readCut(const QString& path, const QString& section, const QString& key, const QVariant& defaultValue) {
    const std::optional<QString> value = IniFile::read(path, section, key);
    // A key that is present but empty still yields a value, so it wins over the default. The cut
    // applies to the default as well.
    return (value ? *value : settingText(defaultValue)).left(settingsReadLimit);
}

bool writeReporting(const QString& path, const QString& section, const QString& key, const QVariant& value,
                    QString* error) {
    QString why;
    const bool ok = IniFile::write(path, section, key, settingText(value), &why);
    if (!ok)
        qWarning().noquote() << "settings write refused:" << why;
    // Assigned on success too, so a message left from an earlier call is replaced.
    if (error)
        *error = why;
    return ok;
}

} // namespace

QString TheIni() {
    return platform::programFolder() + QStringLiteral("/lumvo-settings.ini");
}

QString TheLanguageIni() {
    return platform::programFolder() + QStringLiteral("/lumvo-language.ini");
}

QString currentSettingsFile() {
    const QString& file = programState().settingsFile;
    return file.isEmpty() ? TheIni() : file;
}

QString currentLanguageFile() {
    const QString& file = programState().languageFile;
    return file.isEmpty() ? TheLanguageIni() : file;
}

QString settingText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        // QVariant's own text for a flag would be "true" or "false" in small letters.
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen digits hide binary rounding: the sum 0.1 + 0.2 is stored as "0.3".
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

QString GetSettingX(const QString& section, const QString& key, const QVariant& defaultValue) {
    return readCut(currentSettingsFile(), section, key, defaultValue);
}

bool SaveSettingX(const QString& section, const QString& key, const QVariant& value, QString* error) {
    return writeReporting(currentSettingsFile(), section, key, value, error);
}

SettingsBatch::SettingsBatch() : path_(currentSettingsFile()) {}

void SettingsBatch::SaveSettingX(const QString& section, const QString& key, const QVariant& value) {
    writes_.push_back({section, key, settingText(value)});
}

bool SettingsBatch::commit(QString* error) {
    // Taken out before the write, so the batch is empty afterwards even when the write fails, and
    // a second commit does not repeat it.
    const std::vector<platform::IniWrite> writes = std::move(writes_);
    writes_.clear();
    QString why;
    const bool ok = IniFile::writeMany(path_, writes, &why);
    if (!ok)
        qWarning().noquote() << "settings write refused:" << why;
    if (error)
        *error = why;
    return ok;
}

SettingsHold::SettingsHold() : hold_(currentSettingsFile()) {}

bool SettingsHold::commit(QString* error) {
    QString why;
    const bool ok = hold_.commit(&why);
    if (!ok)
        qWarning().noquote() << "settings write refused:" << why;
    if (error)
        *error = why;
    return ok;
}

QString GetLanguageX(const QString& section, const QString& key, const QVariant& defaultValue) {
    return readCut(currentLanguageFile(), section, key, defaultValue);
}

bool SaveLanguageX(const QString& section, const QString& key, const QVariant& value, QString* error) {
    return writeReporting(currentLanguageFile(), section, key, value, error);
}

QString readIniFileValue(const QString& section, const QString& key, const QString& path) {
    const std::optional<QString> value = IniFile::read(path, section, key);
    if (!value)
        return {};
    const QString cut = value->left(iniFileReadLimit);
    // "Not Used yet" therefore reads as empty, while "not used" is returned as it is.
    if (cut.startsWith(QStringLiteral("Not Used")))
        return {};
    return cut;
}

bool writeIniFileValue(const QString& section, const std::optional<QString>& key, const QString& value,
                       const QString& path, QString* error) {
    QString why;
    // Only an absent key removes the section, and value is then ignored; an empty key text still
    // goes to write.
    const bool ok =
        key ? IniFile::write(path, section, *key, value, &why) : IniFile::removeSection(path, section, &why);
    if (!ok)
        qWarning().noquote() << "INI write refused:" << why;
    if (error)
        *error = why;
    return ok;
}

} // namespace lumvo
