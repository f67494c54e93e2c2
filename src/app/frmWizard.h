#pragma once
// "DNC Setup Wizard": five steps that find a machine's line settings without its manual. The operator picks
// the machine (and may rename it), a port that opens, a first guess at the speed and the data bits; then, while
// the machine punches a program, the protocol analyzer switches the wizard's own port through candidate
// settings at every break or line error until data come in cleanly, judges what came, and stores the port,
// speed, framing and end-of-block into the chosen machine's section (which need not be the current machine).
//
// The wizard works on a port of its own, handed in closed. Only the mapped ports whose device exists are
// tried, and each trial open takes the device's lock before it touches the line, so a port another program
// holds is left alone. A machine that keeps its port alive gives it up while the wizard is open and gets it
// back when the wizard closes; any other machine's port is left closed.
//
// Every wait and age is on the program clock: the analyzer's ticks are its two timers, whose handlers tests
// call themselves while they move the virtual clock.

#include "seriallink/ProtocolAnalysis.h"

#include "platform/Clock.h"

#include <QDialog>
#include <array>
#include <memory>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTimer;

namespace lumvo::platform {
class SerialPort;
}

namespace lumvo {

class PropertiesPort;

// What the wizard is handed of the main window; any part may be left null.
struct WizardLinks {
    QComboBox* cmbCNC = nullptr;        // all 64 machines, entry k - 1 is machine k
    QComboBox* cmbCNCVisible = nullptr; // the visible machines, item data the machine's 0-based number
    PropertiesPort* mainPort = nullptr; // the main window's port, for the hand-over
};

class frmWizard final : public QDialog {
    Q_OBJECT
public:
    frmWizard(WizardLinks links, std::unique_ptr<platform::SerialPort> ownPort, QWidget* owner = nullptr);
    ~frmWizard() override;

    // Left of the pages
    QLabel* picWizard = nullptr;
    std::array<QGroupBox*, 5> frmStep{};
    // Step 1
    QLabel* lblHeader = nullptr;
    QLabel* lblIntro = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cmbCNC = nullptr;
    QPushButton* Command1 = nullptr;
    // Step 2
    QLabel* lblStep1_Text1 = nullptr;
    QListWidget* List1 = nullptr;
    QWidget* picLED = nullptr;
    std::array<QLabel*, 5> LEDBreakout{};
    // Step 3
    QLabel* Label5 = nullptr;
    QListWidget* lstSpeed = nullptr;
    QLabel* Label6 = nullptr;
    std::array<QRadioButton*, 2> optBits{};
    // Step 4: the analyzer
    QLabel* Label4 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QLabel* lblStart = nullptr;
    QPushButton* cmdStart = nullptr;
    QPushButton* cmdQuit = nullptr;
    // Step 5
    QLabel* lblSettings = nullptr;
    QPushButton* cmdStore = nullptr;
    // Below the pages
    QWidget* picButtons = nullptr;
    QPushButton* cmdBack = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdCancle = nullptr;
    QPushButton* cmdHelp = nullptr;

    // Navigation and the controls' handlers (a click calls the same).
    void cmdNext_Click();
    void cmdBack_Click();
    void cmdCancle_Click();
    void cmdHelp_Click();
    void Command1_Click(); // Rename
    void cmdStart_Click();
    void cmdStore_Click();
    // The analyzer's receive tick (every 100 ms while it runs) and the status label's blink (every second).
    void timReceiveFile_Timer();
    void Timer1_Timer();

    // The index of the step on display (0 to 4), and what the steps have chosen so far.
    int currentStep() const { return currentStep_; }
    const QString& wizardMachineSection() const { return wizardMachineSection_; }
    const QString& wizardPortName() const { return wizardPortName_; }
    bool settingsStored() const { return settingsStored_; }
    const QString& detectedEob() const { return detectedEob_; }
    // The analyzer's candidate walk, and whether its timers run.
    const ProtocolAnalysis& analysis() const { return analysis_; }
    bool receiveTickRunning() const;
    bool blinkRunning() const;
    // 1 or 2: the picture on the left.
    int pictureShown() const { return picture_; }
    // Lamp colour as stored (65280 green, 255 red).
    int lampColour(int index) const { return lampColours_[size_t(index)]; }
    platform::SerialPort& SaxComm1() const { return *SaxComm1_; }

    void done(int result) override;

private:
    // Every way out: the wizard's port closes and the main window's port is handed back.
    void unload();
    void StartUpWizard();
    void stepPressed();
    void loadAllCompPorts();
    void openPortSilent();
    void setBreakOutBoxLights(const platform::SerialPort& port);
    void paintLamp(int index, bool green);
    void showPicture(int picture);
    void cmbCNC_Click();
    void List1_Click();
    void lstSpeed_Click(int index);
    void SaxComm1_CTSChanged(bool on);
    void SaxComm1_DSRChanged(bool on);
    void SaxComm1_CommEvent(int code);

    // The analyzer
    void openDebugWindow();
    void startAnalyzer();
    void disableCMD(bool enabled);
    void shunt();
    void processFile();
    void checkWhatYouHave();
    void saveSettingsAway();
    // The display's text as the analyzer judges it: every line end a CR LF.
    QString displayText() const;

    WizardLinks links_;
    std::unique_ptr<platform::SerialPort> SaxComm1_;
    QStackedWidget* pages_ = nullptr;
    QTimer* timReceiveFile_ = nullptr;
    QTimer* Timer1_ = nullptr;

    int currentStep_ = 0;
    int shownStep_ = 4;
    int lastStep_ = 4;
    QString wizardMachineSection_;
    QString wizardPortName_;
    bool settingsStored_ = false;
    int picture_ = 2;
    std::array<int, 5> lampColours_{};

    ProtocolAnalysis analysis_;
    QString sampleText_;
    QString endOfBlockSample_; // the first characters received at the current settings, as they came
    QString detectedEob_;
    std::optional<platform::Clock::Ms> lastLineEventTime_; // none until a line event
    bool blinkOn_ = false;
    bool starting_ = false; // the analyzer's first quarter second
    bool unloaded_ = false;
};

} // namespace lumvo
