// The set-up wizard offscreen on a fake port and the virtual clock: its steps, the port list, the lamps, the
// rename, the analyzer on its page, the verdict stored into the chosen machine, and the main port's hand-over.
#include "app/frmProperties.h"
#include "app/frmWizard.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "machines/ui/frmChangeNameCNC.h"
#include "platform/FakeSerialPort.h"
#include "platform/PortMap.h"
#include "platform/Prompts.h"
#include "support/CutCaptions.h"
#include "support/ModalDriver.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace lumvo;
using namespace std::chrono_literals;

namespace {

QStringList (*const noDevices)() = [] { return QStringList(); };

// The main window's port as the wizard hands it over and back.
class MainPort final : public PropertiesPort {
public:
    int keepAliveDefaultValue() override { return 1; }
    bool isComPortUsb(int) override { return false; }
    QString portName() override { return "COM1"; }
    void closePortNow() override { calls << "close"; }
    void openPortSilent() override { calls << "reopen"; }
    void setBreakOutBoxLights() override { calls << "lamps"; }
    QStringList calls;
};

// A program of plain NC characters, count characters long, its lines ending in CR LF.
QByteArray program(int count) {
    const QByteArray line = "N10G01X12.5Y-3.\r\n";
    QByteArray text;
    while (text.size() < count)
        text += line;
    return text.left(count);
}

class WizardTest : public ::testing::Test {
protected:
    WizardTest() {
        platform::PortMap::setDiscovery(noDevices);
        platform::setProgramTitle("Lumvo");
        programState().keepAlive = 0;
        programState().machineSection = "Machine2";
        // Three mapped devices that exist and one that does not.
        for (const char* device : {"ttyA", "ttyB", "ttyC"})
            folder.write(device, "");
        SaveSettingX("Ports", "COM1", folder.file("ttyA"));
        SaveSettingX("Ports", "COM2", folder.file("ttyB"));
        SaveSettingX("Ports", "COM3", folder.file("unplugged"));
        SaveSettingX("Ports", "COM10", folder.file("ttyC"));
        // The main window's lists: machines 2, 5 and 7 are visible, machine 2 is the current one.
        for (int k = 1; k <= 64; ++k)
            mainAll.addItem(QStringLiteral("CNC %1").arg(k));
        for (int k : {2, 5, 7})
            mainVisible.addItem(QStringLiteral("CNC %1").arg(k), k - 1);
        mainVisible.setCurrentIndex(0);
    }
    ~WizardTest() override {
        platform::PortMap::setDiscovery(nullptr);
        programState().keepAlive = 0;
    }

    frmWizard& open() {
        auto owned = std::make_unique<platform::FakeSerialPort>();
        port = owned.get();
        wizard = std::make_unique<frmWizard>(WizardLinks{&mainAll, &mainVisible, &mainPort}, std::move(owned));
        return *wizard;
    }
    // From the machine page to the analyzer page, the analyzer running.
    void toAnalyzer() {
        for (int i = 0; i < 3; ++i)
            wizard->cmdNext->click();
        ASSERT_EQ(wizard->currentStep(), 3);
    }
    // The machine's data reach the port and the next receive tick shows them.
    void punch(const QByteArray& bytes) {
        port->receive(bytes);
        wizard->timReceiveFile_Timer();
    }
    // A line event, then a program, then five quiet seconds and more: Next is offered.
    void lineEventAndProgram() {
        port->setCts(!port->cts());
        punch(program(250));
        clock.advance(5001ms);
        wizard->timReceiveFile_Timer();
    }
    QStringList storedKeys(const QString& section) {
        QStringList keys;
        for (const char* key : {"iBaudrate", "iParity", "iDataLength", "iStopBits", "EOBSend", "CommPort"})
            keys << GetSettingX(section, key, "-");
        return keys;
    }

    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow mainWindow;
    QComboBox mainAll;
    QComboBox mainVisible;
    MainPort mainPort;
    platform::FakeSerialPort* port = nullptr;
    std::unique_ptr<frmWizard> wizard;
};

} // namespace

