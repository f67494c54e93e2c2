#pragma once
// A fresh program folder and system folder for one test: LUMVO_HOME and LUMVO_SYSTEM_DIR point into a
// temporary folder that is removed afterwards, and the shared program state starts clean. XDG_DATA_HOME, where
// the trash is, points there too, so that nothing a test trashes reaches a real trash. All three are put back
// as they were (unset if they were) when the folder goes.
//
// The settings file starts with a port map of every port a machine can be given (COM1 to COM128), each
// pointing where no device is: the program under test, in this process or started as another, reaches only
// the pseudo-terminals the test maps itself ([Ports] COMn), never a serial port of the computer.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace lumvo::test {

class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    QString home() const;                        // the program folder
    QString system() const;                      // the system folder
    QString root() const { return dir_.path(); } // the temporary folder holding both
    QString file(const QString& name) const;     // home() + "/" + name

    // Writes or reads a file below the program folder byte for byte.
    void write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

    // The environment for running the real program on this folder as a process with no display: what a shop
    // floor script or a service manager gives it.
    QProcessEnvironment headlessProgramEnvironment() const;
    // The same with no platform chosen either (no QT_QPA_PLATFORM): a program started from a shell over ssh or
    // from cron, which finds out by itself that there is no display.
    QProcessEnvironment noDisplayEnvironment() const;

    // Where the ports the test does not map point: a path where no device is.
    QString noDevice() const { return root() + QStringLiteral("/no-serial-device"); }
    // Takes the port map out of the settings file, for tests of the automatic numbering (each gives the
    // discovery its own pseudo-terminals).
    void unmapPorts() const;

private:
    // An environment variable set for the folder's lifetime, then put back.
    class ScopedVariable {
    public:
        ScopedVariable(const char* name, const QString& value);
        ~ScopedVariable();
        ScopedVariable(const ScopedVariable&) = delete;
        ScopedVariable& operator=(const ScopedVariable&) = delete;

    private:
        const char* name_;
        std::optional<QByteArray> old_;
    };

    QTemporaryDir dir_;
    ScopedVariable home_;
    ScopedVariable system_;
    ScopedVariable dataHome_;
};

// Reads a fixture file from tests/fixtures/<relative>.
QByteArray fixture(const QString& relative);
QString fixturePath(const QString& relative);

} // namespace lumvo::test
