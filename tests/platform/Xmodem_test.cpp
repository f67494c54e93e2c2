/*
 * Runs the XMODEM sender and receiver against a peer scripted in memory, and checks what they
 * write, when they write it and which state a poll would read. A test builds a fixture, queues the
 * peer's opening bytes or hangs replies on the line's write callback, then makes one blocking call
 * to xmodemSend or xmodemReceive. Replies are queued inside send(), so they are waiting before the
 * code under test starts to read. Virtual time moves inside receive() or by an explicit advance,
 * which allows exact comparisons of time-outs. The fixtures prepare the status first, so polls
 * during a transfer read a busy state and not Idle.
 */
#include "platform/Xmodem.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"

#include <QFile>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

using namespace lumvo::platform;
using namespace lumvo::platform::xmodem;
using lumvo::test::TempProgramFolder;
using lumvo::test::VirtualClock;
using Ms = Clock::Ms;

namespace {

// A peer scripted in the test: it sees every write and may queue bytes in reply. Waiting for a byte that is
// not there moves the virtual clock on by the whole time-out, so protocol time-outs cost no real time. The
// transfer state is sampled every 250 ms of virtual time, as the windows poll it.
class ScriptedLine final : public XmodemLine {
public:
    ScriptedLine(VirtualClock& clock, XmodemStatus& status) : clock_(clock), status_(status) {}

    // Runs inside send(), after the write has been recorded. Left empty, the peer stays silent and
    // the code under test runs into its time-outs.
    std::function<void(const QByteArray&)> onSend;
    std::deque<int> input;
    std::vector<std::pair<Ms, QByteArray>> sent; // virtual time of each write
    std::vector<int> polled;                     // state codes seen by the 250 ms poll

    bool send(const QByteArray& bytes) override {
        sent.emplace_back(clock_.monotonic(), bytes);
        if (onSend)
            onSend(bytes);
        return true;
    }
    // A byte already queued costs no virtual time, so a whole block is read in one instant. With
    // noise on, an empty wait is cut at the next noise byte: given a 10 s time-out and noise due
    // in 3 s, the clock moves 3 s and the noise byte is returned. The caller has to keep count of
    // the time that is left.
    int receive(Ms timeout) override {
        if (input.empty())
            advance(noiseEvery.count() > 0 && nextNoise < noiseUntil ? std::min(timeout, nextNoise - clock_.monotonic())
                                                                     : timeout);
        if (noiseEvery.count() > 0 && clock_.monotonic() >= nextNoise && nextNoise < noiseUntil) {
            input.push_back(quint8(noiseByte));
            nextNoise += noiseEvery;
        }
        if (input.empty())
            return lineTimedOut;
        const int byte = input.front();
        input.pop_front();
        return byte;
    }
    void discardInput() override { input.clear(); }