TEST_F(WizardTest, EachStepShowsItsCaptionButtonsAndPicture) {
    open();
    struct Step {
        const char* caption;
        bool back;
        const char* next;
        bool nextEnabled;
        int picture;
    };
    const Step steps[] = {
        {"DNC Setup Wizard (Step 1 of 5)", false, "Next >", true, 2},
        {"DNC Setup Wizard (Step 2 of 5)", true, "Next >", true, 1}, // a port is open
        {"DNC Setup Wizard (Step 3 of 5)", true, "Next >", true, 2},
        {"DNC Setup Wizard (Step 4 of 5)", true, "Next >", false, 2}, // the analyzer enables it
        {"DNC Setup Wizard (Step 5 of 5)", true, "Finish", true, 2},
    };
    const auto expectStep = [&](int index, const char* how) {
        const Step& s = steps[index];
        SCOPED_TRACE(std::string(how) + " step " + std::to_string(index + 1));
        EXPECT_EQ(wizard->currentStep(), index);
        EXPECT_EQ(wizard->windowTitle(), s.caption);
        EXPECT_EQ(!wizard->cmdBack->isHidden(), s.back);
        EXPECT_EQ(wizard->cmdBack->isEnabled(), s.back);
        EXPECT_EQ(wizard->cmdNext->text(), s.next);
        EXPECT_EQ(wizard->cmdNext->isEnabled(), s.nextEnabled);
        EXPECT_EQ(wizard->pictureShown(), s.picture);
        EXPECT_TRUE(wizard->picButtons->isEnabled());
    };
    EXPECT_EQ(wizard->lstSpeed->currentItem()->text(), "Average 2400 - 9600 Baud");
    EXPECT_TRUE(wizard->optBits[0]->isChecked());
    expectStep(0, "load");
    for (int i = 1; i <= 4; ++i) {
        if (i == 4)
            lineEventAndProgram();
        wizard->cmdNext->click();
        expectStep(i, "Next to");
    }
    // Back: the analyzer starts again on its page, and each page before it stops it.
    wizard->cmdBack->click();
    expectStep(3, "Back to");
    EXPECT_TRUE(wizard->receiveTickRunning());
    wizard->cmdBack->click();
    expectStep(2, "Back to");
    EXPECT_FALSE(wizard->receiveTickRunning());
    wizard->cmdBack->click();
    expectStep(1, "Back to");
    EXPECT_TRUE(port->isOpen());
    wizard->cmdBack->click();
    expectStep(0, "Back to");
    EXPECT_FALSE(port->isOpen());
}

TEST_F(WizardTest, PortListHoldsTheMappedPortsThatOpenSortedAsText) {
    open();
    wizard->cmdNext->click();
    QStringList listed;
    for (int i = 0; i < wizard->List1->count(); ++i)
        listed << wizard->List1->item(i)->text();
    EXPECT_EQ(listed, (QStringList{"COM1", "COM10", "COM2"}));
    EXPECT_EQ(wizard->List1->currentRow(), 0);
    EXPECT_EQ(wizard->wizardPortName(), "COM1");
    EXPECT_TRUE(port->isOpen());
    EXPECT_EQ(port->portName(), "COM1");

    wizard->List1->setCurrentRow(2);
    EXPECT_EQ(wizard->wizardPortName(), "COM2");
    EXPECT_EQ(port->portName(), "COM2");
    EXPECT_TRUE(port->isOpen());

    // Back to the machine and on again: the ports are tried afresh; none opens now.
    wizard->cmdBack->click();
    port->failOpening("Device or resource busy");
    wizard->cmdNext->click();
    EXPECT_EQ(wizard->List1->count(), 0);
    EXPECT_FALSE(wizard->cmdNext->isEnabled());
    EXPECT_TRUE(wizard->cmdBack->isEnabled());
    EXPECT_TRUE(prompts.texts().isEmpty());
}

TEST_F(WizardTest, LampsShowThePortAndFollowCtsAndDsr) {
    constexpr int green = 65280, red = 255;
    const auto lamps = [&] {
        QList<int> colours;
        for (int i = 0; i < 5; ++i)
            colours << wizard->lampColour(i);
        return colours;
    };
    open();
    wizard->cmdNext->click();
    EXPECT_EQ(lamps(), (QList<int>{green, green, green, green, green}));
    EXPECT_EQ(wizard->LEDBreakout[0]->text(), "OPEN");

    port->setCts(false);
    EXPECT_EQ(lamps(), (QList<int>{green, red, green, green, green}));
    port->setDsr(false);
    port->setCts(true);
    EXPECT_EQ(lamps(), (QList<int>{green, green, green, red, green}));

    // The chosen port does not open: everything red, the port lamp says so, Next stays off.
    port->failOpening("Device or resource busy");
    wizard->List1->setCurrentRow(1);
    EXPECT_EQ(lamps(), (QList<int>{red, red, red, red, red}));
    EXPECT_EQ(wizard->LEDBreakout[0]->text(), "Unavailable");
    EXPECT_FALSE(wizard->cmdNext->isEnabled());
}

