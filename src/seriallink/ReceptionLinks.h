#pragma once
// What a reception asks of the windows around it. The main window implements ReceptionWindow; the NC tools
// implement ReceivedProgramTools. Tests pass recording fakes; a link left unset means "no such window", and
// the reception runs without it.

#include <QByteArray>
#include <QString>

namespace lumvo {

class ReceptionWindow {
public:
    virtual ~ReceptionWindow() = default;

    // The settings file can be written; warns the operator itself when it cannot.
    virtual bool chkCanWIni() = 0;
    // The Receive button (btnToolBar(2)): "Stop !" while a reception runs.
    virtual void setReceiveButton(const QString& caption, const QString& toolTip) = 0;
    // Receiving: the editor tabs hidden, the debug text box emptied, locked, shown and focused, the machine
    // selector and the first toolbar page disabled. Not receiving: all of it back, the text box hidden and
    // emptied.
    virtual void showReceiveLayout(bool receiving) = 0;
    // Receiving: every toolbar button off but Receive (Stop). Not receiving: all on, the Window commands
    // only when the current editor window holds text.
    virtual void setToolBarForReceiving(bool receiving) = 0;
    // The debug text box: received data shown in the current display mode, and its text as shown.
    virtual void formatDebugText(const QByteArray& data, bool binaryTransfer) = 0;
    virtual QString terminalText() const = 0;
    // The polling timer (timReceiveFile) at its interval and the one-second end timer (Timer1).
    virtual void setReceiveTimers(bool polling, int pollingMs, bool endTimer) = 0;
};

// The work on a received file that the NC tools do.
class ReceivedProgramTools {
public:
    virtual ~ReceivedProgramTools() = default;
    // Receive All: one file per program in the machine's receive folder; false when the programs could not
    // be filed that way (the reception is then kept whole).
    virtual bool splitFileUp(const QString& file) = 0;
    // The program-number letter, as the machine's SwapO asks (nothing when it is 0).
    virtual void swapFanucProgs(const QString& file) = 0;
};

// What keeping the old target in the audit trail came to.
enum class AuditCopy { NotWanted, Made, Failed };

} // namespace lumvo
