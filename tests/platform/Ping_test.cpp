/*
 * Exercises the ping code on three levels: pure functions for status texts and addresses, a packet
 * filter fed with hand-built bytes, and real pings of 127.0.0.1. The packet builders at the top
 * serve both the filter table and the Forger, which puts such packets on the wire. Tests that
 * silence the kernel or change its ping settings first enter a PrivateNetwork, because a socket
 * belongs to the namespace it was opened in; pingers and forgers must therefore be made after it.
 * The real pings need root and are skipped otherwise, while the refusal test starts this program
 * again without privileges.
 */
#include "platform/Ping.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <optional>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace lumvo::platform;

namespace {

quint32 address(const char* text) {
    // inet_addr gives the address in network byte order, so the value can be copied straight into
    // a header or sin_addr and compared with a packet's source without conversion.
    return ::inet_addr(text);
}

// Builds an IPv4 header without options. The identification, fragment and checksum fields stay
// zero; when the Forger sends such a packet, Linux fills in the checksum on its raw socket.
QByteArray ipHeader(quint32 source, quint32 destination, int payloadSize) {
    QByteArray header(20, '\0');
    // The high half is version 4, the low half the header length in 32-bit words: 5 * 4 = 20
    // bytes, the size allocated above.
    header[0] = char(0x45);
    const int total = 20 + payloadSize;
    // The total length counts header and payload, high byte first: a payload of 300 gives 320 =
    // 0x0140, stored as 0x01 and 0x40.
    header[2] = char(total >> 8);
    header[3] = char(total & 0xff);
    header[8] = char(64);
    header[9] = char(IPPROTO_ICMP);
    std::memcpy(header.data() + 12, &source, 4);
    std::memcpy(header.data() + 16, &destination, 4);
    return header;
}

// Starts from the packet echoRequestPacket makes and changes its type, so a reply carries the same
// identifier, sequence and payload as the request. The checksum covers the type byte and has to be
// worked out again.
QByteArray echo(int type, quint16 id, quint16 sequence) {
    QByteArray packet = echoRequestPacket(id, sequence);
    packet[0] = char(type);
    // The checksum field counts as zero while the sum is formed; leaving the old value in would
    // spoil the result.
    packet[2] = packet[3] = 0;
    quint32 sum = 0;
    for (int i = 0; i + 1 < packet.size(); i += 2)
        sum += quint32(quint8(packet[i]) << 8 | quint8(packet[i + 1]));
    // An odd last byte is summed as the high half of a word whose low half is zero.
    if (packet.size() % 2)
        sum += quint32(quint8(packet.back()) << 8);
    // Carries above 16 bits are added back in at the bottom: 0x1F00F becomes 0xF00F + 1 = 0xF010.
    // Its complement 0x0FEF is then stored as 0x0F, 0xEF.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    packet[2] = char((~sum >> 8) & 0xff);
    packet[3] = char(~sum & 0xff);
    return packet;
}

// Used for the packet that arrives and also for the request quoted inside an error, which carries
// an IP header of its own.
QByteArray inIp(quint32 source, quint32 destination, const QByteArray& icmp) {
    return ipHeader(source, destination, icmp.size()) + icmp;
}

// An ICMP error from a router quoting a packet.
QByteArray error(int type, int code, const QByteArray& quoted) {
    // Type, code, checksum and four further bytes make up the 8-byte ICMP error header, and the
    // quoted packet starts right after it. The checksum stays zero: these packets go to
    // echoStatusOf directly and not through a socket.
    QByteArray packet(8, '\0');
    packet[0] = char(type);
    packet[1] = char(code);
    return packet + quoted;
}

} // namespace

TEST(IcmpStatusText, EveryStatusHasItsTextAndOthersAreUnknown) {
    // The last three rows must fall through to the unknown text: -1, which pingAddress also
    // reports for a bad address, 11019 from the gap between 11018 and 11032, and 1, just past
    // success.
    const struct {
        int status;
        const char* text;
    } cases[] = {{0, "Success!"},
                 {11001, "Buffer Too Small"},
                 {11002, "Destination Net Unreachable"},
                 {11003, "Destination Host Unreachable"},
                 {11004, "Destination Protocol Unreachable"},
                 {11005, "Destination Port Unreachable"},
                 {11006, "No Resources"},
                 {11007, "Bad Option"},
                 {11008, "Hardware Error"},
                 {11009, "Packet Too Big"},
                 {11010, "Request Timed Out"},
                 {11011, "Bad Request"},
                 {11012, "Bad Route"},
                 {11013, "TimeToLive Expired Transit"},
                 {11014, "TimeToLive Expired Reassembly"},
                 {11015, "Parameter Problem"},
                 {11016, "Source Quench"},
                 {11017, "Option Too Big"},
                 {11018, "Bad Destination"},
                 {11032, "Negotiating IPSEC"},
                 {11050, "General Failure"},
                 {-1, "Unknown Response"},
                 {11019, "Unknown Response"},
                 {1, "Unknown Response"}};
    for (const auto& c : cases)
        EXPECT_EQ(icmpStatusText(c.status), QLatin1String(c.text)) << c.status;
}

