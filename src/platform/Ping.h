#pragma once
// ICMP echo: one request to an IPv4 address, one answer or a time-out. A datagram ICMP socket is used when
// the system allows one to this user, else a raw socket (root). Statuses are the IP status codes the
// windows show: 0 answered, 11002-11005 unreachable (net, host, protocol, port), 11010 no answer within
// 1000 ms, 11013/11014 time to live exceeded; -1 when nothing was sent.
//
// A reply counts only when it answers our request: from the address we pinged, with our identifier and
// sequence; an ICMP error only when it quotes our request. A raw socket sees every echo reply of the host,
// so without this another program's ping would keep a silent node online. Every echo has one deadline of
// its own (monotonic time): packets that are not ours never extend it.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

class QSocketNotifier;
class QTimer;

namespace lumvo::platform {

constexpr int icmpSuccess = 0;
constexpr int icmpTimedOut = 11010;
constexpr int icmpNotSent = -1;
constexpr int echoTimeoutMs = 1000;

// "Success!", "Request Timed Out", ...; "Unknown Response" for codes without a text (-1 among them).
QString icmpStatusText(int status);

struct PingReply {
    int status = icmpNotSent;
    int roundTripMs = 0;
    // Nothing was sent because the workstation refused every ICMP socket (not because of the address).
    bool socketRefused = false;
    // Refused for want of permission: the system lets this user open neither a datagram ICMP socket (no group
    // of the user lies in net.ipv4.ping_group_range) nor a raw one (no CAP_NET_RAW). An administrator can allow
    // either.
    bool notPermitted = false;
    QString error; // why nothing was sent
};

// Opens an ICMP socket of the type given (SOCK_DGRAM or SOCK_RAW, with SOCK_NONBLOCK and SOCK_CLOEXEC): the
// descriptor, or -1 with errno set. The real one is socket(2); tests refuse as a locked-down system does.
using IcmpSocketOpener = int (*)(int type);
int openIcmpSocket(int type);

// What identifies our request in the answers.
struct EchoRequest {
    quint32 destination = 0; // network byte order, as in the packets
    quint16 identifier = 0;  // host byte order
    quint16 sequence = 0;    // host byte order
};

// The status a received packet gives our request, or nullopt when the packet is not an answer to it.
// withIpHeader: the packet starts with its IP header (raw sockets); source: the sender (network order).
std::optional<int> echoStatusOf(const QByteArray& packet, bool withIpHeader, quint32 source,
                                const EchoRequest& request);

// The echo request packet: type 8, our identifier and sequence, the five bytes "hello".
QByteArray echoRequestPacket(quint16 identifier, quint16 sequence);

// The address as inet_addr reads it (network order); nullopt for text that is not an address and for 0.0.0.0.
std::optional<quint32> parseDottedAddress(const QString& address);

// One echo, blocking for at most the time-out.
PingReply pingAddress(const QString& address);

// The same echo without blocking: start() sends, finished() comes once with the outcome, from the event loop
// (never from inside start()). Callers wait for it with events running.
class Pinger : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start(const QString& address) = 0;
signals:
    void finished(const lumvo::platform::PingReply& reply);
};

class IcmpPinger final : public Pinger {
    Q_OBJECT
public:
    explicit IcmpPinger(IcmpSocketOpener opener = openIcmpSocket, QObject* parent = nullptr);
    ~IcmpPinger() override;
    void start(const QString& address) override;

private:
    void readPackets();
    void finish(const PingReply& reply);
    void closeSocket();

    IcmpSocketOpener opener_;
    int fd_ = -1;
    bool raw_ = false;
    EchoRequest request_;
    qint64 sentAtMs_ = 0;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* deadline_ = nullptr;
};

} // namespace lumvo::platform

Q_DECLARE_METATYPE(lumvo::platform::PingReply)
