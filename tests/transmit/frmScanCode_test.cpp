// The scanner window offscreen: which scanned names are sent, when a name is taken, and the window around
// the send.
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "transmit/ui/frmScanCode.h"

#include <QDir>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

using namespace lumvo;

namespace {

// The files are chosen for the cases below. O100 is the beginning of O1001, so half a scan names a
// real file. The file x lies one level above the send folder and exists, so refusing ../x cannot
// be explained by a missing file. The folder sub is there to show that a directory is not taken.
class ScanCodeTest : public ::testing::Test {
public:
    ScanCodeTest() {
        // Set before the send directory is saved, so that the setting goes to this test's own
        // file.
        programState().settingsFile = TheIni();
        nc = folder.root() + "/nc";
        QDir().mkpath(nc + "/sub");
        for (const char* name : {"O100", "O1001", "O1234.NC"}) {
            QFile f(nc + "/" + name);
            f.open(QIODevice::WriteOnly);
        }
        QFile outside(folder.root() + "/x");
        outside.open(QIODevice::WriteOnly);
        SaveSettingX("Machine1", "SendDirectory", nc);
    }
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    QString nc;
};

} // namespace

// A name must match a file exactly, including its case, and hold no path. sub/../O100 leads to a
// real file and is still refused, and wildcards are not expanded.
TEST_F(ScanCodeTest, OnlyABareNameOfAFileInTheSendFolderIsTaken) {
    EXPECT_EQ(frmScanCode::scannedPath(nc, "O1234.NC"), nc + "/O1234.NC");
    EXPECT_EQ(frmScanCode::scannedPath(nc + "/", "O1234.NC"), nc + "/O1234.NC");
    for (const char* name :
         {"../x", "sub/../O100", "a/b", "..\\x", ".", "..", "sub", "O*", "O100?", "o100", "O100\t", "", "X.NC"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(frmScanCode::scannedPath(nc, name).isEmpty());
    }
}

// A text is taken at the first tick that finds it unchanged since the tick before. Here the first
// tick sees O100, the second sees O1001 and starts waiting again, and the third finds it unchanged
// and sends it.
TEST_F(ScanCodeTest, ANameIsTakenOnceTheBoxKeepsItsTextForATick) {
    QStringList sent;
    frmScanCode window([&](const QString& path) { sent << path; }, nullptr);
    window.Timer1->stop(); // the test ticks by hand
    window.show();
    // A scan in two bursts with a tick between: the half-way "O100" names a file too, and must not be taken.
    window.Text1->setText("O100");
    window.Timer1_Timer();
    window.Text1->setText("O1001");
    window.Timer1_Timer();
    EXPECT_TRUE(sent.isEmpty());
    window.Timer1_Timer();
    EXPECT_EQ(sent, QStringList{nc + "/O1001"});

    // Enter takes it at once.
    window.Text1->setText("O1234.NC");
    emit window.Text1->returnPressed();
    EXPECT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.last(), nc + "/O1234.NC");
    EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(ScanCodeTest, AMissingNameIsReportedAndTheBoxEmptied) {
    QStringList sent;
    frmScanCode window([&](const QString& path) { sent << path; }, nullptr);
    window.show();
    for (const char* name : {"X.NC", "../x"}) {
        prompts.clear();
        window.Text1->setText(name);
        emit window.Text1->returnPressed();
        ASSERT_EQ(prompts.seen().size(), 1u);
        // The message names the folder and the text as scanned, so ../x appears unresolved.
        EXPECT_EQ(prompts.seen()[0].text, "File " + nc + "/" + name + " Does Not Exist");
        EXPECT_EQ(prompts.seen()[0].icon, platform::Icon::Critical);
        EXPECT_TRUE(window.Text1->text().isEmpty());
        EXPECT_TRUE(window.Timer1->isActive());
    }
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(ScanCodeTest, TheWindowHidesForTheSendAndStaysOpenEmptyAfterIt) {
    struct Seen {
        bool visible;
        QString text;
        bool ticking;
    };
    // The window's state as the send callback finds it: hidden, its box already emptied and the
    // timer stopped, so no tick can take a name while a send is running.
    QList<Seen> during;
    frmScanCode* scanner = nullptr;
    frmScanCode window(
        [&](const QString&) {
            during << Seen{scanner->isVisible(), scanner->Text1->text(), scanner->Timer1->isActive()};
        },
        nullptr);
    scanner = &window;
    bool stillOpenAfterSend = false;
    // run() blocks until Cancel, so the scan is queued first and carried out once run() is
    // processing events. The state after the send is noted before Command1_Click closes the
    // window.
    QTimer::singleShot(0, &window, [&] {
        window.Text1->setText("O100");
        emit window.Text1->returnPressed();
        stillOpenAfterSend = window.isVisible() && window.Text1->text().isEmpty() && window.Timer1->isActive();
        window.Command1_Click();
    });
    window.run(); // returns only at Cancel, not when the send hides the window
    ASSERT_EQ(during.size(), 1);
    EXPECT_FALSE(during[0].visible);
    EXPECT_TRUE(during[0].text.isEmpty());
    EXPECT_FALSE(during[0].ticking);
    EXPECT_TRUE(stillOpenAfterSend);
    EXPECT_FALSE(window.Timer1->isActive());
}
