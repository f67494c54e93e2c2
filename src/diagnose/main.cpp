// lumvo-diagnose: checks whether the main program can work on this workstation (serial ports, temporary
// files in the program folder, the settings file).
#include "diagnose/Form1.h"
#include "platform/ProgramFolders.h"
#include "platform/SaveFile.h"

#include <QApplication>

int main(int argc, char** argv) {
    lumvo::platform::ignoreFileSizeSignal();
    QApplication app(argc, argv);
    lumvo::diagnose::Form1 window(lumvo::platform::executableFolder());
    window.load();
    return app.exec();
}
