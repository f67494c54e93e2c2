/*
 * Exercises the machine settings dialog end to end: a test seeds the settings file and
 * programState(), builds a real dialog, changes its widgets, presses OK or Cancel and then
 * compares what came out. Results are read from three places, namely the settings file in a
 * temporary program folder, the cached values in programState(), and the ordered call logs of the
 * fakes standing in for the serial port and the companion programs. The dialog reads its keys when
 * it is built, so stored values, links and program files must be in place before open() is called.
 * Message boxes are answered from a script, and modal windows are handled by steps queued before
 * the call that shows them. The later tests show the dialog on screen and check focus, sizes,
 * caption fit and column alignment.
 */
#include "app/PortLayerLink.h"
#include "app/frmProperties.h"
#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/frmLanguage.h"
#include "foundation/ui/modLanguage.h"
#include "machines/MachineProfile.h"
#include "platform/FakeSerialPort.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "seriallink/PortLayer.h"
#include "support/CutCaptions.h"
#include "support/ModalDriver.h"
#include "support/RecordingCaptions.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <functional>

using namespace lumvo;

namespace {

// Logs closing, opening and lamp updates as strings in one list, so a test can compare the exact
// order of port actions and not merely the final state.
class FakePort final : public PropertiesPort {
public:
    int keepAliveDefaultValue() override { return keepAliveDefault; }
    // Port numbers count from 1 while the port list counts from 0: usbPort = 4 matches list row 3.
    // The default 0 therefore matches no listed port, and tests that don't set it see no USB
    // adapter.
    bool isComPortUsb(int portNumber) override { return portNumber == usbPort; }
    QString portName() override { return name; }
    void closePortNow() override {
        calls << "close";
        open = false;
    }
    // CommPort holds a zero-based index, so a stored "2" becomes COM3, and a missing or
    // non-numeric value becomes COM1. Because the name is read from the settings at call time, the
    // logged "open COM3" also proves that the dialog stored CommPort before it opened the port.
    void openPortSilent() override {
        // Opens on the port the profile names at this moment, as the real port layer does.
        name = QStringLiteral("COM%1").arg(GetSettingX(programState().machineSection, "CommPort", "0").toInt() + 1);
        calls << "open " + name;
        open = true;
    }
    void setBreakOutBoxLights() override { calls << "lamps"; }

    int keepAliveDefault = 1;
    int usbPort = 0;
    QString name = "COM1";
    bool open = false;
    QStringList calls;
};

// Launches nothing: requests are logged and answered with canned results, so the tests can check
// which program would have been started and with what arguments.
class FakeCompanions final : public PropertiesCompanions {
public:
    std::optional<int> detectPort(QWidget*, const QStringList&, int) override { return std::nullopt; }
    void showXmodemPad(QWidget*) override {}
    void showUsbNotice(QWidget*, const QString& text) override { usbNotices << text; }
    // Only MONITOR is answered with a program to start; another tool gets a default
    // CompanionStart. That lets a test see that the dialog calls startProgram for the one answer
    // and not for the other.
    CompanionStart runWirelessTool(const QString& tool, const QString& address) override {
        calls << tool + " " + address;
        CompanionStart start;
        if (tool == "MONITOR") {
            start.outcome = CompanionStart::Outcome::Start;
            start.program = "/opt/nodewatch";
        }
        return start;
    }
    // Answers with a program to start whatever it is asked, which leaves startProgram as the one
    // place where a failed launch can be simulated. The path of the settings file is kept so that
    // a test can open that file after the button press has returned.
    CompanionStart buildFtpCommandLine(const QString& kind, const QString& direction, const QString& file,
                                       const QString& settingsFile) override {
        settingsSeen = settingsFile;
        settingsBytes = QFile(settingsFile).open(QIODevice::ReadOnly) ? readAll(settingsFile) : QByteArray();
        calls << kind + " " + direction + " " + file;
        CompanionStart start;
        start.outcome = CompanionStart::Outcome::Start;
        start.program = "/opt/lumvo/lumvo-ftp";
        start.arguments << "?!?3?U?" + settingsFile;
        return start;
    }
    bool startProgram(const CompanionStart& start) override {
        calls << "start " + start.commandLine();
        return startWorks;
    }
    static QByteArray readAll(const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QStringList calls;
    QStringList usbNotices;
    QString settingsSeen;
    QByteArray settingsBytes;
    // When false, startProgram still logs the attempt but reports failure, which drives the dialog
    // into its error message and its cleanup.
    bool startWorks = true;
};

// Shared setup for the dialog tests. links holds plain pointers to objects owned here or by the
// test, so whatever it points to must outlive the dialog; dialogs are locals or temporaries of the
// test body and are gone before these members are destroyed. A test that needs other links changes
// them before open().
class PropertiesTest : public ::testing::Test {
protected:
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    FakePort port;
    QComboBox cmbCNC;
    QComboBox cmbCNCVisible;
    PropertiesLinks links;

