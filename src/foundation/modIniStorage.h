#pragma once
// The one road to the settings file and the language file, and to any other file in INI form.
//
// Every read sees the file as it is at that moment and takes the caller's default for a missing file,
// section or key; a key present with an empty value reads as the empty string. Reads of the settings and
// language files are cut to 154 characters, reads of other INI files to 254.

#include "platform/IniFile.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace lumvo {

constexpr int settingsReadLimit = 154;
constexpr int iniFileReadLimit = 254;

QString TheIni();         // program folder + "/lumvo-settings.ini"
QString TheLanguageIni(); // program folder + "/lumvo-language.ini"
// The settings file the settings operations use: settingsFile, or TheIni() while that is unset.
QString currentSettingsFile();
// The language file the language operations use: languageFile, or TheLanguageIni() while that is unset.
QString currentLanguageFile();

// The text form a value is stored in: numbers in decimal, flags as "True"/"False", text as it is.
QString settingText(const QVariant& value);

// Before the main window's load sets settingsFile (the start-up check runs that early), the settings
// operations use TheIni(), so what is written then is read back at the next start.
QString GetSettingX(const QString& section, const QString& key, const QVariant& defaultValue);
bool SaveSettingX(const QString& section, const QString& key, const QVariant& value, QString* error = nullptr);

// Many settings written with one replace of the settings file, for a window that saves a block of keys at
// once. Each save is what SaveSettingX would write, in the same order; nothing reaches the file before
// commit(). A value SaveSettingX would refuse is skipped, and the others are still written.
class SettingsBatch {
public:
    SettingsBatch(); // the file SaveSettingX writes at this moment
    void SaveSettingX(const QString& section, const QString& key, const QVariant& value);
    bool commit(QString* error = nullptr);
    bool isEmpty() const { return writes_.empty(); }

private:
    QString path_;
    std::vector<platform::IniWrite> writes_;
};

// Holds back every settings write made while it lives (SaveSettingX, SettingsBatch and any other write of
// the settings file) and makes them with one replace of the file when it ends or commits; reads of the
// settings see them at once. For a run of code that stores many keys one by one, such as the main window's
// shutdown. The writes made meanwhile report success when acceptable; whether they reached the file is
// commit()'s result.
class SettingsHold {
public:
    SettingsHold(); // the file SaveSettingX writes at this moment
    [[nodiscard]] bool commit(QString* error = nullptr);

private:
    platform::IniWriteHold hold_;
};

QString GetLanguageX(const QString& section, const QString& key, const QVariant& defaultValue);
bool SaveLanguageX(const QString& section, const QString& key, const QVariant& value, QString* error = nullptr);

// Any INI-form file: a missing file, section or key, an empty value and a value beginning "Not Used"
// (case-sensitive, all eight characters) read as the empty string.
QString readIniFileValue(const QString& section, const QString& key, const QString& path);

// Writes key=value into the file; with no key (nullopt) removes the whole section.
bool writeIniFileValue(const QString& section, const std::optional<QString>& key, const QString& value,
                       const QString& path, QString* error = nullptr);

} // namespace lumvo
