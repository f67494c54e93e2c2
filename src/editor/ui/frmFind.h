#pragma once
// The find and replace window of the editor windows: modeless, on top of the main window while the operator
// edits. Its two faces are "find..." (Find Next, Replace, Quit) and "find and replace..." (the replacement box,
// Replace All and Skip as well); the faces differ only in what is shown, so switching twice moves nothing.
//
// The search is the editing control's own (EditSearch.h) on the window that is current when a button is
// clicked. Replace All is one bounded pass over the window it started on: every match its direction reaches
// (whole file: selection to the end, then the start up to the selection) is replaced once, inserted text is
// never searched again, the whole pass is one Undo step and the count reported is the replacements made.
// Stop (or Esc) ends it between two replacements and keeps what was done; a tab switch meanwhile does not
// move it, and a window closed meanwhile ends it.
//
// The window's place is kept in Settings FindX and FindY (twips) and brought back inside the main window's
// screen.

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace lumvo {

class EditorWindows;

class frmFind final : public QDialog {
    Q_OBJECT
public:
    // main: the main window, whose screen the window is placed on.
    frmFind(EditorWindows& editors, QWidget* main);
    ~frmFind() override;

    QLabel* Label1[7] = {};
    QLineEdit* txtFind = nullptr;
    QLineEdit* txtReplace = nullptr;
    QWidget* Frame1 = nullptr;
    QCheckBox* Check1[2] = {};
    QRadioButton* optDirection[3] = {};
    QPushButton* Command1[5] = {};
    QPushButton* cmdLanguageSelect = nullptr;

    // The face: 0 find, 1 find and replace. The search text is shown selected.
    void prepare(const QString& searchText, int mode);
    bool replaceFace() const;
    void Command1_Click(int index);
    bool replaceAllRunning() const { return running_; }

    // The saved place (twips) brought inside the screen (pixels) for a window of this size, in pixels.
    static QPoint placeOnScreen(int leftTwips, int topTwips, QSize window, const QRect& screen);

    // Closes the window: its place is saved and it is deleted.
    void unload();
    void reject() override; // Esc: Quit, or Stop while Replace All runs

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override; // F1: its help topic

private:
    void setFace(int mode);
    void setOptions();
    bool findNext();
    void replaceAll();
    void hideFindForm(const QString& message);

    EditorWindows& editors_;
    QWidget* main_;
    bool running_ = false;
    bool stopRequested_ = false;
    bool placed_ = false;
};

} // namespace lumvo