    void SetUp() override {
        // No settings file yet: what the tests read back is what the dialog wrote (its port is a fake).
        QFile::remove(folder.file("lumvo-settings.ini"));
        // Section number and list row name the same machine: Machine3 is row 2 of cmbCNC. Changing
        // one without the other would make the dialog show one machine's name with another's keys.
        programState().machineSection = "Machine3";
        for (int i = 1; i <= 4; ++i)
            cmbCNC.addItem(QStringLiteral("CNC %1").arg(i), -1);
        cmbCNC.setCurrentIndex(2);
        // The visible list has a single row whose data, 2, is the machine's row in cmbCNC. The two
        // lists thus have different row numbers for one machine, and renaming it has to reach row
        // 2 in one and row 0 in the other.
        cmbCNCVisible.addItem("CNC 3", 2);
        cmbCNCVisible.setCurrentIndex(0);
        links.port = &port;
        // Kept apart from the program folder itself, so that a file lying in the program folder
        // isn't mistaken for an installed companion program.
        links.programsFolder = folder.root() + "/bin";
        QDir().mkpath(links.programsFolder);
    }
    // Builds a fresh dialog without a parent, owned by the caller. Used as a temporary, as in
    // open()->cmdOK_Click(), the dialog lives until the end of that statement.
    std::unique_ptr<frmProperties> open() {
        return std::make_unique<frmProperties>(&cmbCNC, &cmbCNCVisible, nullptr, links);
    }
    // An empty file with the owner's execute bit is enough, since the fakes never run it. A failed
    // ASSERT_TRUE leaves this helper and not the calling test, although the failure is still
    // recorded.
    void installFtpProgram() {
        QFile program(links.programsFolder + "/lumvo-ftp");
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
    }
    QByteArray settings() const { return folder.read("lumvo-settings.ini"); }
    void store(const QString& key, const QString& value) { SaveSettingX("Machine3", key, value); }
    // The fallback text tells a key that was never written from one that was written empty, which
    // a plain empty default could not do.
    QString stored(const QString& key) { return GetSettingX("Machine3", key, "(missing)"); }
    // Sends press and release straight to the widget, so the dialog need not be shown. The release
    // carries no held buttons, as Qt reports it once the last button is up.
    static void click(QWidget* w) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
};

// Turns CR LF into LF, so that a comparison through it is about keys, values and their order and
// not about line ends.
QByteArray normalised(QByteArray bytes) {
    return bytes.replace("\r\n", "\n");
}

} // namespace

// With no settings file, pressing OK has to write the whole profile from defaults. Comparing the
// complete text makes the order of the keys part of the check, so adding or moving a saved key
// means updating the fixture.
TEST_F(PropertiesTest, FirstStartWritesTheDefaultProfileInSaveOrder) {
    auto dialog = open();
    dialog->click_OK();
    QByteArray expected = test::fixture("frmProperties/first-start-machine3.ini");
    // The temporary folder has another path on each run, so the fixture carries a placeholder that
    // is filled in just before the comparison.
    expected.replace("{programFolder}", platform::programFolder().toUtf8());
    EXPECT_EQ(normalised(settings()).toStdString(), expected.toStdString());
    EXPECT_EQ(port.calls, QStringList{"open COM1"}); // the default keeps the port alive
    EXPECT_EQ(programState().keepAlive, 1);
    EXPECT_EQ(cmbCNCVisible.toolTip(), "4800,E,7,2");
}

TEST_F(PropertiesTest, AMachineWithoutKeysShowsTheCataloguesDefaults) {
    auto dialog = open();
    // Every list holds the catalogue's items and shows the catalogue's default.
    const std::pair<QString, QComboBox*> lists[] = {
        {"iBaudrate", dialog->cboSpeed},
        {"iParity", dialog->cboParity},
        {"iDataLength", dialog->cboDataBits},
        {"iStopBits", dialog->cboStopBits},
        {"CommPort", dialog->cboPort},
        {"FlowMethod", dialog->cmbFlowMethod},
        {"InBufferSize", dialog->cmbBufferSize[0]},
        {"OutBufferSize", dialog->cmbBufferSize[1]},
        {"CharacterSet", dialog->cmbCharacterSet},
        {"EOBSend", dialog->cmbEOB[0]},
        {"EOBReceive", dialog->cmbEOB[1]},
        {"WaitAfterSending", dialog->cmbWaitClosePort},
        {"LineDelay", dialog->cmbDelay[0]},
        {"IPWait", dialog->cmbIPWaitTime},
        {"CharacterDelay", dialog->cmbDelay[1]},
        {"DripFeedPacketSize", dialog->cmbDripfeedPacket},
        {"HeaderReceive", dialog->cmbStrip[0]},
        {"TrailerReceive", dialog->cmbStrip[1]},
        {"WaitForXON", dialog->cmbXON},
        {"Discard", dialog->cmbDiscardType},
        {"WaitAfterReceive", dialog->cmbWaitReceive},
        {"RefreshRate", dialog->cmbRefreshRate},
        {"ReceiveChunk", dialog->cmbLargeFiles},
        {"FanucBefore", dialog->cmbWordBefore},
        {"FanucAfter", dialog->cmbWordAfter},
        {"FanucLaunch", dialog->cmbOpenFanuc},
        {"IgnoreBlockType", dialog->cmbIgnoreBlocks},
        {"SwapO", dialog->cmbFanusSwapO},
    };
    // The key catalogue is the single source for the items, the control name and the default, so a
    // row here breaks when a list is filled from elsewhere or bound to the wrong key. The default
    // is stored as text, which is why the index is converted before comparing.
    for (const auto& [key, list] : lists) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        EXPECT_EQ(items, machineKeyList(key)->items) << qPrintable(key);
        EXPECT_EQ(list->objectName(), machineKeyList(key)->control) << qPrintable(key);
        EXPECT_EQ(QString::number(list->currentIndex()), machineKeyDefault(key)) << qPrintable(key);
    }
    // The flow control is a list widget and not a combo box, so it can't join the table above and
    // is checked by its row count and current row.
    EXPECT_EQ(dialog->lstFlowControl->count(), 7);
    EXPECT_EQ(dialog->lstFlowControl->currentRow(), 1);
    EXPECT_EQ(dialog->Text1->text(), "CNC 3");
    EXPECT_EQ(dialog->txtIgnore->text(), "%");
    EXPECT_EQ(dialog->txtTimeOut->text(), "600");
    EXPECT_EQ(dialog->txtFTP[3]->text(), "21");
    EXPECT_EQ(dialog->txtExt[0]->text(), "TXT");
    EXPECT_EQ(dialog->txtDirs[1]->toolTip(), platform::programFolder());
    EXPECT_TRUE(dialog->chkPassive->isChecked());
    EXPECT_TRUE(dialog->optBrowse[0]->isChecked());
    // What the defaults show and hide.
    EXPECT_TRUE(dialog->Command3->isHidden());
    EXPECT_TRUE(dialog->cmdCustomEOB[0]->isHidden());
    EXPECT_TRUE(dialog->cmdCustomEOB[1]->isHidden());
    EXPECT_FALSE(dialog->chkStrip[0]->isEnabled());
    EXPECT_FALSE(dialog->chkStrip[1]->isEnabled());
    EXPECT_TRUE(dialog->Frame11->isHidden());
    EXPECT_EQ(dialog->cmbEOB[1]->toolTip(), "{Auto}");
    EXPECT_EQ(dialog->lblCaption[2]->text(), "Strip Everything Before :");
    EXPECT_EQ(dialog->txtFTP[2]->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dialog->SSTab1->isTabVisible(6)); // no FTP program
    // Nothing is written by opening the dialog.
    EXPECT_TRUE(settings().isEmpty());
}

