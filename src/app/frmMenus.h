#pragma once
// The pop-up menus of the editor windows and of the debug terminal. They live as the drop-down menus of one
// host that is never shown: 0 for the editor windows, 1 for the debug terminal, 2 for the debug terminal
// while a reception runs. Whoever opens one prepares it (captions, enabled states) and shows it at the mouse
// with showPopup; a chosen item runs its action.
//
// The terminal's items work here on the terminal's box and the main window's port. The editor items run the
// actions the editor windows attach (setAction); an item without one stays disabled.

#include <QHash>
#include <QSet>
#include <QWidget>
#include <functional>

class QAction;
class QMenu;

namespace lumvo::platform {
class SerialPort;
}

namespace lumvo {

class frmTerminal;

class frmMenus : public QWidget {
    Q_OBJECT
public:
    frmMenus(frmTerminal& mainWindow, platform::SerialPort& SaxComm1, QWidget* parent = nullptr);

    // Drop-down n (0 editor, 1 terminal, 2 terminal while receiving) as a pop-up at a global position.
    void showPopup(int index, const QPoint& at);
    QMenu* popupMenu(int index) const { return menus_.value(index); }
    // An item by its name ("mnuCut", "mnuFind(1)", "mnuSubTools(3)", "mnuCharSend(2)").
    QAction* item(const QString& name) const { return items_.value(name); }

    // The editor menu's captions from the main window's menus as they read now (languages and caption
    // settings); items without a main-window counterpart keep their own.
    void seedMenus();
    // What the editor menu's opener sets each time: "Send To" and the machine, and the items that need text
    // in the current editor window; then the captions.
    void prepareEditorMenu(bool windowHasText, const QString& machineName);
    // What the terminal's opener sets: "Get End Of Block" only in the display mode that shows data as is.
    void prepareTerminalMenu(int debugDisplayMode);
    // Cancel: the design captions back, as when the host was made anew.
    void resetCaptions();

    // The action of an item that routes elsewhere; the item is enabled from then on.
    void setAction(const QString& name, std::function<void()> action);
    void setItemEnabled(const QString& name, bool enabled);

    // The terminal's commands.
    void transmitHighlightedText();
    void sendCharacter(int index);

private:
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption);

    frmTerminal& mainWindow_;
    platform::SerialPort& SaxComm1;
    QHash<int, QMenu*> menus_;
    QHash<QString, QAction*> items_;
    QHash<QString, QString> designCaptions_;
    QHash<QString, std::function<void()>> actions_;
    QSet<QString> wired_;
};

} // namespace lumvo
