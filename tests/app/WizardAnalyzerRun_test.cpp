// The wizard's analyzer from end to end: on the virtual clock against a machine punching at its true settings
// through a UART model that garbles as a real one does, and over pseudo-terminals against the simulated control.
#include "app/frmProperties.h"
#include "app/frmWizard.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/FakeSerialPort.h"
#include "platform/PortMap.h"
#include "platform/SerialPort.h"
#include "platform/TermiosSerialPort.h"
#include "seriallink/PortLayer.h"
#include "support/PunchingMachine.h"
#include "support/ScriptedPrompts.h"
#include "support/SimulatedControl.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace lumvo;
using namespace std::chrono_literals;

namespace {

QStringList (*const noDevices)() = [] { return QStringList(); };

class MainPort final : public PropertiesPort {
public:
    int keepAliveDefaultValue() override { return 1; }
    bool isComPortUsb(int) override { return false; }
    QString portName() override { return "COM1"; }
    void closePortNow() override {}
    void openPortSilent() override {}
    void setBreakOutBoxLights() override {}
};

// A short program as a machine punches it, its lines ending in LF only.
const QByteArray program = "%\nO1000 (BRACKET)\nN10 G90 G54 G00 X0 Y0\nN20 S1200 M03\nN30 G01 X10. F200\n"
                           "N40 Y10.\nN50 X0\nN60 Y0\nN70 M30\n%\n";

QStringList storedKeys(const QString& section) {
    QStringList keys;
    for (const char* key : {"iBaudrate", "iParity", "iDataLength", "iStopBits", "EOBSend", "CommPort"})
        keys << GetSettingX(section, key, "-");
    return keys;
}

class WizardAnalyzerRun : public ::testing::Test {
protected:
    WizardAnalyzerRun() {
        platform::PortMap::setDiscovery(noDevices);
        programState().keepAlive = 0;
        programState().machineSection = "Machine1";
        for (int k = 1; k <= 64; ++k)
            mainAll.addItem(QStringLiteral("CNC %1").arg(k));
        for (int k : {1, 4})
            mainVisible.addItem(QStringLiteral("CNC %1").arg(k), k - 1);
        mainVisible.setCurrentIndex(0);
    }
    ~WizardAnalyzerRun() override { platform::PortMap::setDiscovery(nullptr); }

    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    QComboBox mainAll;
    QComboBox mainVisible;
    MainPort mainPort;
};

// On the virtual clock: a machine on COM2 punches the program round and round at its settings while the
// operator walks the wizard to its analyzer with the given first guess.
class VirtualLineRun : public WizardAnalyzerRun {
protected:
    VirtualLineRun() {
        folder.write("ttyS1", "");
        SaveSettingX("Ports", "COM2", folder.file("ttyS1"));
    }

    void start(const QString& machineSettings, bool eightBits) {
        auto owned = std::make_unique<platform::FakeSerialPort>();
        port = owned.get();
        wizard = std::make_unique<frmWizard>(WizardLinks{&mainAll, &mainVisible, &mainPort}, std::move(owned));
        wizard->cmbCNC->setCurrentIndex(1); // machine 4
        wizard->cmdNext->click();
        ASSERT_EQ(wizard->List1->currentItem()->text(), "COM2");
        ASSERT_TRUE(port->isOpen());
        machine = std::make_unique<test::PunchingMachine>(*port, clock, machineSettings, program,
                                                          test::PunchingMachine::Repeat::Loop);
        wizard->optBits[eightBits ? 1 : 0]->click();
        wizard->cmdNext->click();
        logMark = port->log().size();
        wizard->cmdNext->click(); // the analyzer starts
        ASSERT_EQ(wizard->currentStep(), 3);
    }
    // Receive ticks every 100 ms until the analyzer offers Next, for at most the given time.
    bool analyzeUntilNextIsOffered(std::chrono::seconds limit) {
        for (auto waited = 0ms; waited < limit; waited += 100ms) {
            clock.advance(100ms);
            wizard->timReceiveFile_Timer();
            if (wizard->cmdNext->isEnabled())
                return true;
        }
        return false;
    }
    // The settings the analyzer put on the port since it started, in order.
    QStringList appliedSettings() const {
        QStringList applied;
        for (size_t k = logMark; k < port->log().size(); ++k)
            if (port->log()[k].what == "settings")
                applied << port->log()[k].value.toString();
        return applied;
    }

    test::VirtualClock clock;
    platform::FakeSerialPort* port = nullptr;
    std::unique_ptr<frmWizard> wizard;
    std::unique_ptr<test::PunchingMachine> machine;
    size_t logMark = 0;
};

} // namespace

