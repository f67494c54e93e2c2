// The main window's XMODEM receive over a pseudo-terminal: a program sent by lrzsz's sx (128-byte blocks and
// 1K blocks) replaces the target, whose old program goes to the audit trail, and is opened in the editor; a target that
// cannot be replaced keeps the data in a named file; the panel's Cancel ends a reception the machine never starts.
#include "app/Program.h"
#include "app/XmodemReceiveWindow.h"
#include "app/frmTerminal.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/EventYield.h"
#include "platform/PortMap.h"
#include "platform/Prompts.h"
#include "platform/TermiosSerialPort.h"
#include "platform/ui/EditControl.h"
#include "seriallink/PortLayer.h"
#include "seriallink/Reception.h"
#include "support/PeerProcess.h"
#include "support/PtyPair.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace lumvo;
using platform::Answer;
using platform::Icon;

namespace {

// Handed to the port map so that the serial devices of the test machine play no part; the tests
// name their port in the settings.
QStringList noDevices() {
    return {};
}

// A text program of about `size` bytes, its last block short of a full one.
QByteArray program(int size) {
    // Adds whole lines until the size is reached, so the result may be a little longer than asked.
    // program(300) gives 9 lines of 12 bytes and 14 of 14 bytes, 304 in all, which is two full
    // 128-byte blocks and 48 bytes of a third.
    QByteArray data;
    for (int line = 1; data.size() < size; ++line)
        data.append(QByteArray("N") + QByteArray::number(line * 10) + " G01 X" + QByteArray::number(line) + "\r\n");
    return data;
}

// Runs the whole program against one end of a pseudo-terminal while a test plays the machine at
// the other end. The settings are written before the program is created and started, so that it
// finds COM1 on the pseudo-terminal's slave side.
class MainWindowXmodemReceive : public ::testing::Test {
protected:
    MainWindowXmodemReceive() {
        platform::PortMap::setDiscovery(&noDevices);
        SaveSettingX("Settings", "RunBefore", "Yes");
        SaveSettingX("Ports", "COM1", pty.slavePath());
        SaveSettingX("Machine1", "CommPort", "0");
        SaveSettingX("Machine1", "iBaudrate", "12");
        SaveSettingX("Machine1", "Handshaking", "4");
        SaveSettingX("Machine1", "KeepAlive", "0");
        prompts.setDefaultAnswer(Answer::Ok);
        Program::Options options;
        options.port = makeSerialPort();
        options.findProgram = [](const QString&) { return true; };
        lumvoProgram = std::make_unique<Program>(std::move(options));
        EXPECT_EQ(lumvoProgram->start(QString()), std::nullopt);
    }
    // The discovery function is static and would stay in force for later tests, so it is taken
    // back here.
    ~MainWindowXmodemReceive() override { platform::PortMap::setDiscovery(nullptr); }

    void receive(const QString& target) { lumvoProgram->reception().receiveFileToDisk(false, target); }

    // Keeps events running while it waits, as the reception depends on them. Returns false when
    // the limit passes with the reception still running, so a hang fails the test and does not
    // block it.
    bool waitForEnd(int limitMs = 60'000) {
        const QDeadlineTimer deadline(limitMs);
        while (lumvoProgram->xmodemReceive().running() && !deadline.hasExpired())
            platform::waitForEvents(std::chrono::milliseconds(100));
        return !lumvoProgram->xmodemReceive().running();
    }

    // The editor's tag holds the path of its file; with no editor for the current window the
    // result is empty.
    QString editorFile() {
        platform::EditControl* editor =
            lumvoProgram->terminal().controls().txtTerm.value(lumvoProgram->terminal().currentWindow());
        return editor ? editor->Tag() : QString();
    }

    // The program is declared last and so is destroyed first, while its pseudo-terminal, prompts
    // and folder still exist.
    test::TempProgramFolder folder;
    test::PtyPair pty;
    test::ScriptedPrompts prompts;
    std::unique_ptr<Program> lumvoProgram;
};

} // namespace

