#pragma once
// The keys the main window handles itself wherever the focus is in it: Esc stops a transfer or a tool, F4
// stops a running reception, Ctrl+F and Ctrl+H open the find box, Ctrl+Tab moves to the next editor tab and F1
// opens the window's help.

#include <QObject>

class QKeyEvent;

namespace lumvo {

class PropertiesPort;
class TerminalEditorCommands;
class frmTerminal;

class TerminalHotKeys final : public QObject {
    Q_OBJECT
public:
    // usbCheck: the port whose USB adapter keeps Esc from stopping a send (null: Esc always stops).
    TerminalHotKeys(frmTerminal& window, TerminalEditorCommands& editor, PropertiesPort* usbCheck);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool hotKey(QObject* watched, QKeyEvent* event);
    bool stopsReception(const QKeyEvent* event) const; // F4 while a reception runs
    void escapeKey();

    frmTerminal& window_;
    TerminalEditorCommands& editor_;
    PropertiesPort* usbCheck_;
};

} // namespace lumvo