    void reply(const QByteArray& bytes) {
        // Without the cast to quint8, a byte such as 0x90 would be queued as a negative number
        // where char is signed.
        for (char c : bytes)
            input.push_back(quint8(c));
    }
    // From now on the line delivers this byte every `every` (for twenty minutes), whatever else it carries.
    void noise(char byte, Ms every) {
        noiseByte = byte;
        noiseEvery = every;
        // The first noise byte is due one full interval from now. The end after twenty minutes
        // lets a transfer whose time-outs were put off by noise still finish and fail its test.
        nextNoise = clock_.monotonic() + every;
        noiseUntil = clock_.monotonic() + Ms(1'200'000);
    }
    // Lets time pass after the transfer so the final state's hold can be seen.
    void advance(Ms duration) {
        const Ms end = clock_.monotonic() + duration;
        while (clock_.monotonic() < end) {
            // Steps end on multiples of 250 ms of the clock, whatever the start. From a reading of
            // 1100 ms, advancing 500 ms takes steps of 150, 250 and 100 ms and polls at 1250 and
            // 1500 ms.
            const Ms step = std::min(end - clock_.monotonic(), Ms(250) - (clock_.monotonic() % Ms(250)));
            clock_.advance(step);
            if (clock_.monotonic() % Ms(250) == Ms(0))
                polled.push_back(status_.stateCode());
        }
    }
    int count(const QByteArray& what) const {
        int n = 0;
        for (const auto& s : sent)
            n += s.second == what;
        return n;
    }
    // Counts 128-byte blocks, resends included. The shortest has 3 header bytes, 128 of data and 1
    // of checksum, 132 in all; a CRC makes it 133. Blocks starting with STX are not counted.
    int blocksSent() const {
        int n = 0;
        for (const auto& s : sent)
            n += s.second.startsWith(SOH) && s.second.size() >= 132;
        return n;
    }

private:
    VirtualClock& clock_;
    XmodemStatus& status_;
    char noiseByte = 0;
    Ms noiseEvery{0};
    Ms nextNoise{0};
    Ms noiseUntil{0};
};

// Builds the frame a correct peer would send. Data beyond the block's size is cut off and a
// shorter piece is filled with SUB, so callers can pass the whole rest of a file.
QByteArray block(quint8 number, const QByteArray& data, bool crc, char header = SOH) {
    const qsizetype size = header == SOH ? 128 : 1024;
    QByteArray payload = data.left(size);
    payload.append(QByteArray(size - payload.size(), SUB));
    QByteArray b;
    // The number is followed by its complement to 255, so block 1 carries 1 and 254. The check
    // covers the padded payload alone, not these three bytes.
    b.append(header).append(char(number)).append(char(255 - number)).append(payload);
    if (crc) {
        const quint16 sum = crc16(payload.constData(), payload.size());
        b.append(char(sum >> 8)).append(char(sum & 0xFF));
    } else {
        quint8 sum = 0;
        for (char c : payload)
            sum = quint8(sum + quint8(c));
        b.append(char(sum));
    }
    return b;
}

// The pattern takes all 256 byte values before it repeats, so longer data also contains the
// protocol's control bytes. Neighbouring 128-byte blocks differ, but blocks 1 and 3 of a file hold
// the same data.
QByteArray program(int size) {
    QByteArray data;
    for (int i = 0; i < size; ++i)
        data.append(char(i * 7 + 3));
    return data;
}

// The line keeps references to the clock and the status, so both are declared before it and
// outlive it.
struct SendFixture {
    TempProgramFolder folder;
    VirtualClock clock;
    XmodemStatus status;
    ScriptedLine line{clock, status};
    QString path;

