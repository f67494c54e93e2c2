/*
 * Builds two windows with fixed object names, captions and control order, so that tests can change
 * the captions and compare them. The dialog creates its controls from top to bottom and keeps
 * plain pointers to them. The main window turns a flat list of rows into nested menus and
 * registers itself in the platform services, where the caption code finds its buttons and menu
 * items. That registration lasts exactly as long as the object, so the window has to outlive the
 * code that uses it. A request to close the program is only counted.
 */
#pragma once
// Windows for the caption tests: a small translated dialog, and a stand-in main window with two toolbars of
// seven buttons and a menu bar in control order.

#include "foundation/ui/MainWindowCaptions.h"
#include "platform/Services.h"

#include <QAction>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumvo::test {

// "frmSample": two labels of a control array, a frame with an option button, a text box, two tab controls
// whose Tags share "Configs", command buttons and the language button. extraButtons adds Command3(0..n-1).
class SampleDialog : public QDialog {
public:
    explicit SampleDialog(int extraButtons = 0) {
        setObjectName("frmSample");
        setWindowTitle("Sample");
        // Set before any control is made, because tabs() and button() add to layout(), which is
        // null until the dialog has one.
        auto* layout = new QVBoxLayout(this);
        for (int i = 0; i < 2; ++i) {
            lblCaption[i] = new QLabel(QString("Line %1").arg(i), this);
            lblCaption[i]->setObjectName(QString("lblCaption(%1)").arg(i));
            layout->addWidget(lblCaption[i]);
        }
        Frame1 = new QGroupBox("Frame", this);
        Frame1->setObjectName("Frame1");
        optMode = new QRadioButton("Mode", Frame1);
        optMode->setObjectName("optMode");
        auto* inFrame = new QVBoxLayout(Frame1);
        inFrame->addWidget(optMode);
        layout->addWidget(Frame1);
        txtName = new QLineEdit("typed", this);
        txtName->setObjectName("txtName");
        layout->addWidget(txtName);
        // The Tag carries its own caption list, which need not equal the tab texts: here the third
        // entry is "Punch Paper Tape" while the tab says "Punch", and a space follows the last
        // comma.
        SSTab2 = tabs("SSTab2", "Configs,Delays,Punch Paper Tape, Special", {"Configs", "Delays", "Punch", "Special"});
        SSTab3 = tabs("SSTab3", "Configs,Misc,CNC Save-All", {"Configs", "Misc", "CNC Save-All"});
        cmdHidden = button("cmdHidden", "Hidden");
        // Hidden explicitly, so it stays hidden when the dialog is shown; other children appear
        // with their parent.
        cmdHidden->hide();
        cmdGo = button("cmdGo", "Go");
        cmdEmpty = button("cmdEmpty", "Empty");
        cmdBrowse = button("cmdBrowse", "...");
        for (int i = 0; i < extraButtons; ++i)
            Command3 << button(QString("Command3(%1)").arg(i), QString("Extra %1").arg(i));
        cmdLanguageSelect = button("cmdLanguageSelect", "");
    }

    // The dialog owns all these controls through Qt's parent chain, so the pointers are valid only
    // while it lives.
    QLabel* lblCaption[2] = {};
    QGroupBox* Frame1 = nullptr;
    QRadioButton* optMode = nullptr;
    QLineEdit* txtName = nullptr;
    QTabWidget* SSTab2 = nullptr;
    QTabWidget* SSTab3 = nullptr;
    QPushButton* cmdHidden = nullptr;
    QPushButton* cmdGo = nullptr;
    QPushButton* cmdEmpty = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QList<QPushButton*> Command3;
    QPushButton* cmdLanguageSelect = nullptr;

private:
    QTabWidget* tabs(const QString& name, const QString& tag, const QStringList& captions) {
        auto* t = new QTabWidget(this);
        t->setObjectName(name);
        t->setProperty("Tag", tag);
        for (const QString& caption : captions)
            t->addTab(new QWidget, caption);
        this->layout()->addWidget(t);
        return t;
    }
    QPushButton* button(const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        this->layout()->addWidget(b);
        return b;
    }
};

