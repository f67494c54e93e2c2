// The main of every test executable: a QApplication, offscreen unless a display was chosen. Test discovery
// runs the executables at build time, outside CTest's environment, so the default is set here.
#include "platform/PortMap.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// No test finds the computer's own serial ports: each test starts and ends with a port discovery that finds
// none, whatever the test before it put back, so a port without an entry in the map resolves to nothing.
class NoSerialDevices final : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { hide(); }
    void OnTestEnd(const ::testing::TestInfo&) override { hide(); }
    static void hide() {
        lumvo::platform::PortMap::setDiscovery([] { return QStringList(); });
    }
};

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // Tests must never touch the operator's own folders: both point into a folder removed at the end.
    std::unique_ptr<QTemporaryDir> scratch;
    if (!std::getenv("LUMVO_HOME")) {
        scratch = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lumvo-test-XXXXXX"));
        qputenv("LUMVO_HOME", (scratch->path() + QStringLiteral("/home")).toLocal8Bit());
        qputenv("LUMVO_SYSTEM_DIR", (scratch->path() + QStringLiteral("/system")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (scratch->path() + QStringLiteral("/xdg")).toLocal8Bit()); // the trash
        // Qt's own settings (the file dialog keeps its column widths there).
        qputenv("XDG_CONFIG_HOME", (scratch->path() + QStringLiteral("/config")).toLocal8Bit());
        // Presence sockets of programs that tests start or stand in for: never those of the operator's session,
        // nor of tests running at the same time.
        const QString runtime = scratch->path() + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
    ::testing::InitGoogleTest(&argc, argv);
    NoSerialDevices::hide();
    ::testing::UnitTest::GetInstance()->listeners().Append(new NoSerialDevices);
    return RUN_ALL_TESTS();
}