// Loading and saving must be exact inverses: a value that is dropped, reformatted or reordered on
// the way shows up as a difference. The texts are compared without normalising, so the line ends
// count as well.
TEST_F(PropertiesTest, AStoredProfileComesBackUnchangedThroughOk) {
    QByteArray profile = test::fixture("frmProperties/stored-machine3.ini");
    folder.write("lumvo-settings.ini", profile);
    programState().folderBrowserType = 1;
    // The profile selects Com5, so the port already has the chosen name and the expected calls
    // contain no move to another port.
    port.name = "COM5";
    cmbCNC.setItemText(2, "Mill 3");
    auto dialog = open();
    EXPECT_EQ(dialog->cboPort->currentText(), "Com5");
    EXPECT_FALSE(dialog->Command3->isHidden()); // Haas Xmodem
    EXPECT_TRUE(dialog->chkStrip[0]->isEnabled());
    EXPECT_EQ(dialog->lblCaption[2]->text(), "Strip Everything Before (Keeping) :");
    EXPECT_FALSE(dialog->Frame11->isHidden());
    EXPECT_EQ(dialog->cmbEOB[0]->toolTip(), "Custom EOB Set To ASCIIs - \"13,10\"");
    EXPECT_FALSE(dialog->cmdCustomEOB[0]->isHidden());
    dialog->click_OK();
    // If OK was refused, the prompts printed with the failure say which check stopped it.
    EXPECT_EQ(dialog->result(), QDialog::Accepted) << qPrintable(prompts.texts().join("|"));
    EXPECT_EQ(settings().toStdString(), profile.toStdString());
    EXPECT_EQ(port.calls, QStringList{"close"} << "lamps"); // KeepAlive=0 closes the port
}

// Covers an index past the end, a negative one and text that is no number. All three leave the
// list without a selection, and saving writes -1 instead of the original value. Every round stores
// its three keys anew, so what the previous round saved doesn't matter.
TEST_F(PropertiesTest, AStoredIndexOutsideItsListOrNotANumberIsSavedAsNoChoice) {
    for (const QString& value : {QString("31"), QString("-3"), QString("abc")}) {
        store("WaitAfterSending", value);
        store("iParity", value);
        store("Handshaking", value);
        auto dialog = open();
        EXPECT_EQ(dialog->cmbWaitClosePort->currentIndex(), -1) << qPrintable(value);
        EXPECT_EQ(dialog->lstFlowControl->currentRow(), -1) << qPrintable(value);
        dialog->click_OK();
        EXPECT_EQ(stored("WaitAfterSending"), "-1") << qPrintable(value);
        EXPECT_EQ(stored("iParity"), "-1") << qPrintable(value);
    }
}

// OK has to validate the four code lists before it writes or renames anything. Each round breaks
// one list, checks that the refusal left no trace, then repairs it in the same dialog and checks
// that the second OK goes through.
TEST_F(PropertiesTest, AnInvalidCodeListSelectsItsTabPaintsItRedAndWritesNothing) {
    struct Case {
        int box; // 0 txtHeader(0), 1 txtTrailer(0), 2 txtHeader(1), 3 txtTrailer(1)
        int tab;
        QString message;
    };
    const Case cases[] = {
        {0, 1, "Send Before File - Invalid String Configuration"},
        {1, 1, "Send After File - Invalid String Configuration"},
        {2, 2, "Send Before Receiving File - Invalid String Configuration"},
        {3, 2, "Send After Receiving File - Invalid String Configuration"},
    };
    // Gives the file some content, so that the later comparison would notice a rewrite as well as
    // a newly created file.
    store("Alias", "Old Name");
    const QByteArray before = settings();
    for (const Case& c : cases) {
        cmbCNC.setItemText(2, "CNC 3");
        auto dialog = open();
        QLineEdit* boxes[4] = {dialog->txtHeader[0], dialog->txtTrailer[0], dialog->txtHeader[1],
                               dialog->txtTrailer[1]};
        // Both nested tab sets are moved off their first page, so that finding page 0 in front
        // afterwards proves the refusal brought it there.
        dialog->SSTab2->setCurrentIndex(2);
        dialog->SSTab3->setCurrentIndex(1);
        dialog->Text1->setText("New Name");
        dialog->cboSpeed->setCurrentIndex(9);
        for (QLineEdit* box : boxes)
            box->setText("13,10");
        boxes[c.box]->setText("X");
        // Box 3 is checked last, so breaking it as well shows that the check stops at the first
        // error: with box 0 bad, the one message names the send header and says nothing of the
        // other list.
        if (c.box < 3)
            boxes[3]->setText("Y"); // only the first bad list is reported
        prompts.answer(platform::Answer::Ok);
        dialog->click_OK();
        EXPECT_EQ(prompts.lastText(), c.message);
        EXPECT_EQ(dialog->SSTab1->currentIndex(), c.tab);
        // Tab 1 carries the nested pages for sending and tab 2 those for receiving, so the tab of
        // the case decides which nested set is looked at.
        EXPECT_EQ((c.tab == 1 ? dialog->SSTab2 : dialog->SSTab3)->currentIndex(), 0);
        EXPECT_TRUE(boxes[c.box]->styleSheet().contains("red"));
        EXPECT_EQ(dialog->result(), 0); // still open
        EXPECT_EQ(settings(), before);
        EXPECT_EQ(cmbCNC.itemText(2), "CNC 3");
        // The next press paints every box white again before it checks.
        boxes[c.box]->setText("");
        // An empty list counts as valid. Both boxes that may have been broken are emptied, while
        // the others keep 13,10, so the second OK has nothing left to refuse.
        boxes[3]->setText("");
        dialog->click_OK();
        EXPECT_TRUE(boxes[c.box]->styleSheet().contains("white"));
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(cmbCNC.itemText(2), "New Name");
        EXPECT_EQ(cmbCNCVisible.itemText(0), "New Name");
        EXPECT_EQ(stored("iBaudrate"), "9");
        // The accepted OK has rewritten the file; putting the old content back lets the next round
        // compare against the same starting point.
        folder.write("lumvo-settings.ini", before);
    }
    // Four cases give four prompts, which also proves that none of the accepted presses asked
    // anything.
    EXPECT_EQ(prompts.seen().size(), 4u);
}

// Changes the character set, the flow method, the port and the keep-alive tick together with one
// invalid list. If OK updated any of these before validating, the running program would work with
// settings that were never saved.
TEST_F(PropertiesTest, ARefusedOkChangesNoCachedValueAndNoPort) {
    auto& state = programState();
    state.characterSet = 0;
    state.flowMethod = 1;
    state.keepAlive = 1;
    auto dialog = open();
    dialog->cmbCharacterSet->setCurrentIndex(1);
    dialog->cmbFlowMethod->setCurrentIndex(0);
    dialog->cboPort->setCurrentIndex(3);
    dialog->chkKeepAlive->setChecked(false);
    dialog->txtTrailer[1]->setText("X");
    prompts.answer(platform::Answer::Ok);
    dialog->click_OK();
    EXPECT_EQ(state.characterSet, 0);
    EXPECT_EQ(state.flowMethod, 1);
    EXPECT_EQ(state.keepAlive, 1);
    EXPECT_TRUE(port.calls.isEmpty());
    EXPECT_TRUE(settings().isEmpty());
}

