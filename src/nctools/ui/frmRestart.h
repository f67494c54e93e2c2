#pragma once
// "Tool Restart": the block a program restarts at after a tool break, and the machine's safe-start code that
// goes out ahead of it. Send To CNC writes the restart file (the safe-start code, a line end when there is
// one, then the program from the chosen line) and leaves the safe-start code in the hidden send control;
// Cancel Send changes nothing. The safe-start code is kept per machine in "<machine section>-ToolBreak.brk"
// in the program folder; an empty code is never stored.

#include "foundation/RestartChooserLink.h"

#include <QDialog>

#include <functional>

class QGroupBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lumvo::platform {
class EditControl;
}

namespace lumvo {

class frmRestart final : public QDialog, public RestartChooserLink {
    Q_OBJECT
public:
    // txtSendWindow: the main window's hidden send control, which gets the safe-start code; machineAlias: the
    // current machine's name as the machine list shows it.
    frmRestart(platform::EditControl& txtSendWindow, std::function<QString()> machineAlias, QWidget* parent = nullptr);

    RestartChoice chooseRestart(const QString& programPath, bool findLastBlock) override;

    QGroupBox* Frame1[4] = {};
    platform::EditControl* txtTerm = nullptr;
    QPushButton* cmdLoadFile = nullptr;
    platform::EditControl* txtSafeStart = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command2 = nullptr;
    QLineEdit* txtFind = nullptr;
    QPushButton* Command1 = nullptr;
    QRadioButton* optDir[3] = {};
    QLabel* Label1[3] = {};
    QPushButton* btnToolBar[2] = {};
    QPushButton* cmdLanguageSelect = nullptr;

    // The safe-start file of the current machine loaded into txtSafeStart (emptied when there is none).
    void loadRestartTextInfo();
    // The caret line marked, and the caption "Tool Restart - Block n of m".
    void setMyBookMark();

    void btnToolBar_Click(int index);
    void Command1_Click(); // Find Last Block
    void Command2_Click(); // Find Text
    void Command3_Click(); // Save Safe Start Code
    void cmdLoadFile_Click();

    // The files of the current machine.
    static QString safeStartFile();
    static QString restartSendFile();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override; // only the two bottom buttons end the dialog

private:
    bool loadProgram(const QString& path);
    platform::EditControl& txtSendWindow_;
    std::function<QString()> machineAlias_;
    RestartChoice choice_;
};

} // namespace lumvo