TEST_F(VirtualLineRun, A4800E72MachineIsFoundPastTheGarbled2400CandidatesAndStored) {
    start("4800,E,7,2", false);
    ASSERT_TRUE(analyzeUntilNextIsOffered(60s));

    // Every 2400 candidate met framing or parity errors and was left; 4800,E,7 reads the machine cleanly.
    const QStringList applied = appliedSettings();
    ASSERT_GE(applied.size(), 5);
    EXPECT_EQ(applied.mid(0, 5), (QStringList{"2400,E,7,2", "2400,E,7,1", "2400,N,7,2", "2400,N,7,1", "4800,E,7,2"}));
    EXPECT_TRUE(applied.last() == "4800,E,7,2" || applied.last() == "4800,E,7,1") << applied.join(" ").toStdString();
    EXPECT_TRUE(wizard->Text1->toPlainText().contains("N30 G01 X10. F200\nN40 Y10.\n"));

    wizard->cmdNext->click();
    EXPECT_TRUE(wizard->lblSettings->text().startsWith("The DNC wizard has detected the protocol to be 4800,E,7,"))
        << wizard->lblSettings->text().toStdString();
    EXPECT_TRUE(wizard->lblSettings->text().endsWith("End Of Block Detected As LF"));
    ASSERT_TRUE(wizard->cmdStore->isEnabled());
    wizard->cmdStore->click();
    const QStringList keys = storedKeys("Machine4");
    EXPECT_EQ(keys.mid(0, 3), (QStringList{"5", "1", "2"}));
    EXPECT_TRUE(keys[3] == "0" || keys[3] == "1");
    EXPECT_EQ(keys.mid(4), (QStringList{"2", "1"})); // LF, COM2
    EXPECT_EQ(storedKeys("Machine1"), (QStringList{"-", "-", "-", "-", "-", "-"}));
}

TEST_F(VirtualLineRun, A19200MachineTakesTheAnalyzerToTheFastGroupAfterElevenPasses) {
    start("19200,E,7,2", false);
    // Every average candidate misreads the machine; each line error moves the analyzer on. The machine's
    // characters follow each other without a gap, so a UART that starts over in the middle of one may take a
    // data bit for a start bit at the right rate too: the fast group is reached, not necessarily settled.
    for (auto waited = 0ms; waited < 120s && wizard->analysis().speedGroup != 2; waited += 100ms) {
        clock.advance(100ms);
        wizard->timReceiveFile_Timer();
    }
    ASSERT_EQ(wizard->analysis().speedGroup, 2);
    EXPECT_EQ(wizard->lstSpeed->currentRow(), 2);

    // Eleven passes through the average group's twelve candidates, then straight on to the fast group's first.
    const QStringList applied = appliedSettings();
    ASSERT_GT(applied.size(), 11 * 12);
    for (int k = 0; k < 11 * 12; ++k)
        EXPECT_EQ(applied[k], wizard->analysis().candidate(17 + k % 12).toUpper()) << k;
    EXPECT_TRUE(applied[0].startsWith("2400,") && applied[11].startsWith("9600,"));
    EXPECT_EQ(applied[11 * 12], "19200,E,7,2");
}

TEST_F(VirtualLineRun, A7E1MachineReadWithEightBitsEndsInTheGarbageVerdict) {
    start("4800,E,7,1", true);
    ASSERT_TRUE(analyzeUntilNextIsOffered(60s));
    // Eight data bits without parity take the machine's parity bit as bit 7: no line error, but no program.
    EXPECT_TRUE(appliedSettings().last().startsWith("4800,N,8,")) << appliedSettings().last().toStdString();

    wizard->cmdNext->click();
    EXPECT_TRUE(wizard->lblSettings->text().startsWith(
        "The DNC wizard has detected data from the CNC but it appears to be garbage"));
    EXPECT_FALSE(wizard->cmdStore->isEnabled());
    prompts.answer(platform::Answer::Yes);
    wizard->cmdNext->click(); // Finish: Yes stores nothing
    EXPECT_EQ(storedKeys("Machine4"), (QStringList{"-", "-", "-", "-", "-", "-"}));
}

TEST_F(WizardAnalyzerRun, OverPseudoTerminalsTheWizardListsTheMappedPortsAndShowsWhatTheControlPunches) {
    test::SimulatedControl com2, com12;
    SaveSettingX("Ports", "COM2", com2.devicePath());
    SaveSettingX("Ports", "COM12", com12.devicePath());
    SaveSettingX("Ports", "COM5", folder.file("unplugged"));

    frmWizard wizard(WizardLinks{&mainAll, &mainVisible, &mainPort}, makeSerialPort());
    wizard.cmdNext->click();
    QStringList listed;
    for (int i = 0; i < wizard.List1->count(); ++i)
        listed << wizard.List1->item(i)->text();
    EXPECT_EQ(listed, (QStringList{"COM12", "COM2"}));

    wizard.List1->setCurrentRow(1);
    ASSERT_TRUE(wizard.SaxComm1().isOpen());
    wizard.cmdNext->click();
    wizard.cmdNext->click(); // the analyzer starts on its first candidate
    ASSERT_EQ(wizard.currentStep(), 3);
    ASSERT_TRUE(com2.waitFor([&] { return com2.lineState().baud == 2400; }));
    // A pseudo-terminal keeps the rate but always reads eight bits without parity.
    EXPECT_EQ(wizard.SaxComm1().settings(), "2400,E,7,2");

    com2.punch(program, 200us);
    ASSERT_TRUE(com2.waitFor([&] { return com2.punched().size() >= 3000; }));
    com2.stopPunching();
    const QByteArray punched = com2.punched();
    // The display shows each LF as a line end of its own, and nothing else changes.
    const QString expected = QString::fromLatin1(punched);
    const bool shown = com2.waitFor([&] {
        QApplication::processEvents();
        wizard.timReceiveFile_Timer();
        return wizard.Text1->toPlainText().size() >= expected.size();
    });
    ASSERT_TRUE(shown);
    EXPECT_EQ(wizard.Text1->toPlainText(), expected);
    wizard.cmdCancle->click();
}