TEST_F(MainWindowXmodemReceive, TheMachinesProgramReplacesTheTargetAndOpensInTheEditor) {
    struct Case {
        const char* what;
        QStringList sx;
        int blockSize;
    };
    // The two cases differ only in -k, which makes sx send 1K blocks. The block size is needed
    // below to work out how much padding is allowed.
    const Case cases[] = {
        {"128-byte blocks", {"-", "EXEC:sx -b -q part.nc"}, 128},
        {"1K blocks", {"-", "EXEC:sx -b -q -k part.nc"}, 1024},
    };
    SaveSettingX("Machine1", "AuditTrail", "1");
    const QByteArray data = program(1500);
    folder.write("part.nc", data);
    for (const Case& c : cases) {
        // Prompts, audit trail and target are put back for each case; otherwise the second would
        // find the first one's message and old copy and could pass on them.
        prompts.clear();
        QDir(folder.file("AuditTrail")).removeRecursively();
        folder.write("target.nc", "old program\r\n");
        // socat joins the pseudo-terminal's master side to the input and output of sx. The sender
        // can start first because an XMODEM sender waits for the receiver's invitation.
        test::PeerProcess sx(pty.master(), "socat", c.sx, folder.home());
        ASSERT_TRUE(sx.started());
        receive(folder.file("target.nc"));
        ASSERT_TRUE(waitForEnd()) << c.what;
        EXPECT_EQ(sx.wait(20'000), 0) << c.what;
        // What the blocks pad the last one with may stay or be cleaned away; the program itself arrives whole.
        const QByteArray got = folder.read("target.nc");
        EXPECT_TRUE(got.startsWith(data)) << c.what << ": " << got.left(80).constData();
        // The upper limit is the data rounded up to whole blocks. program(1500) gives 1512 bytes,
        // so at most 1536 with 128-byte blocks (12 of them) and 2048 with 1K blocks (2 of them).
        EXPECT_LE(got.size(), (data.size() + c.blockSize - 1) / c.blockSize * c.blockSize) << c.what;
        // The data arrive in a temporary file first; after a good swap nothing of it may be left
        // behind.
        EXPECT_FALSE(QFileInfo::exists(programState().receiveTempFile)) << c.what;
        ASSERT_EQ(prompts.seen().size(), 1u) << qPrintable(prompts.texts().join('|'));
        EXPECT_EQ(prompts.seen()[0].text, "Receive File OK") << c.what;
        EXPECT_EQ(prompts.seen()[0].icon, Icon::Information) << c.what;
        EXPECT_EQ(editorFile(), folder.file("target.nc")) << c.what;
        const ReceptionOutcome& outcome = lumvoProgram->reception().lastOutcome();
        EXPECT_EQ(outcome.kind, ReceptionOutcome::Kind::received) << c.what;
        EXPECT_EQ(lumvoProgram->terminal().statusText().trimmed(),
                  QStringLiteral("File Received...[%1 Bytes]").arg(got.size()))
            << c.what;
        // The replaced program is kept in the audit trail, as a polled reception keeps it.
        QDirIterator audit(folder.file("AuditTrail"), {"target*.nc"}, QDir::Files, QDirIterator::Subdirectories);
        // The name filter allows for text added after "target", and the search goes into
        // subfolders, so the test does not depend on how the trail is laid out.
        ASSERT_TRUE(audit.hasNext()) << c.what;
        QFile old(audit.next());
        ASSERT_TRUE(old.open(QIODevice::ReadOnly)) << c.what;
        EXPECT_EQ(old.readAll(), "old program\r\n") << c.what;
        EXPECT_EQ(programState().transferMode, -1) << c.what;
        EXPECT_TRUE(lumvoProgram->terminal().controls().SSTab2->isEnabled()) << c.what;
        // KeepAlive is 0 for this machine, so the port must be closed once the reception ends.
        EXPECT_FALSE(lumvoProgram->port().isOpen()) << c.what;
    }
}

TEST_F(MainWindowXmodemReceive, ATargetThatCannotBeReplacedKeepsTheDataInANamedFileBeyondTheExit) {
    SaveSettingX("Machine1", "OpenEdAfterReceive", "0");
    const QByteArray data = program(300);
    folder.write("part.nc", data);
    QDir(folder.home()).mkdir("target.nc"); // a folder where the file should go: it cannot be replaced
    test::PeerProcess sx(pty.master(), "socat", {"-", "EXEC:sx -b -q part.nc"}, folder.home());
    ASSERT_TRUE(sx.started());
    receive(folder.file("target.nc"));
    ASSERT_TRUE(waitForEnd());
    // Two messages are due: the first gives the reason and the place of the data, the second the
    // plain result.
    ASSERT_EQ(prompts.seen().size(), 2u) << qPrintable(prompts.texts().join('|'));
    const QString failure = prompts.seen()[0].text;
    EXPECT_TRUE(failure.contains(" Can't Swap Temporary File Back To " + folder.file("target.nc")))
        << qPrintable(failure);
    EXPECT_EQ(prompts.seen()[1].text, "Receive File Not Saved");
    EXPECT_EQ(prompts.seen()[1].icon, Icon::Critical);
    // section with index 1 returns what follows the phrase, which is the path of the kept file.
    // Without the phrase it is empty, and the next check stops the test.
    const QString kept = failure.section("The Received Data Are Kept In ", 1);
    ASSERT_FALSE(kept.isEmpty()) << qPrintable(failure);
    EXPECT_TRUE(QFile(kept).exists());
    EXPECT_EQ(lumvoProgram->reception().lastOutcome().kind, ReceptionOutcome::Kind::writeFailed);
    EXPECT_EQ(lumvoProgram->reception().lastOutcome().keptIn, kept);
    // The close has to come before the file is read: only then is it shown that the kept file is
    // not the temporary one that the exit removes.
    ASSERT_TRUE(lumvoProgram->terminal().close()); // the exit cleans up the temporary receive file
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(kept);
    EXPECT_TRUE(file.readAll().startsWith(data));
}

TEST_F(MainWindowXmodemReceive, CancelEndsAReceptionTheMachineNeverStarts) {
    folder.write("target.nc", "old program\r\n");
    auto* cancel = lumvoProgram->terminal().findChild<QPushButton*>("cmdXModemReceiveCancel");
    auto* name = lumvoProgram->terminal().findChild<QLabel*>("lblXmodemSendMSG(7)");
    bool cancelOffered = false;
    QString shownName;
    // No peer is started, so nothing is sent to the program. The timer is set before the reception
    // begins and fires from the event loop while it waits, and it notes the button and the label
    // at that moment, since both may change once the transfer is over.
    QTimer::singleShot(300, cancel, [&] {
        cancelOffered = cancel->isEnabled();
        shownName = name->text();
        cancel->click();
    });
    receive(folder.file("target.nc"));
    // The limit is half the usual one, as Cancel should end the wait long before it.
    ASSERT_TRUE(waitForEnd(30'000));
    EXPECT_TRUE(cancelOffered);
    EXPECT_EQ(shownName, "target.nc");
    ASSERT_FALSE(prompts.seen().empty());
    // The cancelled reception is reported with the same words as a cancelled send.
    EXPECT_EQ(prompts.lastText(), "Send Cancelled");
    EXPECT_EQ(lumvoProgram->reception().lastOutcome().kind, ReceptionOutcome::Kind::stoppedNotSaved);
    // The target is only replaced after a complete reception, so a cancelled one leaves the old
    // program byte for byte.
    EXPECT_EQ(folder.read("target.nc"), "old program\r\n");
    EXPECT_EQ(programState().transferMode, -1);
    EXPECT_FALSE(lumvoProgram->port().isOpen());
}
