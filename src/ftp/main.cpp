// lumvo-ftp: moves files between this computer and a machine's FTP server, started by lumvo. A direct transfer
// also runs where there is no display (a shop database on a server): its windows load on the offscreen platform,
// and its messages go to standard error.
#include "ftp/FtpMain.h"
#include "ftp/FtpWindows.h"
#include "platform/Display.h"
#include "platform/Services.h"
#include "platform/ui/WidgetPrompts.h"

#include <QApplication>

int main(int argc, char** argv) {
    lumvo::platform::useOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    using namespace lumvo::platform;
    services().programTitle = QStringLiteral("ftp");
    // Without a screen nobody can answer a box: the messages go to standard error instead.
    const ScreenOrHeadlessPrompts prompts;
    lumvo::ftp::FtpProgramParts parts;
    parts.windows = lumvo::ftp::runFtpWindows;
    parts.screen = hasScreen();
    return lumvo::ftp::runFtpProgram(QApplication::arguments().mid(1), parts);
}
