#pragma once
// The main window's menus of recent files: the opened files' menu with its Clear command, and the refresh of
// all three from the machine's lists. (The commands of the recently sent files belong with the resend commands,
// the received ones with the receive commands.)

class QString;

namespace lumvo {

class EditorWindowsLink;
class frmTerminal;

void wireRecentMenus(frmTerminal& terminal, EditorWindowsLink& editors);

// Shows the recently sent, received or opened files' items ("send", "receive", "open") as the current machine's
// lists stand.
void refreshRecentMenu(frmTerminal& terminal, const QString& which);

// The file a recent-file item stands for (its entry as last refreshed: the caption doubles "&"); empty for an
// unknown or empty item.
QString recentMenuFile(const frmTerminal& terminal, const QString& item);

} // namespace lumvo
