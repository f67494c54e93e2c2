#pragma once
// The diagnostic's own road to the settings file of the edition installed beside it. It is built like the
// main program's (same reads, same 154-character cut, same write test) so that the test exercises the file
// exactly as the main program uses it; the difference is the file name, which follows the edition, and the
// path, which is built anew for every access.

#include <QString>

namespace lumvo::diagnose {

// "Lumvo", "kelvaWorks" or "Pelmor": the edition whose main program file lies in folder (the first edition
// when both or none are there).
QString findEditionName(const QString& folder);

class DiagnoseSettings {
public:
    explicit DiagnoseSettings(QString editionName) : editionName_(std::move(editionName)) {}

    QString editionName() const { return editionName_; }

    // The program folder and the edition word lower-cased + "-settings.ini".
    QString TheIni() const;
    QString GetSettingX(const QString& section, const QString& key, const QString& defaultValue) const;
    void SaveSettingX(const QString& section, const QString& key, const QString& value) const;

    // Writes a fresh test value to [Settings] chkCanWrite and reads it back: true when it came back. Shows
    // nothing; the caller shows the outcome.
    bool chkCanWIni() const;

private:
    QString editionName_;
};

} // namespace lumvo::diagnose
