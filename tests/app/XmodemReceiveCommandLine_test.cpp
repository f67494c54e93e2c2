// lumvo "?1?R?file" for a machine that sends by XMODEM, with the real lumvo executable against an XMODEM sender
// of our own on a pseudo-terminal: each way the sender can end (the whole program, a lone EOT, a hang-up, a
// death in the middle of a block, its own cancel, a program asked to end while the sender is silent) gives the
// exit status, the target and the transfer log that it should, and what came of an unfinished program is kept
// beside the target and named on standard error. The same ends of a reception asked for by lumvo-remote are
// answered ERR with the reason.
#include "support/TempProgramFolder.h"
#include "support/XmodemPeer.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>

using namespace lumvo;
using namespace std::chrono_literals;
using End = test::XmodemPeer::End;

namespace {

const QByteArray oldProgram = "%\r\nO1\r\nM30\r\n%\r\n";

// Eight blocks, the last one short.
QByteArray program() {
    QByteArray data = "%\r\nO1000\r\n";
    for (int n = 1; data.size() < 950; ++n)
        data += "N" + QByteArray::number(n * 10) + " G01 X" + QByteArray::number(n) + ".5 F300\r\n";
    return data + "M30\r\n%\r\n";
}

struct Case {
    const char* name;
    End end;
    int blocks;     // blocks the sender has acknowledged before it ends as chosen
    bool terminate; // SIGTERM once those blocks are acknowledged
    int exitStatus;
    qsizetype keptBytes;   // what came of the program, kept beside the target; 0: nothing kept
    const char* said;      // on standard error
    const char* logAction; // the transfer log's line for the target
};

const Case cases[] = {
    {"the whole program", End::complete, 0, false, 0, 0, "Receive File OK", "File Received From CNC"},
    {"a lone EOT", End::loneEot, 0, false, 4, 0, "the machine ended the transfer without sending any data",
     "File Received From CNC : Failed, Nothing Received"},
    {"a hang-up between blocks", End::hangUp, 3, false, 4, 3 * 128,
     "The Line Was Lost While Receiving: ", "File Received From CNC : Line Lost, What Came Is Kept In "},
    {"a sender that dies inside a block", End::dieInBlock, 2, false, 4, 2 * 128,
     "The Line Was Lost While Receiving: ", "File Received From CNC : Line Lost, What Came Is Kept In "},
    {"the sender's cancel", End::cancel, 2, false, 4, 2 * 128, "the machine cancelled the transfer",
     "File Received From CNC : Failed, What Came Is Kept In "},
    {"SIGTERM while the sender is silent", End::fallSilent, 3, true, 4, 3 * 128, "the program was asked to end",
     "File Received From CNC : Failed, What Came Is Kept In "},
};

} // namespace

TEST(XmodemReceiveCommandLine, EachEndOfTheSenderGivesItsStatusTargetAndLogAndKeepsWhatCame) {
    const QByteArray data = program();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempProgramFolder folder;
        test::XmodemPeer machine(data, c.end, c.blocks);
        folder.write("lumvo-settings.ini", "[Settings]\nRunBefore=Yes\n[Ports]\nCOM1=" + machine.devicePath().toUtf8() +
                                               "\n[Machine1]\nAlias=Mill\nCommPort=0\niBaudrate=12\nHandshaking=4\n"
                                               "KeepAlive=0\nOpenEdAfterReceive=0\n");
        folder.write("O1.nc", oldProgram);
        const QString target = folder.file("O1.nc");
        const QString kept = folder.file("O1.nc.received");

        QProcess lumvo;
        lumvo.setProcessEnvironment(folder.headlessProgramEnvironment());
        lumvo.start(QStringLiteral(LUMVO_EXECUTABLE), {"?1?R?" + target});
        ASSERT_TRUE(lumvo.waitForStarted(30000));
        if (c.terminate) {
            ASSERT_TRUE(machine.waitFor([&] { return machine.done(); }));
            ::kill(pid_t(lumvo.processId()), SIGTERM);
        }
        // Well within the protocol's own time-outs (ten silences of ten seconds): a hang-up or a signal ends the
        // reception at once.
        const bool ended = lumvo.waitForFinished(60000);
        if (!ended) {
            ::kill(pid_t(lumvo.processId()), SIGKILL);
            lumvo.waitForFinished(30000);
        }
        if (!ended) {
            ADD_FAILURE() << "the program did not end";
            continue;
        }
        const QString said = QString::fromLocal8Bit(lumvo.readAllStandardError());
        EXPECT_EQ(lumvo.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(lumvo.exitCode(), c.exitStatus) << qPrintable(said);
        EXPECT_TRUE(said.contains(QLatin1String(c.said))) << qPrintable(said);

        const QByteArray now = folder.read("O1.nc");
        if (c.exitStatus == 0) {
            // The SUB padding of the last block may stay or be cleaned away; the program itself arrives whole.
            EXPECT_TRUE(now.startsWith(data)) << now.left(80).constData();
            EXPECT_TRUE(machine.eotAcknowledged());
        } else {
            EXPECT_EQ(now, oldProgram);
        }
        if (c.keptBytes > 0) {
            EXPECT_EQ(folder.read("O1.nc.received"), data.left(c.keptBytes));
            EXPECT_TRUE(said.contains(kept)) << qPrintable(said);
        } else {
            EXPECT_FALSE(QFileInfo::exists(kept));
        }
        const QString log = QString::fromUtf8(folder.read("lumvo.log"));
        const QString logged = QLatin1String(c.logAction) + (c.keptBytes > 0 ? kept : QString());
        EXPECT_TRUE(log.contains(" - " + logged + " - " + target + " - ")) << qPrintable(log);
        EXPECT_EQ(log.count('\n'), 1) << qPrintable(log);

        // The sender heard how it ended: its EOT answered, or the receiver's cancel after a signal.
        if (c.end == End::loneEot) {
            EXPECT_TRUE(machine.eotAcknowledged());
        }
        if (c.terminate) {
            EXPECT_TRUE(machine.received().contains(QByteArray(8, '\x18'))) << machine.received().toHex().constData();
        }
    }
}

