#pragma once
// The IntelliCode completion panel of the main window: the trigger key released in an editor window right
// after a character opens that character's group of the current list file beside the caret, its first entry
// current; Enter or a double-click puts the current entry's code in place of the typed "?" and the line in
// capitals; Esc, leaving the list or any other key released in an editor closes it without a choice.
//
// The trigger key is Settings intelliTrap (a virtual-key code, default 191, the "/?" key), read at every key
// release so that a change in the dialog counts at once; a value that is no number matches no key. The list
// file is the program folder's programState().intelliCodeFileName.

#include <QObject>
#include <QPoint>
#include <QSize>

class QListWidget;
class QWidget;

namespace lumvo {

class EditorWindows;

class EditorIntelliCode final : public QObject {
    Q_OBJECT
public:
    // panel: picIntellisense, holding picIListCont and the list lstIntellisense; its parent is the main
    // window's area it is placed in.
    EditorIntelliCode(EditorWindows& editors, QWidget* panel);

    // The trigger check for a key released in an editor window.
    void checkTrigger(int keyCode);
    void loadIntelliCodeList(const QString& path, const QString& trigger);
    void showIntelliCodeList(bool show, QPoint at = {});
    void choose(); // Enter or a double-click on the list
    void close();  // hides the panel and gives the editor the focus

    QWidget* panel() const { return panel_; }
    QListWidget* list() const { return list_; }

    // Where the panel goes for a caret at `caret` (top left of the caret, in the area's pixels) with lines
    // `lineHeight` high: right of and below the caret, or left of or above it where the area ends there; never
    // outside the area.
    static QPoint placePanel(QPoint caret, int lineHeight, QSize panel, QSize area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EditorWindows& editors_;
    QWidget* panel_;
    QListWidget* list_;
};

} // namespace lumvo
