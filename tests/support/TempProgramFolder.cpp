/*
 * Gives a test its own home, system and data folders and points the environment at them, with
 * every numbered port mapped to noDevice() until the test says otherwise. Program state is reset
 * on the way in and out, and the environment builders hand the same folders to child processes.
 * The fixture functions read test data from the source side and do not touch the temporary folder.
 */
#include "support/TempProgramFolder.h"

#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/IniFile.h"
#include "platform/PortMap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace lumvo::test {

TempProgramFolder::ScopedVariable::ScopedVariable(const char* name, const QString& value) : name_(name) {
    if (qEnvironmentVariableIsSet(name))
        old_ = qgetenv(name);
    qputenv(name, QFile::encodeName(value));
}

// A variable that was not set before is removed again, not left behind as an empty one.
TempProgramFolder::ScopedVariable::~ScopedVariable() {
    if (old_)
        qputenv(name_, *old_);
    else
        qunsetenv(name_);
}

// The variables are set in the initialiser list, ahead of the reset and the ini paths below.
// home() and system() read dir_, so dir_ must be declared before these members.
TempProgramFolder::TempProgramFolder()
    : home_("LUMVO_HOME", home()), system_("LUMVO_SYSTEM_DIR", system()), dataHome_("XDG_DATA_HOME", root() + "/xdg") {
    QDir().mkpath(home());
    QDir().mkpath(system());
    QDir().mkpath(root() + "/xdg");
    resetProgramState();
    programState().settingsFile = TheIni();
    programState().languageFile = TheLanguageIni();
    std::vector<platform::IniWrite> ports;
    for (int n = 1; n <= platform::PortMap::highestPortNumber; ++n)
        ports.push_back({QStringLiteral("Ports"), QStringLiteral("COM%1").arg(n), noDevice()});
    EXPECT_TRUE(platform::IniFile::writeMany(TheIni(), ports));
}

void TempProgramFolder::unmapPorts() const {
    EXPECT_TRUE(platform::IniFile::removeSection(TheIni(), QStringLiteral("Ports")));
}

TempProgramFolder::~TempProgramFolder() {
    resetProgramState();
    // Read-only folders made by a test must not stop the clean-up.
    const QString base = dir_.path();
    // The base comes first, since its subfolders can't be listed or changed without access to it.
    // Only direct subfolders are unlocked.
    QFile::setPermissions(base, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const QString& sub : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QFile::setPermissions(base + '/' + sub,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString TempProgramFolder::home() const {
    return dir_.path() + QStringLiteral("/home");
}

QString TempProgramFolder::system() const {
    return dir_.path() + QStringLiteral("/system");
}

QString TempProgramFolder::file(const QString& name) const {
    return home() + '/' + name;
}

void TempProgramFolder::write(const QString& name, const QByteArray& bytes) const {
    const QString path = file(name);
    // The name may hold folders: "a/b.txt" makes home/a first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed assertion leaves this function only; the calling test runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    f.write(bytes);
}

QByteArray TempProgramFolder::read(const QString& name) const {
    QFile f(file(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString fixturePath(const QString& relative) {
    return QStringLiteral(LUMVO_FIXTURES_DIR "/") + relative;
}

QByteArray fixture(const QString& relative) {
    QFile f(fixturePath(relative));
    if (!f.open(QIODevice::ReadOnly)) {
        // Marks the test failed but still returns, as ASSERT macros can't be used in a function
        // with a result.
        ADD_FAILURE() << "missing fixture " << qPrintable(relative);
        return {};
    }
    return f.readAll();
}

QProcessEnvironment TempProgramFolder::headlessProgramEnvironment() const {
    QProcessEnvironment env = noDisplayEnvironment();
    // Must follow the call above, which removes this variable.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

QProcessEnvironment TempProgramFolder::noDisplayEnvironment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert("LUMVO_HOME", home());
    env.insert("LUMVO_SYSTEM_DIR", system());
    env.insert("XDG_DATA_HOME", root() + "/xdg");
    return env;
}

} // namespace lumvo::test