    explicit SendFixture(const QByteArray& data) {
        folder.write("send.bin", data);
        path = folder.file("send.bin");
        status.prepare();
    }
};

// block() builds its expected frames with the same crc16 as the code under test, so this fixed
// value for the digits 1 to 9 is what anchors the CRC comparisons in the other tests.
TEST(XmodemCrc, MatchesTheKnownCheckValue) {
    EXPECT_EQ(crc16("123456789", 9), 0x31C3);
}

TEST(XmodemSend, TheReceiversFirstByteChoosesTheCheck) {
    for (const char invitation : {CRC_REQUEST, NAK}) {
        const QByteArray data = program(200);
        SendFixture f(data);
        f.line.reply(QByteArray(1, invitation));
        f.line.onSend = [&](const QByteArray&) { f.line.reply(QByteArray(1, ACK)); };
        xmodemSend(f.line, f.path, f.status);
        const bool crc = invitation == CRC_REQUEST;
        ASSERT_EQ(f.line.sent.size(), 3u);
        EXPECT_EQ(f.line.sent[0].second, block(1, data, crc));
        EXPECT_EQ(f.line.sent[1].second, block(2, data.mid(128), crc)); // padded with SUB
        EXPECT_EQ(f.line.sent[2].second, QByteArray(1, EOT));
        EXPECT_EQ(f.status.stateCode(), Finished);
        // Both counts are file bytes: the second block carries 72 of them and 56 of padding, and
        // the total stays 200, not 256.
        EXPECT_EQ(f.status.size(), 200);
        EXPECT_EQ(f.status.done(), 200);
    }
}

TEST(XmodemSend, AnEmptyFileIsOnlyTheEot) {
    SendFixture f(QByteArray{});
    f.line.reply("C");
    f.line.onSend = [&](const QByteArray&) { f.line.reply(QByteArray(1, ACK)); };
    xmodemSend(f.line, f.path, f.status);
    // A block of nothing but padding would leave the receiver with 128 bytes of SUB, so a single
    // EOT is the whole transfer.
    ASSERT_EQ(f.line.sent.size(), 1u);
    EXPECT_EQ(f.line.sent[0].second, QByteArray(1, EOT));
    EXPECT_EQ(f.status.stateCode(), Finished);
}

TEST(XmodemSend, ResendsOnNakAndOnSilence) {
    const QByteArray data = program(128);
    SendFixture f(data);
    f.line.reply("C");
    int writes = 0;
    f.line.onSend = [&](const QByteArray&) {
        ++writes;
        if (writes == 1)
            f.line.reply(QByteArray(1, NAK));
        else if (writes == 2)
            ; // no answer: the sender tries again after its reply time
        else
            f.line.reply(QByteArray(1, ACK));
    };
    xmodemSend(f.line, f.path, f.status);
    // Three copies of one block: the first is refused, the second gets no answer, the third is
    // acknowledged. The fourth write is the EOT.
    EXPECT_EQ(f.line.blocksSent(), 3);
    EXPECT_EQ(f.line.sent[2].first - f.line.sent[1].first, replyTimeout);
    EXPECT_EQ(f.status.stateCode(), Finished);
}

TEST(XmodemSend, EotAnsweredByNakIsSentAgain) {
    SendFixture f(program(10));
    f.line.reply("C");
    int eots = 0;
    f.line.onSend = [&](const QByteArray& bytes) {
        if (bytes == QByteArray(1, EOT) && ++eots == 1)
            f.line.reply(QByteArray(1, NAK));
        else
            f.line.reply(QByteArray(1, ACK));
    };
    xmodemSend(f.line, f.path, f.status);
    EXPECT_EQ(f.line.count(QByteArray(1, EOT)), 2);
    EXPECT_EQ(f.status.stateCode(), Finished);
}

TEST(XmodemSend, AnAnswerLeftFromTheBlocksIsNoAnswerToTheEot) {
    // The block is acknowledged twice (the receiver saw it twice); the receiver answers its first EOT with NAK
    // and only the second with ACK.
    SendFixture f(program(10));
    f.line.reply("C");
    int eots = 0;
    f.line.onSend = [&](const QByteArray& bytes) {
        // The sender uses up the first ACK for the block, and the second is still queued when the
        // EOT goes out. Taken as the EOT's answer, it would end the transfer after a single EOT.
        if (bytes != QByteArray(1, EOT))
            f.line.reply(QByteArray(2, ACK));
        else
            f.line.reply(QByteArray(1, ++eots == 1 ? NAK : ACK));
    };
    xmodemSend(f.line, f.path, f.status);
    EXPECT_EQ(f.line.count(QByteArray(1, EOT)), 2);
    EXPECT_EQ(f.status.stateCode(), Finished);
}

TEST(XmodemSend, NoAnswerAbortsAfterTenTriesAndNeverReadsIdle) {
    SendFixture f(program(300));
    f.line.reply("C");
    // With onSend unset the peer falls silent after its invitation, so the first block is repeated
    // until the tries run out.
    xmodemSend(f.line, f.path, f.status);
    EXPECT_EQ(f.line.blocksSent(), maxTries);
    EXPECT_EQ(f.line.sent.back().second, QByteArray(8, CAN) + QByteArray(8, BS));
    EXPECT_EQ(f.status.stateCode(), Aborted);
    f.line.advance(Ms(2000));
    EXPECT_EQ(f.status.stateCode(), Failed);
    // Every poll from the start to long after the failure: never 0, and 5 seen at least twice.
    ASSERT_FALSE(f.line.polled.empty());
    EXPECT_EQ(std::count(f.line.polled.begin(), f.line.polled.end(), Idle), 0);
    EXPECT_GE(std::count(f.line.polled.begin(), f.line.polled.end(), Aborted), 2);
}

TEST(XmodemSend, TheReceiverNeverStarting) {
    SendFixture f(program(10));
    xmodemSend(f.line, f.path, f.status);
    EXPECT_EQ(f.line.blocksSent(), 0);
    // The subtraction takes 1'000'000 ms as the clock's first reading, so this line depends on
    // where a new VirtualClock starts.
    EXPECT_GE(f.clock.monotonic() - Ms(1'000'000), startTimeout);
    EXPECT_EQ(f.status.stateCode(), Aborted);
}

TEST(XmodemSend, StrayBytesDoNotPutOffTheTimeOuts) {
    // A receiver that repeats "C" or a line that carries noise every few seconds: the waits still end on time,
    // counted from the block, EOT or invitation the reply belongs to.
    struct Case {
        const char* wait;
        bool started;   // the receiver's "C" came
        bool ackBlocks; // blocks are acknowledged, so only the EOT waits
        char noise;
        Ms gap;   // expected time between two sends of the same thing
        Ms total; // the whole transfer ends within this
    } cases[] = {
        {"the first invitation", false, false, 'x', startTimeout, startTimeout + Ms(1000)},
        {"a block's answer (repeated C)", true, false, 'C', replyTimeout, replyTimeout * maxTries + Ms(1000)},
        {"a block's answer (noise)", true, false, '\x7f', replyTimeout, replyTimeout * maxTries + Ms(1000)},
        {"the EOT's answer", true, true, 'C', replyTimeout, replyTimeout * maxTries + Ms(1000)},
    };
    // The first row uses x because a C would be the very invitation it waits for. If a stray byte
    // started a wait afresh, noise every 3 s would keep a longer wait from running out, and the
    // limit on the whole transfer would be passed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        SendFixture f(program(100));
        if (c.started)
            f.line.reply("C");
        f.line.onSend = [&](const QByteArray& bytes) {
            if (c.ackBlocks && bytes.startsWith(SOH))
                f.line.reply(QByteArray(1, ACK));
        };
        f.line.noise(c.noise, Ms(3000));
        const Ms start = f.clock.monotonic();
        xmodemSend(f.line, f.path, f.status);
        EXPECT_LE(f.clock.monotonic() - start, c.total);
        EXPECT_EQ(f.status.stateCode(), Aborted);
        if (c.started) {
            ASSERT_GE(f.line.sent.size(), 3u);
            // The final write is the cancel, so the two before it are the last two tries. Equal
            // bytes show a resend, and the noise may not add to the time between them.
            const auto& last = f.line.sent[f.line.sent.size() - 2]; // before the CAN
            const auto& before = f.line.sent[f.line.sent.size() - 3];
            EXPECT_EQ(last.first - before.first, c.gap);
            EXPECT_EQ(last.second, before.second);
        }
    }
}