TEST(PingAddress, OnlyDottedAddressesArePingedAndNothingIsSentForOthers) {
    for (const char* bad : {"", "0.0.0.0", "cnc1", "10.0.0.300", "1.2.3.4.5", "192.168.1.1x", "１.2.3.4"}) {
        EXPECT_FALSE(parseDottedAddress(QString::fromUtf8(bad))) << bad;
        const PingReply reply = pingAddress(QString::fromUtf8(bad));
        EXPECT_EQ(reply.status, -1) << bad;
        // Status -1 also stands for a socket the system refused; this flag tells the two apart,
        // and a bad address must leave it unset.
        EXPECT_FALSE(reply.socketRefused) << bad;
    }
    EXPECT_EQ(parseDottedAddress("192.168.1.20"), address("192.168.1.20"));
    // With two parts, the last one fills the remaining 24 bits, so 10.1 reads as 10.0.0.1.
    EXPECT_EQ(parseDottedAddress("10.1"), address("10.0.0.1")) << "the short forms inet_addr reads";
}

TEST(EchoReplyFilter, OnlyAnswersToOurRequestCount) {
    const quint32 node = address("192.168.7.20");
    const quint32 other = address("192.168.7.21");
    const quint32 us = address("192.168.7.2");
    const quint32 router = address("192.168.7.1");
    const EchoRequest ours{node, 0x1234, 7};
    // What a router would quote: the request as it left us, so source and destination are the
    // reverse of those in a reply.
    const QByteArray ourRequest = inIp(us, node, echo(ICMP_ECHO, 0x1234, 7));
    const QByteArray strangerRequest = inIp(us, node, echo(ICMP_ECHO, 0x4321, 7));
    // Rows differ from an accepted packet in one respect at a time. Unreachable codes 0 to 3 give
    // 11002 to 11005. The cut packets end inside the ICMP header: 25 bytes leave 5 of its 8, and a
    // quote of 24 bytes stops after 4, before the identifier.
    const struct {
        const char* what;
        QByteArray packet;
        // A raw socket delivers the IP header in front of the ICMP message, a datagram socket the
        // ICMP message alone.
        bool withIp;
        quint32 source;
        // No value means the packet is not an answer to our request and the wait goes on; 0 is
        // success, anything else ends the ping with that error.
        std::optional<int> status;
    } cases[] = {
        {"our reply", inIp(node, us, echo(ICMP_ECHOREPLY, 0x1234, 7)), true, node, 0},
        {"our reply on a datagram socket", echo(ICMP_ECHOREPLY, 0x1234, 7), false, node, 0},
        {"another program's identifier", inIp(node, us, echo(ICMP_ECHOREPLY, 0x1235, 7)), true, node, {}},
        {"an older sequence", inIp(node, us, echo(ICMP_ECHOREPLY, 0x1234, 6)), true, node, {}},
        {"another source", inIp(other, us, echo(ICMP_ECHOREPLY, 0x1234, 7)), true, other, {}},
        {"our own request seen on loopback", inIp(us, node, echo(ICMP_ECHO, 0x1234, 7)), true, us, {}},
        {"net unreachable quoting ours", inIp(router, us, error(ICMP_DEST_UNREACH, 0, ourRequest)), true, router,
         11002},
        {"host unreachable quoting ours", inIp(router, us, error(ICMP_DEST_UNREACH, 1, ourRequest)), true, router,
         11003},
        {"protocol unreachable quoting ours", inIp(router, us, error(ICMP_DEST_UNREACH, 2, ourRequest)), true, router,
         11004},
        {"port unreachable quoting ours", inIp(router, us, error(ICMP_DEST_UNREACH, 3, ourRequest)), true, router,
         11005},
        {"time exceeded quoting ours", inIp(router, us, error(ICMP_TIME_EXCEEDED, 0, ourRequest)), true, router, 11013},
        {"unreachable quoting another's",
         inIp(router, us, error(ICMP_DEST_UNREACH, 1, strangerRequest)),
         true,
         router,
         {}},
        {"unreachable quoting a request to another node",
         inIp(router, us, error(ICMP_DEST_UNREACH, 1, inIp(us, other, echo(ICMP_ECHO, 0x1234, 7)))),
         true,
         router,
         {}},
        {"truncated reply", inIp(node, us, echo(ICMP_ECHOREPLY, 0x1234, 7)).left(25), true, node, {}},
        {"truncated IP header", QByteArray(12, '\x45'), true, node, {}},
        {"unreachable with its quote cut",
         inIp(router, us, error(ICMP_DEST_UNREACH, 1, ourRequest.left(24))),
         true,
         router,
         {}},
        {"empty", QByteArray(), false, node, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(echoStatusOf(c.packet, c.withIp, c.source, ours), c.status) << c.what;
}

namespace {

// Runs the calling thread (the test's main thread) in a network namespace of its own with only loopback up,
// and takes it back to the old one afterwards. Sockets made meanwhile stay in the new namespace.
class PrivateNetwork {
public:
    PrivateNetwork() {
        // Opened before unshare, since afterwards the same path would lead to the new namespace
        // and there would be no way back. The path is that of the thread because unshare moves
        // just the calling thread.
        original_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        if (original_ < 0 || ::unshare(CLONE_NEWNET) != 0) {
            reason_ = std::string("no private network namespace: ") + std::strerror(errno);
            return;
        }
        entered_ = true;
        // Serves as a handle for the interface ioctls. It is opened after unshare, so "lo" means
        // the loopback of the new namespace, which starts out down.
        const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq request{};
        std::strcpy(request.ifr_name, "lo");
        ::ioctl(s, SIOCGIFFLAGS, &request);
        // The flags were read first so that this adds IFF_UP to them instead of replacing them
        // all.
        request.ifr_flags |= IFF_UP;
        const bool up = ::ioctl(s, SIOCSIFFLAGS, &request) == 0;
        ::close(s);
        // entered_ stays true here: ready() turns false through the reason, yet the destructor
        // still has to bring the thread back.
        if (!up)
            reason_ = "loopback cannot be brought up";
    }
    ~PrivateNetwork() {
        if (entered_)
            ::setns(original_, CLONE_NEWNET);
        if (original_ >= 0)
            ::close(original_);
    }
    // A copy would switch back and close the same descriptor a second time.
    PrivateNetwork(const PrivateNetwork&) = delete;
    PrivateNetwork& operator=(const PrivateNetwork&) = delete;

    bool ready() const { return entered_ && reason_.empty(); }
    std::string reason() const { return reason_; }
    // The entries under /proc/sys/net belong to the network namespace of the thread that opens
    // them, so the host goes on answering pings. The QFile flushes and closes on return, before
    // the caller's next ping.
    bool ignoreEchoRequests() {
        QFile file("/proc/sys/net/ipv4/icmp_echo_ignore_all");
        return file.open(QIODevice::WriteOnly) && file.write("1\n") == 2;
    }

private:
    int original_ = -1;
    bool entered_ = false;
    std::string reason_;
};

// A raw socket that watches the requests on loopback and answers them with packets of its own making.
class Forger {
public:
    Forger() {
        // Non-blocking, because seenRequest reads until nothing is left and must then return to
        // the event loop.
        fd_ = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
        // IPPROTO_RAW means the caller supplies the IP header, which is what lets reply() put in
        // any source address.
        send_ = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_RAW);
    }
    ~Forger() {
        ::close(fd_);
        ::close(send_);
    }
    bool ok() const { return fd_ >= 0 && send_ >= 0; }

    // The identifier and sequence of the last echo request seen, if one came.
    std::optional<std::pair<quint16, quint16>> seenRequest() {
        QByteArray buffer(1500, '\0');
        ssize_t n;
        std::optional<std::pair<quint16, quint16>> seen;
        // Empties the queue one packet per recv and keeps the latest request; the loop ends when
        // recv finds nothing and returns -1.
        while ((n = ::recv(fd_, buffer.data(), size_t(buffer.size()), 0)) > 0) {
            // The header length in words is turned into bytes: 0x45 gives 5 * 4 = 20, so the type
            // is at byte 20, the identifier at 24 and the sequence at 26.
            const int at = (quint8(buffer[0]) & 0x0f) * 4;
            // The socket receives replies as well, the forged ones included, so the type is
            // checked, and the length first, so that all 8 header bytes are there to read.
            if (n >= at + 8 && quint8(buffer[at]) == ICMP_ECHO)
                seen = std::pair(quint16(quint8(buffer[at + 4]) << 8 | quint8(buffer[at + 5])),
                                 quint16(quint8(buffer[at + 6]) << 8 | quint8(buffer[at + 7])));
        }
        return seen;
    }

    void reply(const char* source, quint16 id, quint16 sequence) {
        const QByteArray packet = inIp(address(source), address("127.0.0.1"), echo(ICMP_ECHOREPLY, id, sequence));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = address("127.0.0.1");
        ::sendto(send_, packet.constData(), size_t(packet.size()), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }

private:
    int fd_ = -1;
    int send_ = -1;
};

// Pings 127.0.0.1 with the pinger and, once the request is seen, lets answer() forge replies to it.
PingReply pingWhileForging(Pinger& pinger, Forger& forger, const std::function<void(quint16, quint16)>& answer,
                           qint64* elapsedMs) {
    std::optional<PingReply> result;
    // The connection lasts as long as the pinger, while the lambda refers to a local of this call,
    // so each call gets a fresh pinger.
    QObject::connect(&pinger, &Pinger::finished, [&](const PingReply& reply) { result = reply; });
    QElapsedTimer clock;
    clock.start();
    pinger.start("127.0.0.1");
    bool answered = false;
    // The limit lies far above the one-second timeout and only keeps a pinger that never finishes
    // from hanging the run.
    while (!result && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The forged packets go out once, for the first request seen; after that the loop merely
        // waits for the outcome.
        if (!answered) {
            if (const auto request = forger.seenRequest()) {
                answer(request->first, request->second);
                answered = true;
            }
        }
        ::usleep(1000);
    }
    *elapsedMs = clock.elapsed();
    // If the limit is reached a default reply comes back, but the elapsed time is then at least
    // 10000 ms and fails the callers' upper bounds.
    return result.value_or(PingReply{});
}

} // namespace

TEST(RealPing, LoopbackAnswersWithARoundTrip) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "raw ICMP needs root (CI runs as root)";
    const PingReply blocking = pingAddress("127.0.0.1");
    EXPECT_EQ(blocking.status, 0) << blocking.error.toStdString();
    EXPECT_GE(blocking.roundTripMs, 0);
    EXPECT_LT(blocking.roundTripMs, 1000);

    IcmpPinger pinger;
    std::optional<PingReply> finished;
    QObject::connect(&pinger, &Pinger::finished, [&](const PingReply& reply) { finished = reply; });
    pinger.start("127.0.0.1");
    // start() must return before the signal is raised, even if the answer is quick, so that
    // callers can finish their own setup.
    EXPECT_FALSE(finished) << "the outcome comes from the event loop";
    QElapsedTimer clock;
    clock.start();
    while (!finished && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->status, 0);
}

TEST(RealPing, ASilentNodeTimesOutAfterASecondAndForgedRepliesDoNotEndTheWait) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "raw ICMP needs root (CI runs as root)";
    // Declared ahead of the pingers and the forger, so it is destroyed last and the thread returns
    // once they are gone.
    PrivateNetwork network;
    if (!network.ready())
        GTEST_SKIP() << network.reason();
    ASSERT_TRUE(network.ignoreEchoRequests());

    QElapsedTimer clock;
    clock.start();
    const PingReply blocking = pingAddress("127.0.0.1");
    EXPECT_EQ(blocking.status, 11010);
    EXPECT_GE(clock.elapsed(), 1000);

    // Made after the blocking ping: a raw socket sees only what arrives once it is open, so the
    // first request it finds is the one from the pinger below.
    Forger forger;
    ASSERT_TRUE(forger.ok());
    IcmpPinger pinger;
    qint64 elapsed = 0;
    const PingReply silent = pingWhileForging(
        pinger, forger,
        [&](quint16 id, quint16 sequence) {
            // Each forgery is wrong in exactly one field: identifier, sequence, then source. The
            // casts wrap within 16 bits, so sequence 0 is forged as 65535.
            forger.reply("127.0.0.1", quint16(id + 1), sequence);
            forger.reply("127.0.0.1", id, quint16(sequence - 1));
            forger.reply("127.0.0.2", id, sequence);
        },
        &elapsed);
    EXPECT_EQ(silent.status, 11010);
    EXPECT_GE(elapsed, 1000);
    // The upper bound shows that packets which do not count neither restart nor prolong the
    // one-second wait.
    EXPECT_LT(elapsed, 5000);

    // The forger can answer: a reply of the right source, identifier and sequence ends the wait at once.
    IcmpPinger second;
    const PingReply answered = pingWhileForging(
        second, forger, [&](quint16 id, quint16 sequence) { forger.reply("127.0.0.1", id, sequence); }, &elapsed);
    EXPECT_EQ(answered.status, 0);
    EXPECT_LT(elapsed, 1000);
}

