// The main program. The main window and the transfers are not built yet; until they are, this executable
// only says so, so that the build and the program folder can be checked.
#include "platform/ProgramFolders.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString folder = lumvo::platform::programFolder();
    std::printf("lumvo: built. Program folder: %s\n", qPrintable(folder));
    std::printf("lumvo: nothing is runnable yet: the main window and the send engine are still being built.\n");
    return 0;
}