TEST(XmodemSend, PeerCancelReadsSixThenFailed) {
    SendFixture f(program(300));
    f.line.reply("C");
    f.line.onSend = [&](const QByteArray&) { f.line.reply(QByteArray(2, CAN)); };
    xmodemSend(f.line, f.path, f.status);
    EXPECT_EQ(f.status.stateCode(), CancelledByPeer);
    f.line.advance(finalStateHold);
    EXPECT_EQ(f.status.stateCode(), Failed);
}

TEST(XmodemSend, OperatorCancelInEveryWait) {
    // 0: waiting for the first "C"; 1: waiting for a block's answer; 2: waiting for the EOT's answer.
    for (int where = 0; where < 3; ++where) {
        SendFixture f(program(100));
        if (where > 0)
            f.line.reply("C");
        f.line.onSend = [&](const QByteArray& bytes) {
            const bool eot = bytes == QByteArray(1, EOT);
            // The cancel sequence is itself a write and comes back through this handler; returning
            // leaves it unanswered.
            if (bytes.startsWith(CAN))
                return;
            if ((where == 1 && !eot) || (where == 2 && eot))
                f.status.requestCancel();
            else
                f.line.reply(QByteArray(1, ACK));
        };
        // Set before the call, so this case also shows that starting a transfer does not clear a
        // request already made.
        if (where == 0)
            f.status.requestCancel();
        const Ms start = f.clock.monotonic();
        xmodemSend(f.line, f.path, f.status);
        EXPECT_EQ(f.line.sent.back().second, QByteArray(8, CAN) + QByteArray(8, BS)) << where;
        // In silence receive() uses up the whole time-out it is given, so the sender has to wait
        // in slices shorter than this limit to notice the request in time.
        EXPECT_LT(f.clock.monotonic() - start, Ms(1000)) << where;
        EXPECT_EQ(f.status.stateCode(), Aborted) << where;
    }
}

