#pragma once
// A fresh program folder and system folder for one test: LUMVO_HOME and LUMVO_SYSTEM_DIR point into a
// temporary folder that is removed afterwards, and the shared program state starts clean.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace lumvo::test {

class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    QString home() const;                          // the program folder
    QString system() const;                        // the system folder
    QString root() const { return dir_.path(); }   // the temporary folder holding both
    QString file(const QString& name) const;       // home() + "/" + name

    // Writes or reads a file below the program folder byte for byte.
    void write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir dir_;
    QByteArray oldHome_;
    QByteArray oldSystem_;
};

// Reads a fixture file from tests/fixtures/<relative>.
QByteArray fixture(const QString& relative);
QString fixturePath(const QString& relative);

} // namespace lumvo::test
