// The main program. Its start-up (the command line and the main window's load) is not built yet; until it
// is, this executable only says so, so that the build and the program folder can be checked.
#include "platform/ProgramFolders.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString folder = lumvo::platform::programFolder();
    std::printf("lumvo: built. Program folder: %s\n", qPrintable(folder));
    std::printf(
        "lumvo: nothing is runnable yet: the program's start-up (command line, main window load) is not built.\n");
    return 0;
}
