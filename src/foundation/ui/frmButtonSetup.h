#pragma once
// "Setup Button Text": the captions of the main window's two toolbars and of its menus. The first page shows
// a preview of each toolbar button with a box under it; the second holds one box per menu item, grouped on
// pages by top-level menu. Box n of Text3 belongs to the n-th menu item of the main window that takes a box:
// the visible items in control order, separators excepted, each recent-file list taking four hidden boxes
// at its first item. OK stores every caption and applies them at once; Reset removes the stored toolbar and
// menu captions and ends the program through the main window's normal close.

#include <QDialog>
#include <QList>

class QAction;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace lumvo {

class frmButtonSetup final : public QDialog {
    Q_OBJECT
public:
    static constexpr int buttonsPerBar = 7;
    static constexpr int recentListBoxes = 4;

    explicit frmButtonSetup(QWidget* parent = nullptr);

    QTabWidget* SSTab1 = nullptr;
    QToolButton* btnToolBar[buttonsPerBar] = {};
    QLineEdit* Text1[buttonsPerBar] = {};
    QToolButton* btnToolBar2[buttonsPerBar] = {};
    QLineEdit* Text2[buttonsPerBar] = {};
    QTabWidget* SSTab2 = nullptr;
    QList<QLineEdit*> Text3;
    QPushButton* Command1[2] = {};
    QPushButton* Command2 = nullptr;

    // The page of SSTab2 that holds box n, and whether box n is its page's title box.
    int pageOfBox(int n) const { return boxPage_.value(n, -1); }
    bool isTitleBox(int n) const { return titleBoxes_.contains(n); }

    void seedButtons();
    void seedMenus();
    void saveMenus();

    void Command1_Click(int index); // 0 OK, 1 Cancel
    void Command2_Click();          // Reset

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Slot {
        QAction* item = nullptr; // null for the hidden boxes of a recent-file list
        int box = 0;
    };
    void buildMenuPages();
    void menuBoxChanged(int n);

    QList<Slot> slots_;     // the menu walk, built once: which item each box belongs to
    QList<int> boxPage_;    // page of each box
    QList<int> titleBoxes_; // box of each page's top-level menu
};

} // namespace lumvo