// The shop database program's receive command over the program's socket: a reception that ends without its
// program is answered ERR with why and where what came is kept, never OK and never not at all.
TEST(XmodemReceiveRemote, AReceptionWithoutItsProgramIsAnsweredErrWithWhereWhatCameIsKept) {
    const struct {
        const char* name;
        End end;
        int blocks;
        const char* reply; // how the reply starts
        bool kept;
    } rows[] = {
        {"a hang-up", End::hangUp, 2, "ERR the line was lost: The line of COM1 ", true},
        {"a lone EOT", End::loneEot, 0,
         "ERR the reception failed: the machine ended the transfer without sending any data; nothing was received",
         false},
    };
    const QByteArray data = program();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        test::TempProgramFolder folder;
        QTemporaryDir runtime;
        test::XmodemPeer machine(data, row.end, row.blocks);
        folder.write("lumvo-settings.ini", "[Settings]\nRunBefore=Yes\n[Ports]\nCOM1=" + machine.devicePath().toUtf8() +
                                               "\n[Machine1]\nAlias=Mill\nCommPort=0\niBaudrate=12\nHandshaking=4\n"
                                               "KeepAlive=0\nOpenEdAfterReceive=0\nVisible=-1\n");
        folder.write("quillon", "#!/bin/sh\n"); // the database program is installed: the socket listens
        folder.write("O1.nc", oldProgram);
        QProcessEnvironment env = folder.headlessProgramEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());

        QProcess lumvo;
        lumvo.setProcessEnvironment(env);
        lumvo.start(QStringLiteral(LUMVO_EXECUTABLE), QStringList());
        ASSERT_TRUE(lumvo.waitForStarted(30000));
        QByteArray reply;
        const QDeadlineTimer deadline(60000);
        do {
            QProcess remote;
            remote.setProcessEnvironment(env);
            remote.start(QStringLiteral(LUMVO_REMOTE_EXECUTABLE), {"2|0|" + folder.file("O1.nc")});
            ASSERT_TRUE(remote.waitForStarted(30000));
            if (!remote.waitForFinished(60000)) {
                remote.kill();
                remote.waitForFinished(30000);
                break;
            }
            reply = remote.readAllStandardOutput().trimmed();
        } while (reply == "ERR lumvo is not taking remote commands" && !deadline.hasExpired() &&
                 !lumvo.waitForFinished(200));
        EXPECT_TRUE(reply.startsWith(row.reply)) << (reply.isEmpty() ? "no answer" : reply.constData());
        EXPECT_EQ(reply.endsWith("; what came is kept in " + folder.file("O1.nc.received").toUtf8()), row.kept)
            << reply.constData();
        EXPECT_EQ(folder.read("O1.nc"), oldProgram);

        ::kill(pid_t(lumvo.processId()), SIGTERM);
        if (!lumvo.waitForFinished(60000)) {
            ADD_FAILURE() << "the program did not end on SIGTERM";
            lumvo.kill();
            lumvo.waitForFinished(30000);
            continue;
        }
        EXPECT_EQ(lumvo.exitCode(), 0) << lumvo.readAllStandardError().constData();
    }
}
