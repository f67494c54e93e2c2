#pragma once
// The main window's controls by the names the program gives them ("btnToolBar(3)" is btnToolBar[3],
// "mnuFileHeader" is menuItems["mnuFileHeader"]). The window builds and owns them; the command groups, the
// program's other windows and the tests reach them here. An index past the end means no such control: use
// value(index), which gives null.

#include <QHash>
#include <QString>
#include <QVector>

class QAction;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace lumvo {

namespace platform {
class EditControl;
}
class LineLamps;
class ProgressBox;

struct TerminalControls {
    QWidget* client = nullptr; // the client area the regions are laid out in
    QWidget* ssSpacerTop = nullptr;
    QWidget* picMenuBar = nullptr;
    QTabWidget* SSTab2 = nullptr;
    QVector<QToolButton*> btnToolBar;
    QVector<QToolButton*> btnToolBar2;
    QTabWidget* SSTab1 = nullptr;
    // The editor windows' controls: txtTerm[0] the permanent one, from 1 up those the window table opens (null
    // once closed).
    QVector<platform::EditControl*> txtTerm;
    platform::EditControl* txtSendWindow = nullptr;
    QPlainTextEdit* textboxTerm = nullptr;
    QVector<QPushButton*> cmdFlow; // the debug terminal's flow buttons cmdFlow(0) to cmdFlow(2)
    QWidget* picStatus = nullptr;
    QVector<QLabel*> lblStat;
    QComboBox* cmbCNCVisible = nullptr;
    LineLamps* lamps = nullptr;
    QWidget* xPercent = nullptr;
    QLabel* lblToolsRunning = nullptr;
    ProgressBox* picture1 = nullptr;
    QPushButton* Command1 = nullptr;
    QWidget* picXmodemSendContainer = nullptr;
    QWidget* picXmodemReceiveContainer = nullptr;
    QWidget* picIntellisense = nullptr;
    QWidget* frmHiddenControls = nullptr;
    QComboBox* cmbCNC = nullptr;        // the full machine list, hidden
    QHash<QString, QAction*> menuItems; // every menu item by its name
};

} // namespace lumvo