TEST_F(WizardTest, RenameChangesTheWizardsAndBothMainListsAndTheAlias) {
    const struct {
        const char* typed; // nullptr: the rename is cancelled
        const char* name;
    } cases[] = {{nullptr, "CNC 5"}, {"Mazak Lathe", "Mazak Lathe"}};
    for (const auto& c : cases) {
        open();
        wizard->cmbCNC->setCurrentIndex(1); // machine 5
        ASSERT_EQ(wizard->wizardMachineSection(), "Machine5");
        test::ModalDriver driver;
        driver.then([&](QWidget* dialog) {
            auto* rename = qobject_cast<frmChangeNameCNC*>(dialog);
            ASSERT_NE(rename, nullptr);
            EXPECT_EQ(rename->Text1->text(), "CNC 5");
            if (!c.typed) {
                rename->Command1[1]->click();
                return;
            }
            rename->Text1->setText(c.typed);
            rename->Command1[0]->click();
        });
        wizard->Command1->click();
        EXPECT_TRUE(driver.allStepsDone());
        EXPECT_EQ(wizard->cmbCNC->itemText(1), c.name);
        EXPECT_EQ(mainVisible.itemText(1), c.name);
        EXPECT_EQ(mainAll.itemText(4), c.name);
        EXPECT_EQ(mainVisible.itemText(0), "CNC 2");
        EXPECT_EQ(mainAll.itemText(1), "CNC 2");
        EXPECT_EQ(GetSettingX("Machine5", "Alias", "-"), c.typed ? c.name : "-");
        wizard.reset();
    }
}

TEST_F(WizardTest, TheResultGoesIntoTheChosenMachineAndFinishAsksAgainAfterBack) {
    open();
    wizard->cmbCNC->setCurrentIndex(1); // machine 5, not the current machine 2
    wizard->cmdNext->click();
    wizard->List1->setCurrentRow(1); // COM10
    wizard->cmdNext->click();
    wizard->cmdNext->click();
    // The first candidate of the average group is on the port; the machine punches at it.
    EXPECT_EQ(port->settings(), "2400,E,7,2");
    lineEventAndProgram();
    ASSERT_TRUE(wizard->cmdNext->isEnabled());
    wizard->cmdNext->click();
    EXPECT_TRUE(wizard->lblSettings->text().startsWith(
        "The DNC wizard has detected the protocol to be 2400,E,7,2\n\nThe stop-bits can be either 1 or 2"));
    EXPECT_TRUE(wizard->lblSettings->text().endsWith("End Of Block Detected As CR/LF"));
    ASSERT_TRUE(wizard->cmdStore->isEnabled());
    wizard->cmdStore->click();
    EXPECT_FALSE(wizard->cmdStore->isEnabled());
    EXPECT_EQ(storedKeys("Machine5"), (QStringList{"4", "1", "2", "1", "0", "9"}));
    EXPECT_EQ(storedKeys("Machine2"), (QStringList{"-", "-", "-", "-", "-", "-"}));
    EXPECT_EQ(mainVisible.toolTip(), "19200,E,7,2"); // the current machine's settings, as before

    // Back to the analyzer and on to the result again: Finish asks, and No stores nothing more.
    SaveSettingX("Machine5", "iBaudrate", "7");
    wizard->cmdBack->click();
    EXPECT_FALSE(wizard->settingsStored());
    EXPECT_FALSE(wizard->cmdNext->isEnabled());
    // The line event before counts no more: a program alone does not offer Next.
    punch(program(250));
    clock.advance(6s);
    wizard->timReceiveFile_Timer();
    EXPECT_FALSE(wizard->cmdNext->isEnabled());
    lineEventAndProgram();
    wizard->cmdNext->click();
    prompts.answer(platform::Answer::No);
    wizard->cmdNext->click();
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_EQ(prompts.seen()[0].text, "Store Detected Settings Away ?");
    EXPECT_EQ(prompts.seen()[0].buttons, platform::Buttons::YesNo);
    EXPECT_EQ(prompts.seen()[0].icon, platform::Icon::Question);
    EXPECT_EQ(GetSettingX("Machine5", "iBaudrate", "-"), "7");
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    EXPECT_FALSE(port->isOpen());
}

