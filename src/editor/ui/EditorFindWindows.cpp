/*
 * Opens, fills and hides the program's find window. Each showFindBox first closes visible windows
 * by title, then reuses or builds the frmFind that window_ tracks, fills it and brings it to the
 * front.
 */
#include "editor/ui/EditorFindWindows.h"

#include "editor/ui/frmFind.h"
#include "platform/EventYield.h"

#include <QApplication>
#include <QRegularExpression>
#include <QWidget>

namespace lumvo {

EditorFindWindows::~EditorFindWindows() {
    // The QPointer turns null when the window is deleted elsewhere first, so this never deletes it
    // twice; deleting null does nothing.
    delete window_.data();
}

frmFind* EditorFindWindows::window() const {
    return window_.data();
}

void EditorFindWindows::destroyFindReplaceWindows(int which) {
    QStringList titles;
    if (which == 1 || which == -1)
        titles << QStringLiteral("Find");
    if (which == 0 || which == -1)
        titles << QStringLiteral("Replace");
    for (const QString& title : titles) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->windowTitle() == title) {
                window->close();
                platform::yieldEventsNow();
            }
        }
    }
}

void EditorFindWindows::showFindBox(const QString& selectedText, int mode) {
    destroyFindReplaceWindows(-1);
    // Only the first line of a selection is searched for; lines end in CR, LF or both.
    QString text = selectedText;
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    // A selection of "G01\r\nG02" becomes "G01"; one without a line end stays whole.
    if (end >= 0)
        text.truncate(end);
    for (int i = 0; i < 5; ++i)
        platform::yieldEventsNow();
    if (!window_)
        window_ = new frmFind(editors_, main_);
    // A Replace All still running keeps its window as it is.
    if (window_->replaceAllRunning()) {
        // prepare() is skipped, so the new selection and mode do not reach the running replace.
        window_->show();
        return;
    }
    window_->prepare(text, mode);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void EditorFindWindows::hideFindWindow() {
    if (window_ && window_->isVisible())
        window_->hide();
}

} // namespace lumvo
