// lumvo-ftp: moves files between this computer and a machine's FTP server, started by lumvo.
#include "ftp/FtpMain.h"
#include "ftp/FtpWindows.h"
#include "platform/SaveFile.h"
#include "platform/Services.h"
#include "platform/ui/WidgetPrompts.h"

#include <QApplication>

int main(int argc, char** argv) {
    lumvo::platform::ignoreFileSizeSignal();
    QApplication app(argc, argv);
    using namespace lumvo::platform;
    services().programTitle = QStringLiteral("ftp");
    // Without a screen nobody can answer a box: the messages go to standard error instead.
    const ScreenOrHeadlessPrompts prompts;
    lumvo::ftp::FtpProgramParts parts;
    parts.windows = lumvo::ftp::runFtpWindows;
    return lumvo::ftp::runFtpProgram(QApplication::arguments().mid(1), parts);
}