TEST_F(PropertiesTest, TheFtpTabShowsOnlyWithTheFtpProgramBesideOurs) {
    folder.write("ftp.exe", ""); // a Windows program in the program folder counts for nothing
    EXPECT_FALSE(open()->SSTab1->isTabVisible(6));
    installFtpProgram();
    EXPECT_TRUE(open()->SSTab1->isTabVisible(6));
}

// Covers the combinations of old keep-alive state, new tick and port change. The file carries over
// from round to round, so every case sets both the port and the tick itself and relies on nothing
// loaded.
TEST_F(PropertiesTest, KeepAliveOpensClosesAndMovesThePort) {
    struct Case {
        int keepAliveBefore;
        QString portShown;
        bool keepAliveTicked;
        int choosePort;
        QStringList calls;
    };
    // Choosing row 4 while COM1 is kept alive means a move to COM5: the old port is closed, COM5
    // is opened, and after saving it is opened once more. Choosing row 1 while COM2 is already
    // shown is no move, so there is just the final open. Without the tick the port is closed and
    // the lamps are refreshed, whatever row was chosen.
    const Case cases[] = {
        {0, "COM1", true, 2, {"open COM3"}},
        {1, "COM1", false, 0, {"close", "lamps"}},
        {1, "COM1", true, 4, {"close", "open COM5", "open COM5"}}, // moved before the other keys, then reopened
        {1, "COM2", true, 1, {"open COM2"}},
        {0, "COM1", false, 6, {"close", "lamps"}},
    };
    for (const Case& c : cases) {
        programState().keepAlive = c.keepAliveBefore;
        port.name = c.portShown;
        port.calls.clear();
        auto dialog = open();
        dialog->cboPort->setCurrentIndex(c.choosePort);
        dialog->chkKeepAlive->setChecked(c.keepAliveTicked);
        dialog->click_OK();
        EXPECT_EQ(port.calls, c.calls) << c.choosePort;
        EXPECT_EQ(programState().keepAlive, c.keepAliveTicked ? 1 : 0);
        EXPECT_EQ(stored("KeepAlive"), c.keepAliveTicked ? "1" : "0");
    }
}

// While the profile has no KeepAlive key, the tick comes from the port object's own default and
// not from a fixed value.
TEST_F(PropertiesTest, KeepAliveDefaultFollowsThePortLayer) {
    port.keepAliveDefault = 0;
    auto dialog = open();
    EXPECT_FALSE(dialog->chkKeepAlive->isChecked());
}

// Changing a selection from code must run the same handlers as an operator's click, because
// loading a profile relies on them to show, hide and enable the dependent controls.
TEST_F(PropertiesTest, ClickHandlersRunForLoadsAndClicks) {
    auto dialog = open();
    // The receive list's {Custom} shows its button; LF\CR keeps it hidden.
    dialog->cmbEOB[1]->setCurrentIndex(5);
    EXPECT_TRUE(dialog->cmdCustomEOB[1]->isHidden());
    EXPECT_EQ(dialog->cmbEOB[1]->toolTip(), "LF\\CR");
    // The handler reads this key at the moment row 6 is selected to build the tooltip, so it has
    // to be stored first.
    store("CustomEOBReceive", "10,13");
    dialog->cmbEOB[1]->setCurrentIndex(6);
    EXPECT_FALSE(dialog->cmdCustomEOB[1]->isHidden());
    EXPECT_EQ(dialog->cmbEOB[1]->toolTip(), "Custom EOB Set To ASCIIs - \"10,13\"");

    // Remote device ticks DTR and RTS; unticking leaves them.
    dialog->chkDTREnable->setChecked(false);
    dialog->chkRTSEnable->setChecked(false);
    dialog->chkRemoteDevice->setChecked(true);
    EXPECT_TRUE(dialog->chkDTREnable->isChecked());
    EXPECT_TRUE(dialog->chkRTSEnable->isChecked());
    dialog->chkRemoteDevice->setChecked(false);
    EXPECT_TRUE(dialog->chkDTREnable->isChecked());

    // The flow list sets handshakingMode at once and shows Pad only for Haas Xmodem.
    for (int row : {4, 2, 6}) {
        dialog->lstFlowControl->setCurrentRow(row);
        EXPECT_EQ(programState().handshakingMode, row);
        EXPECT_EQ(dialog->Command3->isHidden(), row != 4);
    }
    // Row 11 enables the keep box beside the list, which the default row leaves disabled; only
    // then would an operator be able to tick it.
    dialog->cmbStrip[1]->setCurrentIndex(11);
    EXPECT_TRUE(dialog->chkStrip[1]->isEnabled());
    dialog->chkStrip[1]->setChecked(true);
    EXPECT_EQ(dialog->lblCaption[3]->text(), "Strip Everything After (Keeping) :");
    dialog->chkPunch->setChecked(true);
    EXPECT_FALSE(dialog->Frame11->isHidden());

    // Cancel keeps what changed in memory and writes nothing.
    dialog->cmdCancel_Click();
    // Row 6 was the last one selected in the loop. The selection goes to programState()
    // immediately, whereas the Handshaking key waits for OK, so Cancel leaves the two different.
    EXPECT_EQ(programState().handshakingMode, 6);
    EXPECT_EQ(stored("Handshaking"), "(missing)");
}

TEST_F(PropertiesTest, LabelsBesideBoxesWorkAsTheirCaptions) {
    auto dialog = open();
    const std::pair<int, QCheckBox*> toggles[] = {
        {13, dialog->chkKeepAlive}, {0, dialog->chkRemoteDevice}, {12, dialog->chkPunch}, {24, dialog->chkPrefixO}};
    for (const auto& [label, box] : toggles) {
        // The four boxes have different defaults, so the test looks for a change from the state
        // found and not for a fixed result.
        const bool before = box->isChecked();
        click(dialog->Label7[label]);
        EXPECT_NE(box->isChecked(), before) << label;
    }
    click(dialog->lblCaption[27]);
    EXPECT_FALSE(dialog->chkPassive->isChecked());
    // The second option is clicked first because the first is selected by default; the other order
    // would start with a click that changes nothing.
    click(dialog->Label7[6]);
    EXPECT_TRUE(dialog->optBrowse[1]->isChecked());
    EXPECT_EQ(programState().folderBrowserType, 1);
    click(dialog->Label7[5]);
    EXPECT_TRUE(dialog->optBrowse[0]->isChecked());
    click(dialog->Label7[1]); // a label without a box
}

