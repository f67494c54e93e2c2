// Our XMODEM sender and receiver against lrzsz's rx and sx on the far end of a pseudo-terminal. The peer runs
// under socat, which gives it a socket rather than the terminal: rx flushes its terminal's output when it
// exits, and on a pseudo-terminal that can throw away its last ACK before we have read it.
#include "platform/Xmodem.h"
#include "support/FdXmodemLine.h"
#include "support/PeerProcess.h"
#include "support/PtyPair.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace lumvo::platform;
using namespace lumvo::test;

namespace {

QByteArray program(int size) {
    QByteArray data;
    for (int i = 0; i < size; ++i)
        data.append(char((i * 31 + 7) & 0xFF)); // every byte value, NUL, XON, XOFF and CAN among them
    return data;
}

const int sizes[] = {0, 1, 127, 128, 129, 100'000};

struct PeerRun {
    TempProgramFolder folder;
    PtyPair pty;
    XmodemStatus status;
};

// rx keeps whole blocks; what follows the data must be padding only.
void expectDataThenPadding(const QByteArray& got, const QByteArray& sent, int blockSize, const char* what) {
    ASSERT_GE(got.size(), sent.size()) << what;
    EXPECT_EQ(got.left(sent.size()), sent) << what;
    EXPECT_EQ(got.mid(sent.size()), QByteArray(got.size() - sent.size(), xmodem::SUB)) << what;
    EXPECT_LT(got.size() - sent.size(), blockSize) << what;
}

TEST(XmodemAgainstLrzsz, OurSenderToRxWithCrcAndChecksum) {
    for (const bool crc : {true, false}) {
        for (const int size : sizes) {
            if (size == 0)
                continue; // rx answers no EOT before a first block; the empty file is tested with a scripted peer
            PeerRun run;
            const QByteArray data = program(size);
            run.folder.write("out.nc", data);
            const QString target = run.folder.file("in.nc");
            QStringList args{"-b", "-q"};
            if (crc)
                args << "-c";
            PeerProcess rx(run.pty.slavePath(), "socat", {"-", "EXEC:rx " + (args << "in.nc").join(' ')},
                           run.folder.home()); // rx writes only below its folder
            ASSERT_TRUE(rx.started());
            FdXmodemLine line(run.pty.master());
            run.status.prepare();
            xmodemSend(line, run.folder.file("out.nc"), run.status);
            EXPECT_EQ(run.status.stateCode(), xmodem::Finished) << "crc " << crc << " size " << size;
            EXPECT_EQ(run.status.done(), size);
            rx.wait(20'000);
            QFile in(target);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << size;
            expectDataThenPadding(in.readAll(), data, 128, crc ? "crc" : "checksum");
        }
    }
}

TEST(XmodemAgainstLrzsz, OurSenderRecoversFromRxForcedErrors) {
    PeerRun run;
    const QByteArray data = program(20'000); // every error costs the peer's time-out
    run.folder.write("out.nc", data);
    const QString target = run.folder.file("in.nc");
    PeerProcess rx(run.pty.slavePath(), "socat", {"-", "EXEC:rx -b -q -c --errors 7000 in.nc"}, run.folder.home());
    FdXmodemLine line(run.pty.master());
    run.status.prepare();
    xmodemSend(line, run.folder.file("out.nc"), run.status);
    EXPECT_EQ(run.status.stateCode(), xmodem::Finished);
    rx.wait(20'000);
    QFile in(target);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    expectDataThenPadding(in.readAll(), data, 128, "forced errors");
}

TEST(XmodemAgainstLrzsz, OurReceiverFromSxWith128And1kBlocks) {
    for (const bool oneK : {false, true}) {
        for (const int size : sizes) {
            if (size == 0)
                continue; // sx refuses to send an empty file
            PeerRun run;
            const QByteArray data = program(size);
            run.folder.write("out.nc", data);
            QStringList args{"-b", "-q"};
            if (oneK)
                args << "-k";
            PeerProcess sx(run.pty.slavePath(), "socat",
                           {"-", "EXEC:sx " + (args << run.folder.file("out.nc")).join(' ')});
            ASSERT_TRUE(sx.started());
            FdXmodemLine line(run.pty.master());
            run.status.prepare();
            xmodemReceive(line, run.folder.file("in.nc"), run.status);
            EXPECT_EQ(run.status.stateCode(), xmodem::Finished) << "1k " << oneK << " size " << size;
            EXPECT_EQ(sx.wait(20'000), 0);
            // sx falls back to 128-byte blocks for the tail, so the padding is under one small block.
            expectDataThenPadding(run.folder.read("in.nc"), data, oneK ? 1024 : 128, oneK ? "1k" : "128");
        }
    }
}

} // namespace
