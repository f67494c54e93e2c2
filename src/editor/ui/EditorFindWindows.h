#pragma once
// The main window's side of the find window: showFindBox opens it (one at a time) with the first line of the
// selection, the find windows of this program are closed by title, and a modal dialog about to open hides it.

#include <QPointer>
#include <QString>

class QWidget;

namespace lumvo {

class EditorWindows;
class frmFind;

class EditorFindWindows {
public:
    EditorFindWindows(EditorWindows& editors, QWidget* main) : editors_(editors), main_(main) {}
    ~EditorFindWindows();

    // mode 0 find, 1 find and replace. The search text is the selection up to its first CR or LF.
    void showFindBox(const QString& selectedText, int mode);
    // Closes this program's own top-level windows titled "Find" (which 1 or -1) and "Replace" (0 or -1).
    static void destroyFindReplaceWindows(int which);
    void hideFindWindow();
    frmFind* window() const; // null while none is open

private:
    EditorWindows& editors_;
    QWidget* main_;
    QPointer<frmFind> window_;
};

} // namespace lumvo
