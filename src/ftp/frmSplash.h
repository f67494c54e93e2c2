#pragma once
// The connect window: shown only while the program connects to the machine's server. It names the server,
// then the state of the connection, and closes once the browse window takes over (or the direct transfer
// starts). White, fixed, centred, without close box or task-bar entry.

#include <QWidget>

class QLabel;

namespace lumvo::ftp {

class FtpProgram;

class frmSplash final : public QWidget {
public:
    explicit frmSplash(FtpProgram& program);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;

    // Shows the window and connects. False when the program must end (the reason has been shown and the
    // window is closed).
    bool connectToCnc();
    // The connection is up: the state, for the browse window or the one file of a direct transfer.
    void showConnected();

private:
    FtpProgram& program_;
};

// Pointer changes of the FTP program's windows: the hourglass while a step blocks, the normal pointer back
// before any message and at the end.
void hourglassPointer();
void normalPointer();

} // namespace lumvo::ftp
