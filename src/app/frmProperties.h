#pragma once
// The machine settings dialog "CommPort Properties": the current machine's port, send, receive, folder,
// remove, wireless and FTP settings on seven tabs. The load shows every key of machineSection (or its
// default from the machine profile catalogue); OK checks the code lists before anything changes, then writes
// every key in one replace of the settings file, brings the cached values and the main window's lists up to
// date and opens or closes the port by the keep-alive choice. The first start loads it unseen and calls
// click_OK to write a machine's defaults. Whoever opens it hands it the port and the companion windows.
//
// Setting a list's choice or a box's value from code runs its handler as an operator's click does; the load
// relies on that order (the remote-device box ticks DTR and RTS before their own values load).

#include "app/CompanionPrograms.h"
#include "machines/ui/frmExampleSettings.h"

#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace lumvo {

class SettingsBatch;

// The main window's serial port as the dialog uses it. Without one the port steps are skipped.
class PropertiesPort {
public:
    virtual ~PropertiesPort() = default;
    // KeepAlive's default for the current machine: 0 for a USB serial adapter, else 1.
    virtual int keepAliveDefaultValue() = 0;
    // Whether "COM" + portNumber is a USB serial adapter.
    virtual bool isComPortUsb(int portNumber) = 0;
    // The port name of the main window's serial control ("COM3").
    virtual QString portName() = 0;
    // Closes the port at once, without draining the input.
    virtual void closePortNow() = 0;
    // Opens (or closes and reopens) the current machine's port without messages.
    virtual void openPortSilent() = 0;
    // Repaints the line lamps from the port.
    virtual void setBreakOutBoxLights() = 0;
};

// The windows of other parts of the program that the dialog opens. Without them their buttons do nothing
// (the port detection, pad, ping and monitor buttons are disabled).
class PropertiesCompanions {
public:
    virtual ~PropertiesCompanions() = default;
    // The port detection window, modal, given the port list's items and its selection; the 0-based port index
    // the operator accepted, nullopt when none.
    virtual std::optional<int> detectPort(QWidget* owner, const QStringList& portItems, int selected) = 0;
    // The XMODEM pad-character window, modal; it stores XModemPad itself.
    virtual void showXmodemPad(QWidget* owner) = 0;
    // The USB adapter notice, modal, with the given text.
    virtual void showUsbNotice(QWidget* owner, const QString& text) = 0;
    // "PING" pings the address and shows the answer itself (nothing to start); "MONITOR" gives the node
    // monitor's start, unless it is missing or runs already.
    virtual CompanionStart runWirelessTool(const QString& tool, const QString& address) = 0;
    // The FTP program's start for the given kind, direction and file, naming settingsFile as its settings file;
    // nothing to start when the program cannot be run (refusal says why when the operator must be told).
    virtual CompanionStart buildFtpCommandLine(const QString& kind, const QString& direction, const QString& file,
                                               const QString& settingsFile) = 0;
    // Starts the program with its arguments, never through a shell; false when it could not be started.
    virtual bool startProgram(const CompanionStart& start) = 0;
};

// What the dialog is handed by whoever opens it; every part may be left empty.
struct PropertiesLinks {
    PropertiesPort* port = nullptr;
    PropertiesCompanions* companions = nullptr;
    QString programsFolder; // where lumvo's own programs are; empty: beside the running executable
};

class frmProperties final : public QDialog, public PresetTarget {
    Q_OBJECT
public:
    // The main window's full machine list and its visible-machine selector (either may be null).
    explicit frmProperties(QComboBox* cmbCNC, QComboBox* cmbCNCVisible, QWidget* parent = nullptr,
                           PropertiesLinks links = {});
    ~frmProperties() override;

    // Above and below the tabs
    QGroupBox* Frame6 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdLanguageSelect = nullptr;
    QTabWidget* SSTab1 = nullptr;
    QTabWidget* SSTab2 = nullptr;
    QTabWidget* SSTab3 = nullptr;

    // Com Port
    QGroupBox *Frame15 = nullptr, *Frame1 = nullptr, *fraConnection = nullptr, *Frame7 = nullptr, *Frame5 = nullptr;
    QComboBox *cboPort = nullptr, *cboSpeed = nullptr, *cboDataBits = nullptr, *cboParity = nullptr,
              *cboStopBits = nullptr, *cmbCharacterSet = nullptr, *cmbFlowMethod = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command3 = nullptr;
    QCheckBox *chkKeepAlive = nullptr, *chkDTREnable = nullptr, *chkRTSEnable = nullptr;
    QListWidget* lstFlowControl = nullptr;
    QLabel *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr, *Label6 = nullptr, *Label1 = nullptr;

    // Send
    QGroupBox *Frame2 = nullptr, *Frame12 = nullptr, *Frame18 = nullptr, *Frame13 = nullptr, *Frame14 = nullptr,
              *Frame9 = nullptr, *Frame10 = nullptr, *Frame21 = nullptr;
    QWidget* Frame11 = nullptr;
    QLineEdit* txtHeader[2] = {};
    QLineEdit* txtTrailer[2] = {};
    QPushButton* cmdAltChars[4] = {};
    QComboBox* cmbEOB[2] = {};
    QPushButton* cmdCustomEOB[2] = {};
    QComboBox *cmbDripfeedPacket = nullptr, *cmbIgnoreBlocks = nullptr, *cmbXON = nullptr, *cmbWaitClosePort = nullptr;
    QComboBox* cmbBufferSize[2] = {};
    QComboBox* cmbDelay[2] = {};
    QLineEdit *txtIgnoreBlock = nullptr, *txtTimeOut = nullptr, *txtIgnore = nullptr, *txtBombOut = nullptr;
    QLineEdit* txtLeader[3] = {};
    QCheckBox *chkStripSpaces = nullptr, *chkBlankLines = nullptr, *chkRemoteDevice = nullptr, *chkWaitXON = nullptr,
              *chkPunch = nullptr, *chkDoubleSpaceAfterN = nullptr;