// A box with neither a caption of its own nor a label in front of it (first in its grid row, or just before it in
// its row) leaves the operator guessing: the two right of the strip-character lists were such boxes.
TEST_F(PropertiesTest, EveryCheckBoxHasACaptionOrALabelInFront) {
    auto dialog = open();
    // Accepts a missing item and items that hold no widget, so callers can pass whatever the
    // layout returns. A label with only blanks doesn't count as a caption.
    const auto captioned = [](const QLayoutItem* item) {
        const auto* label = item ? qobject_cast<const QLabel*>(item->widget()) : nullptr;
        return label && !label->text().trimmed().isEmpty();
    };
    QSet<const QWidget*> labelled;
    for (const QLayout* layout : dialog->findChildren<QLayout*>())
        for (int i = 0; i < layout->count(); ++i) {
            const QLayoutItem* before = i > 0 ? layout->itemAt(i - 1) : nullptr;
            if (const auto* grid = qobject_cast<const QGridLayout*>(layout)) {
                int row = 0, column = 0, rows = 0, columns = 0;
                grid->getItemPosition(i, &row, &column, &rows, &columns);
                // Items of a grid are numbered in the order they were added, so the previous index
                // says nothing about position. The cell in column 0 of the same row is used
                // instead; a widget in column 0 itself has no label in front.
                before = column > 0 ? grid->itemAtPosition(row, 0) : nullptr;
            }
            if (layout->itemAt(i)->widget() && captioned(before))
                labelled.insert(layout->itemAt(i)->widget());
        }
    const QList<QCheckBox*> boxes = dialog->findChildren<QCheckBox*>();
    // Without this guard the loop below would pass unnoticed if the search found no boxes.
    ASSERT_GT(boxes.size(), 10);
    for (const QCheckBox* box : boxes) {
        // isHidden() is true for boxes hidden on purpose, not for those merely sitting in a window
        // that hasn't been shown. isVisible() would be false for all of them here and would skip
        // the whole check.
        if (!box->isHidden()) {
            EXPECT_TRUE(!box->text().trimmed().isEmpty() || labelled.contains(box)) << box->objectName().toStdString();
        }
    }
    EXPECT_EQ(dialog->chkStrip[0]->accessibleName(), "Keep Character Before");
    EXPECT_EQ(dialog->chkStrip[1]->accessibleName(), "Keep Character After");
}

// A half-ticked box counts as not ticked, so two of the three states store the same value. The
// last lines check the way back, from the stored value to an unticked box.
TEST_F(PropertiesTest, PassiveIsStoredOnlyWhenTicked) {
    const std::pair<Qt::CheckState, QString> cases[] = {
        {Qt::Checked, "134217728"}, {Qt::Unchecked, "268435456"}, {Qt::PartiallyChecked, "268435456"}};
    for (const auto& [state, value] : cases) {
        auto dialog = open();
        dialog->chkPassive->setCheckState(state);
        dialog->click_OK();
        EXPECT_EQ(stored("ftpPassive"), value);
    }
    store("ftpPassive", "268435456");
    EXPECT_FALSE(open()->chkPassive->isChecked());
}

// Leading digits count and the rest is dropped: "7x" is stored as 7, while an empty text or one
// that starts with a letter becomes 0. Text that isn't a number therefore doesn't block OK.
TEST_F(PropertiesTest, LeaderCountsAreStoredAsNumbers) {
    const std::pair<QString, QString> cases[] = {{"12", "12"}, {"7x", "7"}, {"", "0"}, {"ab", "0"}};
    for (const auto& [typed, value] : cases) {
        auto dialog = open();
        dialog->txtLeader[1]->setText(typed);
        dialog->click_OK();
        EXPECT_EQ(stored("AfterMan"), value) << qPrintable(typed);
    }
}

TEST_F(PropertiesTest, FolderChosenWithTheButtonIsStoredAtOnce) {
    programState().folderBrowserType = 1;
    auto dialog = open();
    prompts.answerFolder(folder.root());
    dialog->cmdDir_Click(0);
    EXPECT_EQ(dialog->txtDirs[0]->text(), folder.root());
    EXPECT_EQ(stored("SendDirectory"), folder.root());
    // An empty answer stands for a cancelled folder dialog, which must leave the key unwritten.
    // The first choice was stored without OK, so it also survives the Cancel below.
    prompts.answerFolder("");
    dialog->cmdDir_Click(1);
    EXPECT_EQ(stored("ReceiveDirectory"), "(missing)");
    dialog->cmdCancel_Click();
    EXPECT_EQ(stored("SendDirectory"), folder.root());
}

TEST_F(PropertiesTest, ExamplesWithoutThePresetsFileSaysSo) {
    QFile::remove(folder.file("lumvo.cfg"));
    auto dialog = open();
    prompts.answer(platform::Answer::Ok);
    dialog->Command2_Click();
    EXPECT_EQ(prompts.lastText(), "The Configuration File " + folder.file("lumvo.cfg") + " Is Missing");
}

// Reloading has to replace the list items and not append to them; a second fill without clearing
// would double these counts.
TEST_F(PropertiesTest, ReloadGivesTheSameLists) {
    auto dialog = open();
    store("EOBSend", "5");
    dialog->reloadMachineSettings();
    EXPECT_EQ(dialog->cboPort->count(), 128);
    EXPECT_EQ(dialog->cmbDripfeedPacket->count(), 1028);
    EXPECT_EQ(dialog->lstFlowControl->count(), 7);
    // Row 5 is the custom entry in the send list, whereas the receive list has it at row 6. The
    // button showing after the reload proves that the selection handler ran again.
    EXPECT_EQ(dialog->cmbEOB[0]->currentIndex(), 5);
    EXPECT_FALSE(dialog->cmdCustomEOB[0]->isHidden());
}

TEST_F(PropertiesTest, ThePortListShowsTheDeviceOfAMappedPort) {
    folder.write("lumvo-settings.ini", "[Ports]\r\nCOM2=/dev/ttyUSB0\r\n");
    auto dialog = open();
    EXPECT_EQ(dialog->cboPort->itemText(0), "Com1");
    EXPECT_TRUE(dialog->cboPort->itemText(1).startsWith("Com2"));
    EXPECT_TRUE(dialog->cboPort->itemText(1).contains("/dev/ttyUSB0"));
}