TEST(RealPing, TheDatagramSocketIsUsedWhereTheSystemAllowsIt) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to open the datagram path in a private network namespace";
    PrivateNetwork network;
    if (!network.ready())
        GTEST_SKIP() << network.reason();
    QFile range("/proc/sys/net/ipv4/ping_group_range");
    // Opens ICMP datagram sockets to group 0, the group root runs in, for this namespace alone.
    ASSERT_TRUE(range.open(QIODevice::WriteOnly) && range.write("0 0\n") == 4);
    // Closing flushes the buffered text to the kernel, which must have the range before the probe
    // below.
    range.close();
    const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    ASSERT_GE(probe, 0) << "the datagram path is open now";
    ::close(probe);

    EXPECT_EQ(pingAddress("127.0.0.1").status, 0);
    ASSERT_TRUE(network.ignoreEchoRequests());
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(pingAddress("127.0.0.1").status, 11010);
    EXPECT_GE(clock.elapsed(), 1000);
}

// Root may open ICMP sockets, so the refusal is seen by running this test program again as nobody.
TEST(RealPing, WithoutIcmpSocketsNothingIsSentAndTheReplySaysSo) {
    // The test plays two parts: with this variable set it is the unprivileged child and makes the
    // checks, otherwise it is the parent that starts the child.
    if (qEnvironmentVariableIsSet("LUMVO_PING_UNPRIVILEGED")) {
        const int datagram = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        // Where the system lets this user open the socket there is no refusal to observe; the
        // parent finds the skip in the output.
        if (datagram >= 0) {
            ::close(datagram);
            GTEST_SKIP() << "this system lets every user ping";
        }
        const PingReply reply = pingAddress("127.0.0.1");
        EXPECT_EQ(reply.status, -1);
        EXPECT_TRUE(reply.socketRefused);
        EXPECT_TRUE(reply.notPermitted) << "refused to this user, which an administrator can allow";
        EXPECT_FALSE(reply.error.isEmpty());
        // The same refusal must also reach a user of the event loop through the finished signal.
        IcmpPinger pinger;
        std::optional<PingReply> finished;
        QObject::connect(&pinger, &Pinger::finished, [&](const PingReply& r) { finished = r; });
        pinger.start("127.0.0.1");
        QElapsedTimer clock;
        clock.start();
        while (!finished && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_TRUE(finished);
        EXPECT_TRUE(finished->socketRefused);
        EXPECT_TRUE(finished->notPermitted);
        return;
    }
    if (::geteuid() != 0)
        GTEST_SKIP() << "runs as root only, to start the unprivileged run";
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (setpriv.isEmpty())
        GTEST_SKIP() << "setpriv is not installed";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LUMVO_PING_UNPRIVILEGED", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LUMVO_HOME", "/nonexistent");
    // The child runs under another uid, so it is not handed the caller's runtime directory.
    env.remove("XDG_RUNTIME_DIR");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Supplementary groups are dropped too, since membership in a group within ping_group_range
    // would still permit the socket. The filter repeats this test's name and has to be changed
    // along with it.
    child.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", QCoreApplication::applicationFilePath(),
                          "--gtest_filter=RealPing.WithoutIcmpSocketsNothingIsSentAndTheReplySaysSo"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A skipped test also exits with 0, so the exit code alone cannot tell a skip from a pass.
    if (output.contains("[  SKIPPED ]"))
        GTEST_SKIP() << "this system lets every user ping";
    // The count matters: a filter that matches nothing exits with 0 as well, but reports 0 tests.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}