TEST_F(WizardTest, TheEndOfBlockIsNamedFromWhatTheMachineSentNotFromTheDisplay) {
    // The display turns every line end into CR LF; the name and EOBSend must follow the machine's own.
    const struct {
        QByteArray lineEnd;
        const char* name;
        const char* eobSend;
    } cases[] = {
        {"\r\n", "CR/LF", "0"}, {"\n\r\r", "LF/CR/CR", "1"}, {"\n", "LF", "2"},
        {"\r", "CR", "3"},      {"\n\r", "LF/CR", "4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        toAnalyzer();
        // Garbage at the first candidate holding line ends of another kind, then a line error: only what comes
        // at the new settings counts.
        punch(QByteArray("\x8f\r\n\x91\r\n"));
        port->injectLineError(platform::commEventFraming);
        QByteArray text;
        while (text.size() < 300)
            text += "N10G01X12.5Y-3." + c.lineEnd;
        punch(text);
        clock.advance(6s);
        wizard->timReceiveFile_Timer();
        ASSERT_TRUE(wizard->cmdNext->isEnabled());
        wizard->cmdNext->click();
        EXPECT_TRUE(wizard->lblSettings->text().endsWith(QStringLiteral("End Of Block Detected As ") + c.name));
        wizard->cmdStore->click();
        EXPECT_EQ(GetSettingX(wizard->wizardMachineSection(), "EOBSend", "-"), c.eobSend);
        wizard.reset();
    }
}

TEST_F(WizardTest, FinishAsksAndYesStoresOnlyADetectedProtocol) {
    const struct {
        const char* what;
        int entry; // of the machine list
        QByteArray data;
        bool lineEvent;
        QStringList keys;
    } cases[] = {
        {"detected", 0, program(250), true, {"4", "1", "2", "1", "0", "0"}},
        // Data at a candidate's settings, but too few or garbled: the verdict says so, and Yes stores nothing.
        {"too little", 1, program(150), true, {"-", "-", "-", "-", "-", "-"}},
        {"garbage", 2, QByteArray(300, char(0xE3)), true, {"-", "-", "-", "-", "-", "-"}},
        {"no data", 2, {}, false, {"-", "-", "-", "-", "-", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        wizard->cmbCNC->setCurrentIndex(c.entry);
        const QString section = wizard->wizardMachineSection();
        toAnalyzer();
        if (c.lineEvent)
            port->setCts(false);
        if (!c.data.isEmpty())
            punch(c.data);
        clock.advance(6s);
        wizard->timReceiveFile_Timer();
        // Next is offered only for the first; the others go on as the button would.
        wizard->cmdNext_Click();
        ASSERT_EQ(wizard->currentStep(), 4);
        prompts.answer(platform::Answer::Yes);
        wizard->cmdNext_Click();
        EXPECT_EQ(prompts.texts(), QStringList{"Store Detected Settings Away ?"});
        EXPECT_EQ(storedKeys(section), c.keys);
        EXPECT_EQ(wizard->result(), QDialog::Accepted);
        wizard.reset();
        prompts.clear();
    }
}

TEST_F(WizardTest, TheMainPortIsHandedOverAndBackByKeepAlive) {
    const struct {
        int keepAlive;
        bool finish;
        QStringList calls;
    } cases[] = {
        {1, false, {"close", "lamps", "reopen", "lamps"}},
        {1, true, {"close", "lamps", "reopen", "lamps"}},
        {0, false, {"close", "lamps"}},
        {0, true, {"close", "lamps"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.keepAlive) + (c.finish ? " Finish" : " Cancel"));
        programState().keepAlive = c.keepAlive;
        mainPort.calls.clear();
        prompts.setDefaultAnswer(platform::Answer::No);
        open();
        if (c.finish) {
            toAnalyzer();
            ASSERT_TRUE(port->isOpen());
            lineEventAndProgram();
            wizard->cmdNext->click();
            wizard->cmdNext->click();
        } else {
            wizard->cmdNext->click();
            ASSERT_TRUE(port->isOpen());
            wizard->cmdCancle->click();
        }
        EXPECT_EQ(wizard->result(), c.finish ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_FALSE(port->isOpen());
        EXPECT_EQ(mainPort.calls, c.calls);
        wizard.reset();
        EXPECT_EQ(mainPort.calls, c.calls); // the hand-back runs once
    }
}

TEST_F(WizardTest, APortLostWhileAnalyzingClosesTheWizardAndStoresNothing) {
    prompts.setDefaultAnswer(platform::Answer::Ok);
    open();
    wizard->cmdNext->click();
    wizard->List1->setCurrentRow(2); // COM2
    wizard->cmdNext->click();
    wizard->cmdNext->click();
    lineEventAndProgram();
    port->unplug();
    wizard->timReceiveFile_Timer();
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_EQ(prompts.seen()[0].text, "Port COM2 Is Not Open");
    EXPECT_EQ(prompts.seen()[0].icon, platform::Icon::Critical);
    EXPECT_EQ(prompts.seen()[0].title, "Lumvo");
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
    EXPECT_FALSE(wizard->receiveTickRunning());
    EXPECT_EQ(mainPort.calls, (QStringList{"close", "lamps"}));
    EXPECT_EQ(storedKeys("Machine2"), (QStringList{"-", "-", "-", "-", "-", "-"}));
}

TEST_F(WizardTest, HelpAsksForTheWizardsTopic) {
    open();
    wizard->cmdHelp->click();
    ASSERT_EQ(mainWindow.helpKeys.size(), 1);
    EXPECT_EQ(mainWindow.helpKeys[0].windowName, "frmWizard");
    EXPECT_EQ(mainWindow.helpKeys[0].keyCode, 112);
    EXPECT_EQ(mainWindow.helpKeys[0].shift, 0);
    EXPECT_EQ(mainWindow.helpKeys[0].helpWindow, "o");
}

// Also run at scale 2 (see tests/CMakeLists.txt).
TEST_F(WizardTest, NoCaptionOfAnyStepIsCutAtDesktopFontSizes) {
    const QFont desktop = QApplication::font();
    for (const int points : {9, 11, 13}) {
        QFont font = desktop;
        font.setPointSize(points);
        QApplication::setFont(font);
        open();
        wizard->show();
        for (int step = 0; step < 5; ++step) {
            if (step == 4)
                lineEventAndProgram();
            if (step > 0)
                wizard->cmdNext->click();
            QApplication::processEvents();
            EXPECT_EQ(test::cutCaptions(wizard.get()).join(" | ").toStdString(), "")
                << "step " << step + 1 << " at " << points;
        }
        wizard.reset();
    }
    QApplication::setFont(desktop);
}

// ---- The analyzer on its page ----

TEST_F(WizardTest, TheStartThrowsAwayAQuarterSecondOfInputThenAppliesTheFirstCandidate) {
    open();
    wizard->optBits[1]->setChecked(true);
    wizard->lstSpeed->setCurrentRow(2);
    wizard->cmdNext->click();
    wizard->cmdNext->click();
    port->receive("noise as the lines rise");
    // More noise a tenth of a second into the start.
    const auto startedAt = clock.monotonic();
    bool noisy = false;
    clock.onAdvance([&](std::chrono::milliseconds now) {
        if (!noisy && now - startedAt >= 100ms) {
            noisy = true;
            port->receive("\xFF\xFE more noise");
        }
    });
    wizard->cmdNext->click();
    clock.onAdvance({});
    EXPECT_TRUE(noisy);
    EXPECT_GE(clock.monotonic() - startedAt, 250ms);
    EXPECT_EQ(port->inputCount(), 0);
    EXPECT_EQ(port->settings(), "19200,E,8,2");
    EXPECT_EQ(port->fixedOption("analyzerStart").toBool(), false);
    EXPECT_EQ(port->handshaking(), 0); // the analyzer's handshaking 4 counts as none on the port
    EXPECT_TRUE(port->rts());
    EXPECT_TRUE(port->dtr());
    EXPECT_EQ(wizard->lblStart->text(), "Waiting For Data...");
    EXPECT_EQ(wizard->cmdStart->text(), "&Stop");
    EXPECT_FALSE(wizard->cmdQuit->isEnabled());
    EXPECT_TRUE(wizard->receiveTickRunning());
    EXPECT_TRUE(wizard->blinkRunning());
    wizard->timReceiveFile_Timer();
    EXPECT_TRUE(wizard->Text1->toPlainText().isEmpty());

    // Stop keeps what the display holds; Start runs the group again from its first candidate.
    punch("O1000\r\n");
    wizard->cmdStart->click();
    EXPECT_FALSE(wizard->receiveTickRunning());
    EXPECT_FALSE(wizard->blinkRunning());
    EXPECT_EQ(wizard->cmdStart->text(), "&Start");
    EXPECT_EQ(wizard->cmdStart->toolTip(), "Start Protocol Analyzer");
    EXPECT_TRUE(wizard->cmdQuit->isEnabled());
    EXPECT_EQ(wizard->Text1->toPlainText(), "O1000\n");
}

TEST_F(WizardTest, LineErrorsSwitchTheCandidateOnlyOnTheAnalyzerPage) {
    const struct {
        int code;
        bool switches;
    } codes[] = {{1001, true}, {1004, true},  {1005, true},  {1006, true},  {1008, true},
                 {1009, true}, {1002, false}, {1003, false}, {1007, false}, {1010, false}};
    open();
    toAnalyzer();
    for (const auto& c : codes) {
        SCOPED_TRACE(c.code);
        const QString before = port->settings();
        const int candidate = wizard->analysis().candidateIndex;
        port->injectLineError(c.code);
        EXPECT_EQ(port->settings() != before, c.switches);
        EXPECT_EQ(wizard->analysis().candidateIndex, c.switches ? candidate + 1 : candidate);
        if (c.switches) {
            EXPECT_EQ(wizard->lblStart->text(), "Analyzing Next...");
        }
    }
    EXPECT_EQ(port->settings(), "4800,N,7,2"); // six switches from 2400,E,7,2

    // Back to the guess page, and on the result page: errors switch nothing.
    wizard->cmdBack->click();
    port->injectLineError(1004);
    EXPECT_EQ(port->settings(), "4800,N,7,2");
    wizard->cmdNext->click();
    lineEventAndProgram();
    wizard->cmdNext->click();
    const QString result = port->settings();
    port->injectLineError(1001);
    EXPECT_EQ(port->settings(), result);
}

TEST_F(WizardTest, NextNeedsALineEventMoreThan200CharactersAndFiveQuietSeconds) {
    const struct {
        const char* what;
        bool lineEvent;
        int characters; // as the display counts them, a line end as CR LF
        std::chrono::milliseconds quiet;
        bool next;
        bool nearMidnight = false; // the quiet seconds run past midnight
    } cases[] = {
        {"all three", true, 201, 5001ms, true},
        {"all three across midnight", true, 300, 6s, true, true},
        {"no line event", false, 5000, 60s, false},
        {"200 characters", true, 200, 60s, false},
        {"five seconds exactly", true, 1000, 5000ms, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        toAnalyzer();
        if (c.nearMidnight)
            clock.setWall(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 58)));
        if (c.lineEvent)
            port->setDsr(false);
        punch(program(c.characters));
        clock.advance(c.quiet);
        wizard->timReceiveFile_Timer();
        EXPECT_EQ(wizard->cmdNext->isEnabled(), c.next);
        EXPECT_TRUE(wizard->cmdBack->isEnabled());
        EXPECT_TRUE(wizard->cmdCancle->isEnabled());
        wizard.reset();
    }
}

TEST_F(WizardTest, TheDisplayDropsItsFirst4096CharactersOnceOver16000) {
    open();
    toAnalyzer();
    QByteArray first(16001, 'X');
    for (int i = 0; i < first.size(); ++i)
        first[i] = char('A' + i % 26);
    punch(first);
    ASSERT_EQ(wizard->Text1->toPlainText().size(), 16001);
    punch("N10");
    EXPECT_EQ(wizard->Text1->toPlainText(), QString::fromLatin1(first.mid(4096)) + "N10");
    // Data show the settings they came in at.
    EXPECT_EQ(wizard->lblStart->text(), "2400,E,7,2");
    EXPECT_EQ(wizard->Label4->text(), "Data received FROM your CNC...");
}

TEST_F(WizardTest, TheStatusBlinksDarkRedAndBlackStartingBlack) {
    open();
    toAnalyzer();
    QStringList colours;
    for (int i = 0; i < 3; ++i) {
        wizard->Timer1_Timer();
        colours << wizard->lblStart->styleSheet();
    }
    EXPECT_EQ(colours, (QStringList{"color: black;", "color: rgb(192, 0, 0);", "color: black;"}));
}