TEST(XmodemSend, AMissingFileAbortsWithoutTouchingTheLine) {
    SendFixture f(program(1));
    // Not even the cancel sequence goes out: the missing file is found before the first byte is
    // written.
    xmodemSend(f.line, f.folder.file("none.bin"), f.status);
    EXPECT_TRUE(f.line.sent.empty());
    EXPECT_EQ(f.status.stateCode(), Aborted);
}

struct ReceiveFixture {
    TempProgramFolder folder;
    VirtualClock clock;
    XmodemStatus status;
    ScriptedLine line{clock, status};
    QString path;
    ReceiveFixture() {
        path = folder.file("recv.bin");
        status.prepare();
    }
    QByteArray received() const { return folder.read("recv.bin"); }
};

TEST(XmodemReceive, InvitesWithCThenNakUntilCancelled) {
    ReceiveFixture f;
    int invitations = 0;
    f.line.onSend = [&](const QByteArray& bytes) {
        if ((bytes == "C" || bytes == QByteArray(1, NAK)) && ++invitations == 6)
            f.status.requestCancel();
    };
    xmodemReceive(f.line, f.path, f.status);
    const Ms t0 = f.line.sent[0].first;
    // Three C go 3 s apart, the first NAK follows 3 s after the last C, and the NAKs then repeat
    // every 10 s.
    std::vector<std::pair<Ms, QByteArray>> expected = {
        {Ms(0), "C"},
        {Ms(3000), "C"},
        {Ms(6000), "C"},
        {Ms(9000), QByteArray(1, NAK)},
        {Ms(19000), QByteArray(1, NAK)},
        {Ms(29000), QByteArray(1, NAK)},
    };
    ASSERT_EQ(f.line.sent.size(), 7u);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(f.line.sent[i].first - t0, expected[i].first) << i;
        EXPECT_EQ(f.line.sent[i].second, expected[i].second) << i;
    }
    EXPECT_EQ(f.line.sent.back().second, QByteArray(8, CAN) + QByteArray(8, BS));
    EXPECT_EQ(f.status.stateCode(), Aborted);
}

