/*
 * Sends one ICMP echo request over IPv4 and turns whatever comes back into a status number, either
 * blocking in pingAddress or through Qt events in IcmpPinger. Both use EchoSocket, which opens the
 * socket, sends the packet and fills the EchoRequest that incoming packets are later compared
 * with. Replies, and the ICMP errors a raw socket sees, are judged by echoStatusOf; errors for a
 * datagram socket come from its error queue through receiveError. In the event-driven path the
 * descriptor outlives the EchoSocket that opened it: start copies it into the object, readPackets
 * wraps it again, and closeSocket ends it.
 */
#include "platform/Ping.h"

#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lumvo::platform {

namespace {

// Real time on purpose: the answer comes from the network, whatever clock the program's waits run on.
qint64 steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Reads two bytes as a big-endian number. The quint8 casts matter because char may be signed: a
// byte of 0x80 or more would otherwise spread its sign into the upper bits. The caller must have
// checked that at + 1 lies inside the array.
quint16 word(const QByteArray& bytes, int at) {
    return quint16((quint8(bytes[at]) << 8) | quint8(bytes[at + 1]));
}

// Copies the four bytes unswapped, so the result is in network order and compares directly with
// EchoRequest::destination. memcpy also allows an offset that is not aligned for a quint32.
quint32 networkWord32(const QByteArray& bytes, int at) {
    quint32 value;
    std::memcpy(&value, bytes.constData() + at, 4);
    return value;
}

// Internet checksum: the ones' complement of the ones' complement sum of the 16-bit words. For
// identifier 0x1234 and sequence 1 the six whole words add up to 0xEF06; the leftover "o" counts
// as 0x6F00 and makes 0x15E06, the carry folds back to 0x5E07, and the result is 0xA1F8.
quint16 checksum(const QByteArray& bytes) {
    quint32 sum = 0;
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        sum += word(bytes, i);
    // An odd last byte is the high half of a word padded with zero. Our own 13-byte packet takes
    // this branch.
    if (bytes.size() % 2)
        sum += quint8(bytes.back()) << 8;
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum);
}

// Maps an ICMP error to the status shown. Unreachable codes 0 to 3 map in order to 11002 to 11005,
// so code 3 (port) gives 11005; other unreachable codes, such as 13, count as host unreachable. An
// error type not listed here ends as the general failure 11050.
int statusOfError(int type, int code) {
    if (type == ICMP_DEST_UNREACH)
        return code >= 0 && code <= 3 ? 11002 + code : 11003;
    if (type == ICMP_TIME_EXCEEDED)
        return code == 1 ? 11014 : 11013;
    if (type == ICMP_PARAMETERPROB)
        return 11015;
    if (type == ICMP_SOURCE_QUENCH)
        return 11016;
    return 11050;
}

// Successive echoes of the process get different sequence numbers, so a late answer to an earlier
// echo is not taken for the current one. The start is random, and the 16-bit type wraps from 65535
// to 0.
quint16 nextSequence() {
    static quint16 sequence = quint16(QRandomGenerator::global()->bounded(0x10000));
    return ++sequence;
}

bool refusedForPermission(int error) {
    return error == EACCES || error == EPERM;
}

// One ICMP socket of this process for one echo; closed by its owner.
struct EchoSocket {
    // There is no destructor, so the descriptor stays open until close() is called. IcmpPinger
    // relies on this when it copies fd out of a local EchoSocket or wraps its own for one read.
    int fd = -1;
    bool raw = false;

