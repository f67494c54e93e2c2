// lumvo-diagnose: checks whether the main program can work on this workstation (serial ports, temporary
// files in the program folder, the settings file). With no display it prints its findings on standard output
// and ends with 0 when every check passed, 1 when one failed.
#include "diagnose/Form1.h"
#include "platform/Display.h"
#include "platform/ProgramFolders.h"
#include "platform/ui/WidgetPrompts.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    lumvo::platform::useOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    lumvo::diagnose::Form1 window(lumvo::platform::executableFolder());
    if (!lumvo::platform::hasScreen()) {
        window.check();
        std::fputs(window.findingsText().toUtf8().constData(), stdout);
        return window.allChecksPassed() ? 0 : 1;
    }
    window.load();
    return app.exec();
}