TEST(XmodemReceive, AcceptsBothBlockSizesKeepsPaddingAndDropsARepeat) {
    const QByteArray data = program(1100);
    ReceiveFixture f;
    std::deque<QByteArray> script = {block(1, data, true), block(1, data, true), // the repeat is dropped
                                     block(2, data.mid(128), true, STX), QByteArray(1, EOT)};
    // One script entry answers one write: the C brings block 1, its ACK the repeat, and so on to
    // the EOT, whose ACK finds the script empty.
    f.line.onSend = [&](const QByteArray&) {
        if (!script.empty()) {
            f.line.reply(script.front());
            script.pop_front();
        }
    };
    xmodemReceive(f.line, f.path, f.status);
    EXPECT_EQ(f.status.stateCode(), Finished);
    // The second block holds the 972 bytes left of 1100 and 52 of SUB. XMODEM carries no file
    // length, so the receiver cannot tell padding from data and keeps all 1152 bytes.
    QByteArray expected = data.left(128) + data.mid(128, 1024);
    expected.append(QByteArray(128 + 1024 - expected.size(), SUB));
    EXPECT_EQ(f.received(), expected);
    EXPECT_EQ(f.status.done(), 128 + 1024);
    // A repeat is acknowledged although it is dropped: a peer that missed the first ACK would
    // otherwise go on sending the same block.
    EXPECT_EQ(f.line.count(QByteArray(1, ACK)), 4); // two blocks, the repeat, the EOT
}

TEST(XmodemReceive, AnEotBeforeAnyBlockIsAcknowledgedButBringsNoFile) {
    for (const char invitation : {'C', NAK}) {
        ReceiveFixture f;
        bool answered = false; // a sender that knows only the checksum lets the "C" invitations pass
        f.line.onSend = [&](const QByteArray& bytes) {
            // exchange returns the old flag and sets it, so the EOT is sent once. With NAK chosen,
            // the C invitations go unanswered until the receiver changes over.
            if (bytes == QByteArray(1, invitation) && !std::exchange(answered, true))
                f.line.reply(QByteArray(1, EOT));
        };
        xmodemReceive(f.line, f.path, f.status);
        EXPECT_EQ(f.status.stateCode(), Aborted) << invitation;
        EXPECT_EQ(f.status.snapshot().reason, "the machine ended the transfer without sending any data");
        EXPECT_EQ(f.line.sent.back().second, QByteArray(1, ACK)) << invitation;
        EXPECT_EQ(f.status.done(), 0);
        f.line.advance(finalStateHold);
        EXPECT_EQ(f.status.stateCode(), Failed) << "a poll never takes it for a finished transfer";
    }
}

TEST(XmodemReceive, BadBlocksAreRefusedWithNak) {
    const QByteArray data = program(128);
    QByteArray badCheck = block(1, data, true);
    badCheck[10] = char(badCheck[10] ^ 0x40);
    QByteArray badComplement = block(1, data, true);
    // Block 1 needs 254 here. The CRC does not cover this byte, so the complement alone has to
    // give the error away.
    badComplement[2] = 0;
    const QByteArray cutShort = block(1, data, true).left(60); // then a second of silence
    for (const QByteArray& bad : {badCheck, badComplement, cutShort}) {
        ReceiveFixture f;
        std::deque<QByteArray> script = {bad, block(1, data, true), QByteArray(1, EOT)};
        f.line.onSend = [&](const QByteArray&) {
            if (!script.empty()) {
                f.line.reply(script.front());
                script.pop_front();
            }
        };
        xmodemReceive(f.line, f.path, f.status);
        EXPECT_EQ(f.status.stateCode(), Finished);
        EXPECT_EQ(f.received(), data);
        // This NAK is the refusal. The opening C is answered at once, so no NAK goes out as an
        // invitation.
        EXPECT_EQ(f.line.count(QByteArray(1, NAK)), 1);
    }
}

