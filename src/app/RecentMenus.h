#pragma once
// The main window's menus of recently opened and received files, and the Clear command of the opened ones.
// (The recently sent files belong with the resend commands.)

namespace lumvo {

class EditorWindowsLink;
class frmTerminal;

void wireRecentMenus(frmTerminal& terminal, EditorWindowsLink& editors);

} // namespace lumvo
