/*
 * Connects through the connect window, then either lets a hidden browse window run one transfer or
 * shows it and waits in an event loop until it unloads.
 */
#include "ftp/FtpWindows.h"

#include "ftp/FtpProgram.h"
#include "ftp/frmSplash.h"
#include "ftp/frmmain.h"

#include <QEventLoop>

namespace lumvo::ftp {

int runFtpWindows(FtpProgram& program) {
    frmSplash splash(program);
    if (!splash.connectToCnc())
        return 1;
    splash.showConnected();
    frmmain browse(program);
    if (!program.values.browseMode()) {
        normalPointer();
        splash.close();
        const RunOutcome outcome = browse.Form_Load(); // hidden: runs the transfer, then unloads
        return outcome == RunOutcome::Complete ? 0 : 1;
    }
    program.browse = &browse;
    browse.Form_Load();
    browse.showConnected();
    normalPointer();
    splash.close();
    QEventLoop loop;
    QObject::connect(&browse, &frmmain::Unloaded, &loop, &QEventLoop::quit);
    browse.show();
    // A quit() before exec() has no effect, so a window already unloaded must not enter the loop.
    if (!browse.isUnloaded())
        loop.exec();
    program.browse = nullptr;
    return 0;
}

} // namespace lumvo::ftp
