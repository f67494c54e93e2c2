#pragma once
// Our own programs find each other by window title: a program answers on a local socket named after its
// title, in a folder only its user can enter ($XDG_RUNTIME_DIR/lumvo, else /tmp/lumvo-<uid>, mode 0700 and
// checked to be ours). One line from the client, one line back:
//   "present" -> "present"
//   "close"   -> "closing", and the program then closes as its close box does (no question asked)
// Only peers of our own user are answered (the kernel's peer credentials are checked). A line longer than
// 64 bytes, or none within 5 s, drops the connection. A live socket is never replaced: a second program of
// the same title does not listen; a stale socket file (nobody answers) is removed and taken over.

#include <QObject>
#include <QString>

class QLocalServer;

namespace lumvo::platform {

class LineServer;

// The title the node monitor answers under; the main program asks it by this title at its exit.
inline QString nodeMonitorTitle() {
    return QStringLiteral("Lumvo : Ping Wireless");
}

// The desktop session a program shows its windows in: $DISPLAY, else $WAYLAND_DISPLAY, else empty.
QString desktopSession();

// The name the node monitor answers under: its title and its desktop session. A main program asks (and at its
// exit ends) the monitor of its own session only, never one that the same user runs on another display.
inline QString nodeMonitorPresence(const QString& session = desktopSession()) {
    return nodeMonitorTitle() + QStringLiteral(" @ ") + session;
}

// The title the main program takes the shop database program's remote commands under (its hidden window's).
inline QString remoteCommandsTitle() {
    return QStringLiteral("Invisible Window to Receive a String");
}

// Why a remote command cannot be taken as it stands; empty when it can. A command is one line of text: a
// control character refuses it (a line end inside would otherwise pass the part before it for the whole
// command, and no file name of a part program holds one). Checked by the client and again by the main program.
QString remoteCommandFault(const QByteArray& command);

// The private folder of the sockets; empty (and why) when it cannot be made safe.
QString presenceFolder(QString* error = nullptr);
// The socket of a window title in that folder.
QString presenceSocketPath(const QString& title);

class PresenceServer final : public QObject {
    Q_OBJECT
public:
    explicit PresenceServer(QObject* parent = nullptr);
    ~PresenceServer() override;

    // Starts answering under the title. False (and why) when another live program answers under it or the
    // socket cannot be made.
    bool listen(const QString& title, QString* error = nullptr);
    QString socketPath() const;

signals:
    void closeRequested();

private:
    LineServer* server_ = nullptr;
};

// What every private socket of ours shares: the peer is a process of our own user (kernel credentials), and
// a socket is taken only when nobody answers there (a live one is left alone, a stale file is replaced).
bool peerIsOurUser(qintptr descriptor);
bool listenPrivately(QLocalServer& server, const QString& path, const QString& name, QString* error);

// Whether a program answers under the title (within timeoutMs).
bool isPresent(const QString& title, int timeoutMs = 1000);
// Asks the program under the title to close; true when it answered that it closes.
bool requestClose(const QString& title, int timeoutMs = 1000);

} // namespace lumvo::platform
