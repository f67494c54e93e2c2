#pragma once
// The compare window: the original program in the left grid, the modified one in the right, each row
// coloured as unchanged, different or inserted; buttons to compare, step from difference to difference,
// replace the original by the modified file and print; the compare options on the second tab.
//
// The opener sets programState().dialogResult: empty opens the window idle; "~" compares at once the files
// named by [Settings] FileCompare1 and FileCompare2. The compare engine fills the result the grids show and
// drives the window through CompareWindowLink.

#include "compare/CompareWindowLink.h"
#include "compare/FileCompareEngine.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTableView;

namespace lumvo::platform {
class EditControl;
}

namespace lumvo::compare {

class CompareGridModel;

class frmFileCompare final : public QDialog, public CompareWindowLink {
    Q_OBJECT
public:
    explicit frmFileCompare(QWidget* parent = nullptr);
    ~frmFileCompare() override;

    // Shows the window modally as its openers do, comparing at once when dialogResult is "~".
    static void open(QWidget* parent, platform::EditControl* printControl = nullptr);
    // The editor's pop-up compare and the synchroniser: the two files are stored as the pair to compare and
    // the window opens comparing them.
    static void openComparing(QWidget* parent, const QString& original, const QString& modified,
                              platform::EditControl* printControl = nullptr);

    QPushButton* cmdCompare = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QPushButton* cmdMove[4] = {};
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdQuit = nullptr;
    QTabWidget* SSTab1 = nullptr;
    QTableView* flxFile[2] = {};
    QLabel* Label1[8] = {};
    QComboBox* cmbLines = nullptr;
    QPushButton* cmdPick[3] = {};
    QRadioButton* optPrint[2] = {};
    QCheckBox* chkStripN = nullptr;
    QCheckBox* chkIgnoreWhite = nullptr;
    QPlainTextEdit* txtResult = nullptr;
    QWidget* picStatus = nullptr;
    QLabel* lblStat0 = nullptr;
    QWidget* picKey = nullptr;
    QLabel* LEDBreakout[3] = {};
    QPushButton* cmdLanguageSelect = nullptr;
    QProgressBar* Picture2 = nullptr;

    FileCompareEngine& engine() { return engine_; }
    const QString& quitCaption() const { return quitCaption_; }

    // The "~" step of the load: compares the two stored files, or says that one is missing.
    void comparePending();

    void cmdCompare_Click();
    void cmdUpdate_Click();
    void cmdPrint_Click();
    // The main window's hidden editing control that prints the print file (unset: nothing is printed).
    void setPrintControl(platform::EditControl* control) { printControl_ = control; }
    void cmdMove_Click(int index); // First, Prev, Next, Last
    void cmdQuit_Click();
    void cmdPick_Click(int index);
    void Label1_Click(int index);
    void click_lstDiff(int position);
    void statusbar(const QString& text);
    // The double-click on the window and the language button: the captions, then the Quit caption anew.
    void editCaptions();

    // The grid's top row in grid rows (row 1 is the first line below the header).
    int topRow(int grid) const;
    void setTopRow(int grid, int row);

    void reject() override; // Esc clicks Quit

    // CompareWindowLink
    bool pickFiles() override;
    std::array<std::uint32_t, 3> compareColours() override;
    bool stripBlockNumbers() override;
    bool ignoreSpaces() override;
    int linesEntry() override;
    void setRunning(bool running) override;
    void setUpdateEnabled(bool enabled) override;
    void setStatus(const QString& text) override { statusbar(text); }
    void showProgress(bool shown) override;
    void setProgress(int percent) override;
    void setGridsDrawing(bool on) override;
    void resultReady(const QString& original, const QString& modified) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void loadSettings();
    void saveSettings();
    void setBlockColour(int index, std::uint32_t colour);
    void quitNow();

    FileCompareEngine engine_;
    CompareGridModel* models_[2] = {};
    QString quitCaption_;
    std::array<std::uint32_t, 3> blockColours_ = {16777215u, 255u, 65280u};
    bool quitting_ = false;
    platform::EditControl* printControl_ = nullptr;
    bool printStopRequested_ = false;
};

} // namespace lumvo::compare
