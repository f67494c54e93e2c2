#pragma once
// The main window's menu of recently opened files and its Clear command. (The recently sent files belong
// with the resend commands, the received ones with the receive commands.)

namespace lumvo {

class EditorWindowsLink;
class frmTerminal;

void wireRecentMenus(frmTerminal& terminal, EditorWindowsLink& editors);

} // namespace lumvo
