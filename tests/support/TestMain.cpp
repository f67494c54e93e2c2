// The main of every test executable: a QApplication, offscreen unless a display was chosen. Test discovery
// runs the executables at build time, outside CTest's environment, so the default is set here.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Tests must never touch the operator's own program folder.
    if (!std::getenv("LUMVO_HOME")) {
        static char dir[] = "/tmp/lumvo-test-home-XXXXXX";
        if (mkdtemp(dir))
            setenv("LUMVO_HOME", dir, 1);
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
