// XMODEM sends from the real command line to lrzsz's rx while other processes keep the cores busy: a send that
// the receiver took whole must end, and say so with exit status 0, every time.
#include "support/PeerProcess.h"
#include "support/PtyPair.h"
#include "support/TempProgramFolder.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Processes that do nothing but spin until the test ends.
class BusyChildren {
public:
    explicit BusyChildren(int count) {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                volatile unsigned long spin = 0;
                for (;;)
                    spin = spin + 1;
            }
            if (pid > 0)
                children_.push_back(pid);
        }
    }
    ~BusyChildren() {
        for (const pid_t pid : children_)
            ::kill(pid, SIGKILL);
        for (const pid_t pid : children_)
            ::waitpid(pid, nullptr, 0);
    }
    BusyChildren(const BusyChildren&) = delete;
    BusyChildren& operator=(const BusyChildren&) = delete;
    int count() const { return int(children_.size()); }

private:
    std::vector<pid_t> children_;
};

QByteArray program() {
    QByteArray data;
    for (int i = 0; i < 3000; ++i)
        data.append(char((i * 31 + 7) & 0xFF)); // every byte value, NUL, XON, XOFF, EOT, ACK, NAK and CAN among them
    return data;
}

} // namespace

TEST(XmodemUnderLoad, TwentySendsInARowFromTheCommandLineEachExitZeroWithTheDataExact) {
    lumvo::test::TempProgramFolder folder;
    folder.write("part.nc", program());
    // The machine gets the program padded to whole blocks with its pad character (a space).
    const QByteArray expected = program() + QByteArray(3072 - 3000, ' ');
    QProcessEnvironment env = folder.headlessProgramEnvironment();

    BusyChildren busy(4);
    ASSERT_EQ(busy.count(), 4);
    for (int n = 0; n < 20; ++n) {
        // Both machine types, and the receiver asking for CRC-16 or for the checksum.
        const bool fadal = n % 2 == 1;
        const bool crc = n / 2 % 2 == 0;
        lumvo::test::PtyPair pty;
        ASSERT_TRUE(pty.ok());
        folder.write("lumvo-settings.ini",
                     "[Settings]\nRunBefore=Yes\nUpdateDataSendMode=" +
                         QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss").toUtf8() +
                         "\n[Ports]\nCOM1=" + pty.slavePath().toUtf8() +
                         "\n[Machine1]\nAlias=Simulated CNC\nCommPort=0\niBaudrate=12\nVisible=-1\nKeepAlive=0\n"
                         "Handshaking=" +
                         (fadal ? "6" : "4") + "\n");
        QFile::remove(folder.file("in.nc"));
        QProcess lumvo;
        lumvo.setProcessEnvironment(env);
        lumvo.start(QStringLiteral(LUMVO_EXECUTABLE), {"?1?S?" + folder.file("part.nc")});
        ASSERT_TRUE(lumvo.waitForStarted(30000));
        // The receiver starts once the port is open, as a machine is started after the program: an invitation
        // that came before the port opened is gone with the port's flush, and rx repeats it only after ten
        // seconds.
        QDeadlineTimer opened(60000);
        while (!pty.slaveRaw() && !opened.hasExpired() && lumvo.state() != QProcess::NotRunning)
            lumvo.waitForFinished(5);
        ASSERT_TRUE(pty.slaveRaw()) << lumvo.readAllStandardError().constData();
        lumvo::test::PeerProcess rx(pty.master(), "socat",
                                    {"-", crc ? "EXEC:rx -b -q -c in.nc" : "EXEC:rx -b -q in.nc"}, folder.home());
        ASSERT_TRUE(rx.started());
        // Well inside the protocol's own limits (a minute for the start, ten tries of ten seconds for the end).
        ASSERT_TRUE(lumvo.waitForFinished(150000)) << "send " << n << " never ended";
        EXPECT_EQ(lumvo.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(lumvo.exitCode(), 0) << "send " << n << " fadal " << fadal << " crc " << crc << ": "
                                       << lumvo.readAllStandardError().constData();
        EXPECT_EQ(rx.wait(30'000), 0) << "send " << n;
        EXPECT_EQ(folder.read("in.nc"), expected) << "send " << n;
    }
}