TEST(XmodemReceive, OutOfSequenceBlockCancels) {
    const QByteArray data = program(512);
    ReceiveFixture f;
    // Block 3 after block 1 means that block 2 is lost. Its frame is valid in itself, so the
    // number alone causes the cancel.
    std::deque<QByteArray> script = {block(1, data, true), block(3, data.mid(256), true)};
    f.line.onSend = [&](const QByteArray&) {
        if (!script.empty()) {
            f.line.reply(script.front());
            script.pop_front();
        }
    };
    xmodemReceive(f.line, f.path, f.status);
    EXPECT_EQ(f.line.sent.back().second, QByteArray(8, CAN) + QByteArray(8, BS));
    EXPECT_EQ(f.status.stateCode(), Aborted);
    EXPECT_EQ(f.received(), data.left(128)); // what was accepted stays written
}

TEST(XmodemReceive, TenErrorsInARowAbort) {
    ReceiveFixture f;
    QByteArray bad = block(1, program(128), true);
    bad[20] = char(bad[20] + 1);
    f.line.onSend = [&](const QByteArray& bytes) {
        if (bytes == "C" || bytes == QByteArray(1, NAK))
            f.line.reply(bad);
    };
    xmodemReceive(f.line, f.path, f.status);
    // The last error allowed ends the transfer instead of asking again, so there is one NAK fewer
    // than there are errors.
    EXPECT_EQ(f.line.count(QByteArray(1, NAK)), maxErrors - 1);
    EXPECT_EQ(f.status.stateCode(), Aborted);
}

TEST(XmodemReceive, StrayBytesDoNotPutOffTheWaitForTheNextBlock) {
    const QByteArray data = program(128);
    ReceiveFixture f;
    bool first = true;
    f.line.onSend = [&](const QByteArray&) {
        // The opening C brings a valid block and starts the noise. Later writes get no answer, so
        // after its ACK the receiver hears nothing that starts a block.
        if (std::exchange(first, false)) {
            f.line.reply(block(1, data, true));
            f.line.noise('C', Ms(3000)); // then only noise
        }
    };
    xmodemReceive(f.line, f.path, f.status);
    EXPECT_EQ(f.status.stateCode(), Aborted);
    std::vector<Ms> naks;
    Ms acked{0};
    for (const auto& s : f.line.sent) {
        if (s.second == QByteArray(1, ACK))
            acked = s.first;
        if (s.second == QByteArray(1, NAK))
            naks.push_back(s.first);
    }
    ASSERT_EQ(naks.size(), size_t(maxErrors - 1));
    EXPECT_EQ(naks[0] - acked, replyTimeout);
    EXPECT_EQ(naks[1] - naks[0], replyTimeout);
}

TEST(XmodemReceive, PeerCancel) {
    ReceiveFixture f;
    f.line.onSend = [&](const QByteArray&) { f.line.reply(QByteArray(2, CAN)); };
    xmodemReceive(f.line, f.path, f.status);
    EXPECT_EQ(f.status.stateCode(), CancelledByPeer);
}

TEST(XmodemStatus, FinalStatesAreHeldThenSettle) {
    // The clock is not passed to the status, yet the hold runs on it, so a test of the status
    // alone needs one too.
    VirtualClock clock;
    XmodemStatus status;
    EXPECT_EQ(status.stateCode(), Idle);
    status.prepare(100);
    EXPECT_EQ(status.stateCode(), Preparing);
    struct Case {
        int final, after;
    } cases[] = {{Finished, Idle}, {Aborted, Failed}, {CancelledByPeer, Failed}};
    for (const auto& c : cases) {
        status.finish(c.final);
        // One millisecond short of the hold the final state still reads; at exactly the hold it
        // has settled. The status is finished three times in a row, so finish() has to restart the
        // hold.
        clock.advance(finalStateHold - Ms(1));
        EXPECT_EQ(status.stateCode(), c.final);
        clock.advance(Ms(1));
        EXPECT_EQ(status.stateCode(), c.after);
    }
    // In 500 ms, two polls 250 ms apart fall inside the hold whatever their phase, so the windows
    // cannot miss the outcome.
    EXPECT_GE(finalStateHold, Ms(500));
}

} // namespace
