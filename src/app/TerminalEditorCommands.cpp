/*
 * Turns presses of the Editor page's buttons and the find and tab keys into calls on the window's
 * routes or moves of its tab strip. The constructor wires the buttons to clickToolBar2, which
 * picks the route by index and goes through showFind for the find box. Routes are looked up at
 * each press, so one set after construction still counts.
 */
#include "app/TerminalEditorCommands.h"

#include "app/frmTerminal.h"
#include "platform/Prompts.h"

#include <QTabWidget>

namespace lumvo {

namespace {

QString selectedText(const frmTerminal& window) {
    const platform::EditControl* editor = window.controls().txtTerm.value(window.currentWindow());
    return editor ? QString::fromLatin1(editor->SelText()) : QString();
}

int firstVisibleTab(const QTabWidget& tabs) {
    // Starts at 1 because tab 0 is the permanent window, which is the answer only when no other
    // tab is visible.
    for (int i = 1; i < tabs.count(); ++i) {
        if (tabs.isTabVisible(i))
            return i;
    }
    return 0;
}

} // namespace

TerminalEditorCommands::TerminalEditorCommands(frmTerminal& window) : window_(window) {
    for (int i = 0; i <= 5; ++i)
        window_.wireCommand(QStringLiteral("btnToolBar2(%1)").arg(i), [this, i] { clickToolBar2(i); });
}

void TerminalEditorCommands::showFind(int mode) {
    TerminalRoutes& r = window_.routes();
    if (r.showFindBox)
        r.showFindBox(selectedText(window_), mode);
}

void TerminalEditorCommands::clickToolBar2(int index) {
    TerminalRoutes& r = window_.routes();
    switch (index) {
    case 0:
        if (r.openFileInNewWindow)
            r.openFileInNewWindow(QString());
        break;
    case 1:
        if (r.openFileIntoWindow)
            r.openFileIntoWindow();
        break;
    case 2:
        if (r.saveWindowToFile)
            r.saveWindowToFile();
        break;
    case 3:
        if (!r.closeMyFile)
            break;
        r.closeMyFile();
        // currentWindow is read after the close route has run, and the plain title returns only
        // when windowClosed reports true for it.
        if (r.windowClosed && r.windowClosed(window_.currentWindow()))
            window_.setWindowTitle(platform::programTitle());
        break;
    case 4:
        showFind(0);
        break;
    case 5:
        if (r.printWindowSafely)
            r.printWindowSafely(false);
        break;
    default:
        break;
    }
}

void TerminalEditorCommands::nextEditorTab() {
    QTabWidget& tabs = *window_.controls().SSTab1;
    const int last = tabs.count() - 1;
    int next = -1;
    // Hidden tabs are skipped: with tabs 0 to 3, tab 2 hidden and window 1 current, the loop picks
    // 3; from 3 it does not run and the search wraps.
    for (int i = window_.currentWindow() + 1; i <= last && next < 0; ++i) {
        if (tabs.isTabVisible(i))
            next = i;
    }
    tabs.setCurrentIndex(next >= 0 ? next : firstVisibleTab(tabs));
}

} // namespace lumvo
