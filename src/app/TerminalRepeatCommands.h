#pragma once
// Repeat sends, the recent resend, the restart after a tool break, and the windows that send a typed string
// or a scanned file name.

#include <QString>

namespace lumvo::platform {
class SerialPort;
}

namespace lumvo {

class EditorWindowsLink;
class RestartChooserLink;
class SendRunLink;
class frmTerminal;

class TerminalRepeatCommands final {
public:
    // Attaches the commands to their menu items. The sends go through run; editors is the editor window table
    // (null: the permanent window txtTerm(0) is the current one); chooser the restart dialog (null: the
    // restart does nothing); port the port the custom string goes out on (null: that window does not open).
    TerminalRepeatCommands(frmTerminal& window, SendRunLink& run, EditorWindowsLink* editors,
                           RestartChooserLink* chooser, platform::SerialPort* port);

    void sendRepeat(int NumberCount, const QString& theFile);
    void safeRestart();
    void mnuRecentSentFile_Click(int index);
    void showSendCustom();

private:
    void showRepeatCount();
    void showScanCode();

    frmTerminal& window_;
    SendRunLink& run_;
    EditorWindowsLink* editors_;
    RestartChooserLink* chooser_;
    platform::SerialPort* port_;
};

} // namespace lumvo