    // Opens the socket and sends the request; false (and why) when nothing could be sent.
    bool send(IcmpSocketOpener open, quint32 destination, EchoRequest& request, PingReply& failure) {
        // Non-blocking mode is required by receive, which reads until the socket has nothing left.
        fd = open(SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // Saved at once, because the second open overwrites errno and the message names both
            // reasons.
            const int datagramError = errno;
            fd = open(SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC);
            // Set only when the raw open worked. It later decides whether received packets start
            // with an IP header and whether the error queue is consulted.
            raw = fd >= 0;
            if (fd < 0) {
                const int rawError = errno;
                failure.socketRefused = true;
                // Both attempts must have failed for want of permission. If the datagram type is
                // unsupported and only the raw one is denied, socketRefused is set but this stays
                // false.
                failure.notPermitted = refusedForPermission(datagramError) && refusedForPermission(rawError);
                failure.error = QStringLiteral("this workstation refuses ICMP sockets (%1; raw: %2)")
                                    .arg(QString::fromLocal8Bit(std::strerror(datagramError)),
                                         QString::fromLocal8Bit(std::strerror(rawError)));
                return false;
            }
        }
        request.destination = destination;
        request.sequence = nextSequence();
        if (raw) {
            // A raw socket has no number of its own, so a random identifier tells our echo from
            // those of other programs.
            request.identifier = quint16(QRandomGenerator::global()->bounded(0x10000));
        } else {
            // The system puts the socket's own number in the identifier; learn it from the bound address.
            const int on = 1;
            ::setsockopt(fd, SOL_IP, IP_RECVERR, &on, sizeof on);
            // Port 0 lets the system choose a free identifier. The bind must come before
            // getsockname, which then reports the number chosen.
            sockaddr_in local{};
            local.sin_family = AF_INET;
            ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
            socklen_t length = sizeof local;
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
            request.identifier = ntohs(local.sin_port);
        }
        const QByteArray packet = echoRequestPacket(request.identifier, request.sequence);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = destination;
        // On failure the descriptor stays open, so the caller must still call close(). Both
        // callers do so on their failure path.
        if (::sendto(fd, packet.constData(), size_t(packet.size()), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) <
            0) {
            // A send the network refused at once (no route) is an answer, not a refused socket.
            failure.status = errno == ENETUNREACH ? 11002 : errno == EHOSTUNREACH ? 11003 : 11050;
            failure.error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        return true;
    }

    // Reads what is waiting: the status of our answer, or nullopt when nothing waiting answers us.
    std::optional<int> receive(const EchoRequest& request) {
        // Skips packets that do not concern us until one answers or the socket is empty, so a
        // single wake-up can go through several foreign packets.
        for (;;) {
            QByteArray buffer(1500, '\0');
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t n =
                ::recvfrom(fd, buffer.data(), size_t(buffer.size()), 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (n < 0)
                return raw ? std::nullopt : receiveError(request);
            // Cut to the bytes received, since the length checks in echoStatusOf go by the array's
            // size.
            buffer.resize(int(n));
            if (const auto status = echoStatusOf(buffer, raw, from.sin_addr.s_addr, request))
                return status;
        }
    }

    // A datagram socket gets the ICMP errors for its requests on its error queue.
    std::optional<int> receiveError(const EchoRequest& request) {
        char data[576];
        char control[512];
        iovec io{data, sizeof data};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        if (::recvmsg(fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
            return std::nullopt;
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level != SOL_IP || c->cmsg_type != IP_RECVERR)
                continue;
            const auto* error = reinterpret_cast<const sock_extended_err*>(CMSG_DATA(c));
            // Errors raised by this host itself have another origin and carry no ICMP type and
            // code to translate.
            if (error->ee_origin != SO_EE_ORIGIN_ICMP)
                continue;
            // The quoted request comes back as the payload: it must be ours.
            if (io.iov_len >= 8 && (quint8(data[6]) << 8 | quint8(data[7])) != request.sequence)
                continue;
            return statusOfError(error->ee_type, error->ee_code);
        }
        return std::nullopt;
    }

    // May be called when nothing was opened or twice in a row: fd is -1 then and nothing happens.
    void close() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

} // namespace

int openIcmpSocket(int type) {
    return ::socket(AF_INET, type, IPPROTO_ICMP);
}

// Knows more codes than this file produces: besides success and time-out, pings here yield 11002
// to 11005, 11013 to 11016 and 11050.
QString icmpStatusText(int status) {
    switch (status) {
    case 0:
        return QStringLiteral("Success!");
    case 11001:
        return QStringLiteral("Buffer Too Small");
    case 11002:
        return QStringLiteral("Destination Net Unreachable");
    case 11003:
        return QStringLiteral("Destination Host Unreachable");
    case 11004:
        return QStringLiteral("Destination Protocol Unreachable");
    case 11005:
        return QStringLiteral("Destination Port Unreachable");
    case 11006:
        return QStringLiteral("No Resources");
    case 11007:
        return QStringLiteral("Bad Option");
    case 11008:
        return QStringLiteral("Hardware Error");
    case 11009:
        return QStringLiteral("Packet Too Big");
    case 11010:
        return QStringLiteral("Request Timed Out");
    case 11011:
        return QStringLiteral("Bad Request");
    case 11012:
        return QStringLiteral("Bad Route");
    case 11013:
        return QStringLiteral("TimeToLive Expired Transit");
    case 11014:
        return QStringLiteral("TimeToLive Expired Reassembly");
    case 11015:
        return QStringLiteral("Parameter Problem");
    case 11016:
        return QStringLiteral("Source Quench");
    case 11017:
        return QStringLiteral("Option Too Big");
    case 11018:
        return QStringLiteral("Bad Destination");
    case 11032:
        return QStringLiteral("Negotiating IPSEC");
    case 11050:
        return QStringLiteral("General Failure");
    default:
        return QStringLiteral("Unknown Response");
    }
}

// Builds 13 bytes: an 8-byte header and the text. The checksum bytes must still be zero when the
// sum is taken, so they are filled in last.
QByteArray echoRequestPacket(quint16 identifier, quint16 sequence) {
    QByteArray packet(8, '\0');
    packet[0] = char(ICMP_ECHO);
    packet[4] = char(identifier >> 8);
    packet[5] = char(identifier & 0xff);
    packet[6] = char(sequence >> 8);
    packet[7] = char(sequence & 0xff);
    packet += "hello";
    const quint16 sum = checksum(packet);
    packet[2] = char(sum >> 8);
    packet[3] = char(sum & 0xff);
    return packet;
}

// Finds the ICMP header, then accepts either a matching reply or an error that quotes our request.
// Each length check comes before the reads that depend on it, so short packets give nullopt.
std::optional<int> echoStatusOf(const QByteArray& packet, bool withIpHeader, quint32 source,
                                const EchoRequest& request) {
    int at = 0;
    if (withIpHeader) {
        if (packet.size() < 20 || (quint8(packet[0]) >> 4) != 4 || quint8(packet[9]) != IPPROTO_ICMP)
            return std::nullopt;
        // The low four bits count the header's length in 32-bit words: a first byte of 0x45 gives
        // 5 * 4 = 20 bytes. Datagram sockets deliver no IP header, so there the offset stays 0.
        at = (quint8(packet[0]) & 0x0f) * 4;
    }
    if (packet.size() < at + 8)
        return std::nullopt;
    const int type = quint8(packet[at]);
    const int code = quint8(packet[at + 1]);
    if (type == ICMP_ECHOREPLY) {
        if (source != request.destination || word(packet, at + 4) != request.identifier ||
            word(packet, at + 6) != request.sequence)
            return std::nullopt;
        return icmpSuccess;
    }
    // Drops other types, including our own echo request, which a raw socket also receives when
    // this host pings itself.
    if (type != ICMP_DEST_UNREACH && type != ICMP_TIME_EXCEEDED && type != ICMP_PARAMETERPROB &&
        type != ICMP_SOURCE_QUENCH)
        return std::nullopt;
    // An error quotes the IP header of the packet it concerns and at least 8 bytes of its ICMP header.
    const int quoted = at + 8;
    if (packet.size() < quoted + 20 || (quint8(packet[quoted]) >> 4) != 4 || quint8(packet[quoted + 9]) != IPPROTO_ICMP)
        return std::nullopt;
    // With plain 20-byte headers on a raw socket, at is 20, quoted is 28 and inner is 48, so the
    // packet needs at least 56 bytes.
    const int inner = quoted + (quint8(packet[quoted]) & 0x0f) * 4;
    // The quoted destination is compared, not the sender: an error usually comes from a router on
    // the way.
    if (packet.size() < inner + 8 || networkWord32(packet, quoted + 16) != request.destination ||
        quint8(packet[inner]) != ICMP_ECHO || word(packet, inner + 4) != request.identifier ||
        word(packet, inner + 6) != request.sequence)
        return std::nullopt;
    return statusOfError(type, code);
}

std::optional<quint32> parseDottedAddress(const QString& address) {
    const QByteArray text = address.toLatin1();
    // The two encodings agree only for pure ASCII text, so an address with any other character is
    // rejected before inet_aton sees it.
    if (text.isEmpty() || address.toLatin1() != address.toUtf8())
        return std::nullopt;
    // inet_aton reads the forms inet_addr reads ("10.1", "0x0a.0.0.1"); 0.0.0.0 is no node.
    in_addr parsed{};
    if (::inet_aton(text.constData(), &parsed) == 0 || parsed.s_addr == 0)
        return std::nullopt;
    return parsed.s_addr;
}

PingReply pingAddress(const QString& address) {
    PingReply reply;
    const auto destination = parseDottedAddress(address);
    if (!destination) {
        reply.error = QStringLiteral("\"%1\" is not an IPv4 address").arg(address);
        return reply;
    }
    EchoSocket socket;
    EchoRequest request;
    // Taken before the socket is opened, so the time-out and the round trip here include opening
    // and sending.
    const qint64 sentAt = steadyMs();
    if (!socket.send(openIcmpSocket, *destination, request, reply)) {
        socket.close();
        return reply;
    }
    const qint64 deadline = sentAt + echoTimeoutMs;
    // Stands unless an answer replaces it, also when poll itself fails.
    reply.status = icmpTimedOut;
    // Each round waits only for what is left: if a foreign packet arrives after 400 ms, the next
    // poll gets 600 ms. An interrupted poll goes round again in the same way.
    for (qint64 now = steadyMs(); now < deadline; now = steadyMs()) {
        pollfd waiting{socket.fd, POLLIN, 0};
        if (::poll(&waiting, 1, int(deadline - now)) < 0 && errno != EINTR)
            break;
        if (const auto status = socket.receive(request)) {
            reply.status = *status;
            reply.roundTripMs = int(steadyMs() - sentAt);
            break;
        }
    }
    socket.close();
    return reply;
}

IcmpPinger::IcmpPinger(IcmpSocketOpener opener, QObject* parent)
    : Pinger(parent), opener_(opener), deadline_(new QTimer(this)) {
    deadline_->setSingleShot(true);
    // A coarse timer, Qt's default, may fire some percent off the interval; the check in the
    // handler catches what is still early.
    deadline_->setTimerType(Qt::PreciseTimer);
    connect(deadline_, &QTimer::timeout, this, [this] {
        if (const qint64 left = sentAtMs_ + echoTimeoutMs - steadyMs(); left > 0) {
            deadline_->start(int(left)); // never give up before the full second
            return;
        }
        PingReply reply;
        reply.status = icmpTimedOut;
        finish(reply);
    });
}

IcmpPinger::~IcmpPinger() {
    closeSocket();
}

// An echo still under way is dropped without a finished() signal, as its socket and deadline go
// first. On success the descriptor passes to this object.
void IcmpPinger::start(const QString& address) {
    closeSocket();
    deadline_->stop();
    PingReply failure;
    const auto destination = parseDottedAddress(address);
    EchoSocket socket;
    if (!destination) {
        failure.error = QStringLiteral("\"%1\" is not an IPv4 address").arg(address);
    } else if (socket.send(opener_, *destination, request_, failure)) {
        fd_ = socket.fd;
        raw_ = socket.raw;
        sentAtMs_ = steadyMs();
        notifier_ = new QSocketNotifier(qintptr(fd_), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &IcmpPinger::readPackets);
        deadline_->start(echoTimeoutMs);
        return;
    }
    // Closes a socket whose send failed; after a bad address there is none, and the call does
    // nothing.
    socket.close();
    // The outcome is reported from the event loop, as an answer would be.
    QTimer::singleShot(0, this, [this, failure] { emit finished(failure); });
}

void IcmpPinger::readPackets() {
    // Guards against an activation that arrives after the socket was closed.
    if (fd_ < 0)
        return;
    // Borrows the descriptor for this read and must not close it. Without an answer the socket
    // stays open and the deadline keeps running.
    EchoSocket socket{fd_, raw_};
    if (const auto status = socket.receive(request_)) {
        PingReply reply;
        reply.status = *status;
        reply.roundTripMs = int(steadyMs() - sentAtMs_);
        finish(reply);
    }
}

// Clears all state before the signal, so a slot may call start() on the same object at once;
// closing afterwards would take down the new echo.
void IcmpPinger::finish(const PingReply& reply) {
    deadline_->stop();
    closeSocket();
    emit finished(reply);
}

void IcmpPinger::closeSocket() {
    delete notifier_;
    notifier_ = nullptr;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

} // namespace lumvo::platform