// The main window as the caption layer sees it. Installs itself. The menu bar is given as rows of
// (parent, name, caption); parent "" is the bar, a caption "-" a separator, a name ending in ">" a submenu
// header (the ">" is dropped), a leading "~" on the name a hidden item.
class StandInMainWindow final : public QWidget, public MainWindowCaptions {
public:
    // The strings are read only during construction. A parent is given by its bare name, without
    // the "~" or ">" its own row may carry.
    struct Row {
        const char* parent;
        const char* name;
        const char* caption;
    };

    explicit StandInMainWindow(const QList<Row>& rows) {
        setObjectName("frmTerminal");
        const char* first[] = {"Send", "Window", "Receive", "Select CNC", "CNC Settings", "Open Debug", "Quit"};
        // A single "&" in a button text marks the shortcut letter, so it is doubled here to show
        // as "B&W".
        const char* second[] = {"New", "Open", "Save", "Close", "Find", "Print In B&&W", "Quit"};
        for (int i = 0; i < 7; ++i) {
            bar1 << toolButton(QString("btnToolBar(%1)").arg(i), first[i]);
            bar2 << toolButton(QString("btnToolBar2(%1)").arg(i), second[i]);
        }
        menuBar_ = new QMenuBar(this);
        // Maps bare names to the submenus made so far. A header row must therefore come before the
        // rows that name it as parent; a name not found counts as the bar.
        QHash<QString, QMenu*> menus;
        for (const Row& row : rows) {
            QString name = QString::fromUtf8(row.name);
            // Both marks are read before they are stripped: "~mnuX>" becomes a hidden submenu
            // named "mnuX".
            const bool hidden = name.startsWith('~');
            const bool submenu = name.endsWith('>');
            name.remove('~').remove('>');
            const QString caption = QString::fromUtf8(row.caption);
            QMenu* parent = menus.value(QString::fromUtf8(row.parent));
            QAction* item = nullptr;
            if (submenu) {
                QMenu* menu = parent ? parent->addMenu(caption) : menuBar_->addMenu(caption);
                menus.insert(name, menu);
                // A submenu is represented by the action that opens it, so its name and visibility
                // are set below in the same way as for a plain item.
                item = menu->menuAction();
            } else if (caption == "-") {
                // A separator row has to name a submenu already listed, since parent is used here
                // without the fallback to the bar.
                item = parent->addSeparator();
            } else {
                item = parent ? parent->addAction(caption) : menuBar_->addAction(caption);
            }
            item->setObjectName(name);
            item->setVisible(!hidden);
            items << MenuBarItem{item, parent == nullptr};
        }
        // Registered last, when the buttons and items are complete, as other code can reach the
        // window from here on.
        platform::services().mainWindowCaptions = this;
    }
    // Clears the pointer whoever set it last, so two of these windows should not be alive at the
    // same time.
    ~StandInMainWindow() override { platform::services().mainWindowCaptions = nullptr; }

    QList<QAbstractButton*> toolBarButtons(int bar) const override { return bar == 1 ? bar1 : bar2; }
    QList<MenuBarItem> menuBarItems() const override { return items; }
    void closeProgram() override { ++closeRequests; }

    // Takes the bare name and gives the first match, or null when there is none.
    QAction* item(const QString& name) const {
        for (const MenuBarItem& entry : items)
            if (entry.item->objectName() == name)
                return entry.item;
        return nullptr;
    }

    QList<QAbstractButton*> bar1;
    QList<QAbstractButton*> bar2;
    QList<MenuBarItem> items;
    int closeRequests = 0;

private:
    QToolButton* toolButton(const QString& name, const char* caption) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(QString::fromUtf8(caption));
        // The fixed size keeps the button the same whatever the length of its caption.
        b->setFixedSize(64, 48);
        return b;
    }
    QMenuBar* menuBar_ = nullptr;
};

} // namespace lumvo::test