// The logon test must use what is typed in the boxes without saving it to the machine's profile,
// since the operator may still cancel. The dialog therefore hands the FTP program a separate copy,
// and this test follows that copy from its creation to its removal.
TEST_F(PropertiesTest, TheFtpTabAndTheLogonTestUseAPrivateCopy) {
    installFtpProgram();
    FakeCompanions companions;
    links.companions = &companions;
    store("password", "stored-secret");
    store("ftp", "10.0.0.1");
    const QByteArray before = settings();
    auto dialog = open();
    EXPECT_TRUE(dialog->SSTab1->isTabVisible(6));
    // The typed values differ from the stored ones, so the later reads can tell whether the copy
    // was made from the boxes or from the file.
    dialog->txtFTP[0]->setText("10.0.0.9");
    dialog->txtFTP[2]->setText("typed-secret");
    dialog->chkPassive->setChecked(false);
    dialog->Command5->click();

    const QString copy = companions.settingsSeen;
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_NE(copy, folder.file("lumvo-settings.ini"));
    EXPECT_TRUE(QFileInfo(copy).fileName().startsWith("lumvo-ftp-")); // the edition word, wherever the folder is
    // In the private working folder, which the operator's file dialogs do not show, readable by the owner only.
    EXPECT_EQ(QFileInfo(copy).absolutePath(), platform::workFolder());
    // All permission bits outside the owner's. Masking with them must leave nothing, both for the
    // folder and for the copy, because the copy contains the password.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(platform::workFolder()) & others, QFileDevice::Permissions{});
    EXPECT_EQ(QFile::permissions(copy) & others, QFileDevice::Permissions{});
    // The lock is a hidden file beside the copy: for a copy called a.ini it would be .a.ini.lock.
    // It has to be removed along with the copy.
    const QString lock = QFileInfo(copy).absolutePath() + "/." + QFileInfo(copy).fileName() + ".lock";
    EXPECT_TRUE(QFile::exists(lock)); // the copy's changes took its lock
    EXPECT_TRUE(QDir(folder.home()).entryList({"*ftp*", ".*ftp*"}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(platform::IniFile::read(copy, "Machine3", "ftp").value_or(""), "10.0.0.9");
    EXPECT_EQ(platform::IniFile::read(copy, "Machine3", "password").value_or(""), "typed-secret");
    EXPECT_EQ(platform::IniFile::read(copy, "Machine3", "ftpPassive").value_or(""), "268435456");
    EXPECT_EQ(settings(), before); // the machine's own keys are untouched
    // value() gives an empty string when the list is too short, so a missing call fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(companions.calls.value(0), "FTP U !");
    EXPECT_EQ(companions.calls.value(1), "start /opt/lumvo/lumvo-ftp ?!?3?U?" + copy);
    EXPECT_TRUE(tempFilesMadeThisRun().contains(copy));
    // The end of the run takes the copy and its lock.
    deleteTempFilesMadeThisRun();
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_FALSE(QFile::exists(lock));

    // A start that fails says so and leaves no copy behind.
    companions.startWorks = false;
    prompts.answer(platform::Answer::Ok);
    dialog->Command5->click();
    EXPECT_EQ(prompts.lastText(), "Failed To Shell FTP Program");
    // The second press reported its own path, so settingsSeen is read again here; the local
    // variable still holds the path of the first copy.
    EXPECT_FALSE(QFile::exists(companions.settingsSeen));
    EXPECT_TRUE(tempFilesMadeThisRun().isEmpty());
    EXPECT_EQ(QDir(platform::workFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    for (const auto& p : prompts.seen())
        EXPECT_FALSE(p.text.contains("secret"));
}

TEST_F(PropertiesTest, WirelessToolsStartWhatTheyAreGiven) {
    FakeCompanions companions;
    links.companions = &companions;
    auto dialog = open();
    dialog->txtIP->setText("192.168.1.20");
    dialog->Command4_Click(0);
    dialog->Command4_Click(2);
    // PING has no start entry because the fake gave it nothing to start. MONITOR is called with an
    // empty address, hence the blank at the end of its entry.
    EXPECT_EQ(companions.calls, (QStringList{"PING 192.168.1.20", "MONITOR ", "start /opt/nodewatch"}));
}

TEST_F(PropertiesTest, OkWarnsOfAUsbAdapterUntilSwitchedOff) {
    FakeCompanions companions;
    links.companions = &companions;
    port.usbPort = 4;
    auto dialog = open();
    dialog->cboPort->setCurrentIndex(3);
    prompts.setDefaultAnswer(platform::Answer::Ok);
    dialog->cmdOK_Click();
    ASSERT_EQ(companions.usbNotices.size(), 1);
    EXPECT_TRUE(companions.usbNotices[0].startsWith("We have detected that this is a USB port\n"));
    SaveSettingX("Settings", "AskUSB", "1");
    // The earlier notice remains the only one: with AskUSB at 1, pressing OK in a new dialog adds
    // none.
    open()->cmdOK_Click();
    EXPECT_EQ(companions.usbNotices.size(), 1);
}

// Runs the real port layer and its adapter over a fake serial port, where the other keep-alive
// test only compares logged calls. The three objects are declared in the order in which they refer
// to each other, and before the dialog, so that the dialog is destroyed first.
TEST_F(PropertiesTest, KeepAliveDrivesThePortLayersPort) {
    platform::FakeSerialPort SaxComm1;
    PortLayer layer(SaxComm1);
    PortLayerLink adapter(layer, SaxComm1);
    links.port = &adapter;
    programState().keepAlive = 0;
    auto dialog = open();
    dialog->cboPort->setCurrentIndex(2);
    dialog->chkKeepAlive->setChecked(true);
    dialog->click_OK();
    EXPECT_TRUE(SaxComm1.isOpen());
    EXPECT_EQ(SaxComm1.portName(), "COM3");

    // Kept alive, another port moves the open port there.
    dialog = open();
    dialog->cboPort->setCurrentIndex(5);
    dialog->click_OK();
    EXPECT_TRUE(SaxComm1.isOpen());
    EXPECT_EQ(SaxComm1.portName(), "COM6");

    dialog = open();
    dialog->chkKeepAlive->setChecked(false);
    dialog->click_OK();
    EXPECT_FALSE(SaxComm1.isOpen());
}

TEST_F(PropertiesTest, XmodemWithoutEightNoneOneWarnsUntilSwitchedOff) {
    struct Case {
        int flow;
        int dataBits; // index: 3 is 8
        bool warned;
    };
    // Flow rows 4 and 6 are the Xmodem ones and warn when the data bits aren't 8. Row 4 with 8
    // data bits passes silently, and row 2 isn't concerned whatever the data bits are. Parity and
    // stop bits stay at row 0 throughout, so the data bits alone decide.
    const Case cases[] = {{4, 2, true}, {6, 2, true}, {4, 3, false}, {2, 2, false}};
    for (const Case& c : cases) {
        auto dialog = open();
        dialog->lstFlowControl->setCurrentRow(c.flow);
        dialog->cboDataBits->setCurrentIndex(c.dataBits);
        dialog->cboParity->setCurrentIndex(0);
        dialog->cboStopBits->setCurrentIndex(0);
        prompts.setDefaultAnswer(platform::Answer::Ok); // the settings-file write test
        // The step must be queued before OK is pressed, since the press doesn't return until the
        // warning is closed. A new driver per round keeps the count of dialogs separate, and the
        // caption stays empty if no warning appears.
        test::ModalDriver driver;
        QString caption;
        driver.then([&caption](QWidget* tip) {
            caption = tip->windowTitle();
            tip->findChild<QCheckBox*>("chkLoadTipsAtStartup")->setChecked(true);
            tip->findChild<QPushButton*>("cmdOK")->click();
        });
        dialog->cmdOK_Click();
        EXPECT_EQ(driver.dialogsSeen(), c.warned ? 1 : 0) << c.flow;
        EXPECT_EQ(caption, c.warned ? "XModem Protocol" : "");
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        // The tick set inside the warning is meant to silence later ones, so the key is put back
        // for the next case to be able to warn.
        SaveSettingX("Settings", "XModemWarn", "0");
    }
    // Switched off, the next OK goes straight on.
    SaveSettingX("Settings", "XModemWarn", "1");
    auto dialog = open();
    dialog->lstFlowControl->setCurrentRow(4);
    test::ModalDriver driver;
    dialog->cmdOK_Click();
    EXPECT_EQ(driver.dialogsSeen(), 0);
}

TEST_F(PropertiesTest, CaptionEditingAndTheHelpKey) {
    // The recorders have to exist before the dialog is built, because the first entry expected in
    // the log is made during construction.
    test::RecordingCaptions captions;
    test::RecordingMainWindow main;
    auto dialog = open();
    EXPECT_EQ(captions.calls, QStringList{"apply frmProperties"});
    test::mouseClick(dialog->Frame1, true);
    test::mouseClick(dialog->Label6, false);
    test::mouseClick(dialog->Label2[3], false);
    test::mouseClick(dialog->lblCaption[23], true);
    test::mouseClick(dialog->lblCaption[2], true); // set by the strip boxes, not edited
    // The whole log is compared, so the click on lblCaption(2) is proved to have added nothing.
    EXPECT_EQ(captions.calls, (QStringList{"apply frmProperties", "control Frame1", "control Label6",
                                           "control Label2(3)", "control lblCaption(23)"}));
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::ShiftModifier);
    QApplication::sendEvent(dialog->txtIP, &f1);
    ASSERT_EQ(main.helpKeys.size(), 1);
    EXPECT_EQ(main.helpKeys[0].windowName, "frmProperties");
    // Help receives the classic Windows key code, 112 for F1, and a shift mask of 1; passing on
    // Qt's own key constant would give a different number.
    EXPECT_EQ(main.helpKeys[0].keyCode, 112);
    EXPECT_EQ(main.helpKeys[0].shift, 1);
    EXPECT_EQ(main.helpKeys[0].helpWindow, "o");
}

TEST_F(PropertiesTest, TabClicksMoveTheFocusToTheFirstBoxOfThePage) {
    folder.write("ftp.exe", "");
    auto dialog = open();
    dialog->show();
    // A widget reports focus only inside the active window, so the dialog is shown and activated,
    // and the pending events are handled, before any focus check.
    dialog->activateWindow();
    QApplication::processEvents();
    const std::pair<int, QWidget*> outer[] = {
        {1, dialog->txtHeader[0]}, {2, dialog->cmbStrip[0]}, {3, dialog->txtDirs[0]}, {4, dialog->txtRemoveString[0]},
        {5, dialog->txtIP},        {6, dialog->chkPassive},  {0, dialog->cboPort}};
    for (const auto& [tab, box] : outer) {
        dialog->SSTab1_Click(tab);
        EXPECT_EQ(dialog->SSTab1->currentIndex(), tab);
        EXPECT_TRUE(box->hasFocus()) << tab;
    }
    // A box on a page that isn't in front can't take the focus, so the outer tab is brought
    // forward before its nested pages are tried. The same goes for tab 2 below.
    dialog->SSTab1_Click(1);
    const std::pair<int, QWidget*> send[] = {{1, dialog->cmbDelay[0]}, {3, dialog->chkDoubleSpaceAfterN}};
    for (const auto& [tab, box] : send) {
        dialog->SSTab2_Click(tab);
        EXPECT_TRUE(box->hasFocus()) << tab;
    }
    dialog->SSTab1_Click(2);
    dialog->SSTab3_Click(2);
    EXPECT_TRUE(dialog->cmbWordBefore->hasFocus());
    dialog->SSTab3_Click(1);
    EXPECT_TRUE(dialog->cmbWaitReceive->hasFocus());
}

// Pages need different amounts of room, so the window must be sized for the largest from the
// start. The loop covers nested tab sets too, and handles events after every switch, as a late
// layout pass could still resize the window.
TEST_F(PropertiesTest, TheDialogKeepsItsSizeWhileTheTabsAreSwitched) {
    installFtpProgram();
    auto dialog = open();
    dialog->show();
    QApplication::processEvents();
    const QSize first = dialog->size();
    for (QTabWidget* tabs : dialog->findChildren<QTabWidget*>()) {
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            QApplication::processEvents();
            EXPECT_EQ(dialog->size(), first) << qPrintable(tabs->objectName()) << " " << tab;
        }
    }
}

TEST_F(PropertiesTest, ThePortListScrollsAtANormalHeight) {
    auto dialog = open();
    dialog->show();
    QApplication::processEvents();
    QComboBox* ports = dialog->cboPort;
    ASSERT_EQ(ports->count(), 128);
    EXPECT_EQ(ports->itemText(127), "Com128");
    ports->showPopup();
    QApplication::processEvents();
    // Whole rows that fit into the popup, with a part of a row dropped by the division. The upper
    // limit catches a popup that tries to show all 128 ports, the lower one a popup squeezed to a
    // few rows.
    const int rowsShown = ports->view()->viewport()->height() / ports->view()->sizeHintForRow(0);
    EXPECT_LE(rowsShown, ports->maxVisibleItems());
    EXPECT_GT(rowsShown, 5);
    ports->hidePopup();
}

TEST_F(PropertiesTest, TheCaptionEditorOffersButtonsOfEveryOfferedTabAndSaysWhereTheySit) {
    programState().useLanguageSupport = 1;
    auto dialog = open();
    dialog->show();
    QApplication::processEvents();
    QStringList offered;
    test::ModalDriver driver;
    // Runs while the caption editor is open inside editFormCaptions(), collects the box and label
    // pairs that are not hidden, and closes the editor with its last click. By the time that call
    // returns, the list is complete.
    driver.then([&](QWidget* w) {
        auto* editor = qobject_cast<frmLanguage*>(w);
        ASSERT_NE(editor, nullptr);
        for (int i = 0; i < frmLanguage::buttonBoxes; ++i)
            if (!editor->Text2[i]->isHidden())
                offered << editor->Text2[i]->property("Tag").toString() + " | " + editor->Label2[i]->text();
        editor->Command1[1]->click();
    });
    editFormCaptions(dialog.get());
    // Proves that the editor really appeared. Otherwise the list would be empty and the checks for
    // absent entries below would pass for no reason.
    EXPECT_TRUE(driver.allStepsDone());
    // The Folders page is not in front; the Ftp tab is not offered without its program.
    EXPECT_TRUE(offered.contains("cmdDir-0 | Folders / Send :")) << offered.join(", ").toStdString();
    EXPECT_TRUE(offered.contains("cmdDir-1 | Folders / Receive :"));
    EXPECT_TRUE(offered.contains("Command4-0 | Wireless :"));
    // The buttons on the window itself are named by the window.
    EXPECT_TRUE(offered.contains("cmdOK | CommPort Properties :"));
    EXPECT_TRUE(offered.contains("cmdCancel | CommPort Properties :"));
    // An entry is built as tag, bar and label, so one that ends right after the bar has an empty
    // label and wouldn't tell the operator where the button sits.
    for (const QString& box : offered)
        EXPECT_FALSE(box.endsWith("| ")) << box.toStdString() << " has no label";
    EXPECT_FALSE(offered.join(' ').contains("Command5"));
    EXPECT_FALSE(offered.join(' ').contains("Command4-1")) << "hidden on its page";
}

namespace {

// Every page of the settings dialog in front once, the nested tab pages included; the Punch page with its
// leader boxes shown. Calls back with a name for the page.
void showEveryPage(frmProperties* dialog, const std::function<void(const QString&)>& atPage) {
    dialog->chkPunch->setCheckState(Qt::Checked);
    for (int tab = 0; tab < dialog->SSTab1->count(); ++tab) {
        if (!dialog->SSTab1->isTabVisible(tab))
            continue;
        dialog->SSTab1->setCurrentIndex(tab);
        // A page may itself be a tab widget. When it isn't, the cast gives null, and the inner
        // loop runs once for the plain page.
        auto* nested = qobject_cast<QTabWidget*>(dialog->SSTab1->widget(tab));
        for (int inner = 0; inner < (nested ? nested->count() : 1); ++inner) {
            if (nested)
                nested->setCurrentIndex(inner);
            // Layouts are recalculated when events are handled; calling back earlier would measure
            // the geometry from before the switch.
            QApplication::processEvents();
            atPage(dialog->SSTab1->tabText(tab) + (nested ? " / " + nested->tabText(inner) : QString()));
        }
    }
}

} // namespace

// Also run at scale 2 (see tests/CMakeLists.txt).
TEST_F(PropertiesTest, NoCaptionOrListEntryIsCutAtDesktopFontSizes) {
    installFtpProgram();
    // The longest device names a port can have, so that the port list measures them.
    folder.write("lumvo-settings.ini",
                 "[Ports]\r\nCOM1=/dev/ttyS0\r\nCOM12=/dev/serial/by-id/usb-FTDI_FT232R-if00\r\n");
    // The dialog is built anew inside the callback for every font size, so that its widths are
    // worked out with that font and not carried over from another.
    test::atDesktopFontSizes([&](int) {
        auto dialog = open();
        dialog->show();
        EXPECT_EQ(test::tooLargeForDesktop(dialog.get()).toStdString(), "");
        showEveryPage(dialog.get(), [&](const QString& page) {
            EXPECT_EQ(test::cutCaptions(dialog.get()).join(" | ").toStdString(), "") << page.toStdString();
            // The button's corner is translated into dialog coordinates first, because its own
            // position is relative to its direct parent. The whole button must lie inside the
            // window on every page.
            for (QPushButton* button : {dialog->cmdOK, dialog->cmdCancel})
                EXPECT_TRUE(dialog->rect().contains(QRect(button->mapTo(dialog.get(), QPoint()), button->size())))
                    << page.toStdString();
        });
    });
}

TEST_F(PropertiesTest, ControlColumnsLineUpFromFrameToFrameOfAPage) {
    auto dialog = open();
    dialog->show();
    int columnsChecked = 0;
    showEveryPage(dialog.get(), [&](const QString& page) {
        // Frames stacked in one column of a page: their grids' control columns start at one place.
        QMap<QPair<QWidget*, int>, QList<int>> starts;
        for (QGroupBox* frame : dialog->findChildren<QGroupBox*>()) {
            auto* g = qobject_cast<QGridLayout*>(frame->layout());
            // Skips frames that aren't on the page in front and those without a grid of at least
            // two columns, as they have no control column to compare.
            if (!frame->isVisible() || !g || g->columnCount() < 2)
                continue;
            int row = 0;
            // Finds the first row that has something in column 0, since a row may start further
            // right. A grid that gets here needs such a row, and that row needs an item in column
            // 1, because both are used without a further check.
            while (row < g->rowCount() && !g->itemAtPosition(row, 0))
                ++row;
            // The left edge is relative to the frame. Frames are grouped by parent and x position,
            // so within a group equal values mean the columns line up on screen.
            starts[{frame->parentWidget(), frame->x()}] << g->itemAtPosition(row, 1)->geometry().left();
        }
        for (const QList<int>& column : starts)
            if (column.size() > 1) {
                ++columnsChecked;
                // All entries are equal when the first occurs as often as the list is long: 120,
                // 120, 118 gives 2 against 3 and fails.
                EXPECT_EQ(column.count(column.front()), column.size()) << page.toStdString();
            }
    });
    EXPECT_GE(columnsChecked, 3); // Com Port, Send Configs and Delays, Receive Configs
}

// Translated captions can be longer than the built-in ones, so label columns have to be measured
// again when a text changes. Widening one label must also widen the matching column of the
// neighbouring frame, or their controls would no longer line up.
TEST_F(PropertiesTest, LabelColumnsFollowAChangedCaption) {
    auto dialog = open();
    dialog->show();
    dialog->SSTab1->setCurrentIndex(1);
    dialog->SSTab2->setCurrentIndex(1);
    QApplication::processEvents();
    auto* delays = qobject_cast<QGridLayout*>(dialog->Frame13->layout());
    auto* general = qobject_cast<QGridLayout*>(dialog->Frame14->layout());
    dialog->lblCaption[6]->setText(dialog->lblCaption[6]->text().repeated(3));
    // The new widths are read after events have been handled, as the change of text reaches the
    // layouts through events.
    QApplication::processEvents();
    EXPECT_GE(general->columnMinimumWidth(0), dialog->lblCaption[6]->sizeHint().width());
    EXPECT_EQ(delays->columnMinimumWidth(0), general->columnMinimumWidth(0));
}