    // Receive
    QGroupBox *Frame3 = nullptr, *Frame19 = nullptr, *Frame17 = nullptr, *Frame16 = nullptr;
    QComboBox* cmbStrip[2] = {};
    QCheckBox* chkStrip[2] = {};
    QComboBox *cmbDiscardType = nullptr, *cmbWaitReceive = nullptr, *cmbFanusSwapO = nullptr, *cmbRefreshRate = nullptr,
              *cmbLargeFiles = nullptr, *cmbWordBefore = nullptr, *cmbWordAfter = nullptr, *cmbOpenFanuc = nullptr;
    QCheckBox *chkAudit = nullptr, *chkFly = nullptr, *chkEcho = nullptr, *chkOpenUpAfterReceive = nullptr,
              *chkProgramNumberType = nullptr, *chkStripPercent = nullptr, *chkPutBackPercentsFanuc = nullptr,
              *chkStripBlankLines = nullptr, *chkPrefixO = nullptr, *chkUseFanucSaveAll = nullptr,
              *chkRenameDetected = nullptr;

    // Folders
    QGroupBox* Frame4[2] = {};
    QLineEdit* txtDirs[2] = {};
    QPushButton* cmdDir[2] = {};
    QPushButton* cmdExt[2] = {};
    QPushButton* Command6 = nullptr;
    QLineEdit* txtExt[4] = {};
    QCheckBox* chkDefaultDirectories = nullptr;
    QRadioButton* optBrowse[2] = {};

    // Remove
    QGroupBox* Frame8 = nullptr;
    QLineEdit* txtRemoveString[8] = {};

    // Wireless
    QLineEdit *txtIP = nullptr, *editRemotePort = nullptr;
    QPushButton* Command4[3] = {};
    QComboBox* cmbIPWaitTime = nullptr;

    // Ftp
    QCheckBox* chkPassive = nullptr;
    QLineEdit* txtFTP[5] = {};
    QPushButton* Command5 = nullptr;

    // Label arrays (elements that do not exist stay null)
    QLabel* Label7[26] = {};
    QLabel* lblCaption[34] = {};
    QLabel* Label2[4] = {};

    void LoadPropertySettings();
    void click_OK();
    void setCaptionChkStrip();

    // Handlers
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdDir_Click(int index);
    void cmdExt_Click(int index);
    void cmdAltChars_Click(int index);
    void cmdCustomEOB_Click(int index);
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click(int index);
    void Command5_Click();
    void Command6_Click();
    void SSTab1_Click(int tab);
    void SSTab2_Click(int tab);
    void SSTab3_Click(int tab);

    // The presets window's view of this dialog.
    QString machineNameText() const override;
    void setMachineNameText(const QString& name) override;
    void reloadMachineSettings() override { LoadPropertySettings(); }

    // The private settings copy the last logon test handed to the FTP program (empty before any).
    const QString& ftpSettingsCopy() const { return ftpSettingsCopy_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // One row of the settings the dialog loads and saves: the key, the control that shows it and how.
    enum class Kind {
        List,          // a drop-down list's index
        Check,         // a check box's value (0, 1, 2)
        Text,          // a box's text as typed
        LeadingNumber, // a box's text saved as its leading whole number
        Passive,       // the passive-transfer box: the FTP program's connection flags
        FlowControl,   // the flow-control list, through handshakingMode
        MachineName,   // the name box: loaded from the main window's list, saved as Alias
        FolderBrowser, // the folder-browser options: folderBrowserType, saved in [Settings]
    };
    struct Setting {
        QString key;
        QWidget* control;
        Kind kind;
    };
    std::vector<Setting> settingsTable() const;
    void loadSetting(const Setting& setting);
    void saveSetting(SettingsBatch& batch, const Setting& setting) const;
    bool codeListsValid();
    QString ftpPassiveText() const; // the passive box as the FTP program's connection flags
    QString stored(const QString& key) const;
    // The port list's items named again from the port map (a detection may have given devices their numbers).
    void refreshPortItems();
    std::optional<long long> storedIndex(const QString& key) const;

    void buildControls();
    QWidget* buildComPortTab();
    QWidget* buildSendTab();
    QWidget* buildReceiveTab();
    QWidget* buildFoldersTab();
    QWidget* buildRemoveTab();
    QWidget* buildWirelessTab();
    QWidget* buildFtpTab();
    void wireHandlers();
    void wireLabelClicks();
    void wireCaptionEditing();

    QLabel* label7(int index, const QString& caption);
    QLabel* caption(int index, const QString& text);
    // The send (0) or receive (1) side's header or trailer codes with their "..." button, and its end of block
    // with the button for a custom one: rows both sides build alike.
    void addCodesRow(QGridLayout* grid, QWidget* frame, int side, bool trailer, int captionIndex, const QString& text);
    void addEobRow(QGridLayout* grid, QWidget* frame, int side, int captionIndex);

    void cmbEOB_Click(int index);
    void refreshEobToolTip(int index);
    void labelClicked(QLabel* label);

    QComboBox* cmbCNC_;
    QComboBox* cmbCNCVisible_;
    PropertiesLinks links_;
    QString ftpSettingsCopy_;
    bool keyInFlight_ = false;
};

} // namespace lumvo
