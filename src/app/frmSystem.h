#pragma once
// The global settings dialog "Global Program Settings": the program-wide display and behaviour options of
// section Settings on five pages (preferences, colours, block colours, backup, more). The load reads the
// settings and shared values afresh at every opening, each step on its own (a value it cannot read leaves its
// control as built); Ok applies and stores everything at once (applyColours), Cancel stores nothing. The
// Backup page acts at once: backups, the backup folder, moving a backup to the trash, and the restore, which
// ends the program without its closing steps so that nothing is written over the restored file.

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lumvo {

class EditorWindows;
class frmTerminal;

// What the dialog works on besides the settings: the main window (its editor controls, debug box, lamps, the
// Language Setup item and the IntelliCode list), the editor window table, and how the program ends after a
// restore. Either window part may be null (nothing of it is repainted).
struct SystemDialogLinks {
    frmTerminal* terminal = nullptr;
    EditorWindows* editors = nullptr;
    // The screen width in pixels that decides whether the lamps follow the lamp option; the main window's.
    std::function<int()> screenWidth;
    // Ends the program at once, without the main window's closing steps.
    std::function<void()> endProgram;
};

class frmSystem final : public QDialog {
    Q_OBJECT
public:
    explicit frmSystem(SystemDialogLinks links, QWidget* parent = nullptr);
    ~frmSystem() override;

    // Public procedures
    void applyColours();
    void seedFileList();
    void setBackupTip();

    // Handlers, as the controls call them
    void Command1_Click(int index);
    void Command2_Click();
    void cmdColorPicker1_Click(int index);
    void cmdpickColourBlock_Click(int index);
    void chkColourize_Click();
    void chkLanguage_Click();
    void cmbLeftMargin_Click();
    void Label1_Click(int index);
    void cmdBackup_Click(int index);
    void Command3_Click();
    void File1_RightClick();

    // The colour a colour button holds; nullopt while it holds none (a value that did not read).
    std::optional<int> colourOf(const QPushButton* button) const;
    QString backupFormat() const { return backupFormat_; }

    QPushButton* Command1[2] = {};
    QPushButton* cmdLanguageSelect = nullptr;
    QTabWidget* SSTab1 = nullptr;
    QLabel* Label1[22] = {};

    // Preferences
    QGroupBox *Frame4 = nullptr, *Frame9 = nullptr, *Frame10 = nullptr, *Frame7 = nullptr;
    QGroupBox* Frame8[2] = {};
    QLineEdit* Text1[2] = {};
    QCheckBox* chkBold = nullptr;
    QPushButton* Command2 = nullptr;
    QCheckBox* chkStatusBar[2] = {};
    QRadioButton* optDNC[4] = {};
    QRadioButton* optMinimizeSend[3] = {};
    QComboBox* Combo1 = nullptr;
    QCheckBox* chkWarnNulls = nullptr;

    // Color Scheme, and the hidden toolbar colours
    QGroupBox *Frame2 = nullptr, *Frame3 = nullptr, *Frame1 = nullptr;
    QPushButton* cmdColorPicker1[6] = {};
    QLabel* Label2[7] = {};

    // Colorized Blocks
    QCheckBox* chkColourize = nullptr;
    QGroupBox* Frame5 = nullptr;
    QPushButton* cmdpickColourBlock[26] = {};
    QLabel* Label3[26] = {};

    // Backup
    QGroupBox *Frame6 = nullptr, *Frame12 = nullptr;
    QLabel *Label4 = nullptr, *Label5 = nullptr;
    QLineEdit* Text2 = nullptr;
    QPushButton* cmdBackup[2] = {};
    QPushButton* Command3 = nullptr;
    QListWidget* File1 = nullptr;

    // More
    QGroupBox *Frame16 = nullptr, *Frame15 = nullptr, *Frame13 = nullptr, *Frame11 = nullptr;
    QCheckBox* chkPrintHeader = nullptr;
    QComboBox* cmbLeftMargin = nullptr;
    QComboBox* cmbHdFt[2] = {};
    QComboBox* cmbDNCScroll = nullptr;
    QCheckBox* chkLanguage = nullptr;
    QRadioButton* optBrowse[2] = {};

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildControls();
    QWidget* buildPreferences();
    QWidget* buildColourScheme();
    QWidget* buildBlocks();
    QWidget* buildBackup();
    QWidget* buildMore();
    void wireHandlers();
    void wireCaptionEditing();
    void Form_Load();
    void setColour(QPushButton* button, std::optional<int> colour);
    QString backupDirectory() const;
    QString shownBackupFolder() const;

    SystemDialogLinks links_;
    QString backupFormat_;
    QString shownFolder_; // the folder File1 lists
    bool keyInFlight_ = false;
};

} // namespace lumvo
