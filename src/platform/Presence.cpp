/*
 * Lets programs of the same user find and close each other through local sockets whose file names
 * are derived from a title. Server and client work out the same path from the title:
 * PresenceServer listens there, while isPresent and requestClose connect, send one line and
 * compare the answer. Working out the path also makes and checks the private folder, so a folder
 * that fails the check yields an empty path, which listenPrivately refuses.
 */
#include "platform/Presence.h"

#include "platform/LineSocket.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QUrl>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumvo::platform {

namespace {

constexpr int maxLineBytes = 64;
constexpr int silenceMs = 5000;

bool privateFolder(const QString& folder, QString* error) {
    const QByteArray path = QFile::encodeName(folder);
    ::mkdir(path.constData(), 0700);
    struct stat info {};
    // The result of mkdir is not looked at, because an existing folder makes it fail too; this
    // check decides. lstat does not follow a symbolic link, so a link to a folder is refused as
    // well.
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        if (error)
            *error = QStringLiteral("%1 is not a folder").arg(folder);
        return false;
    }
    // The mask 077 covers all group and other bits: mode 0700 passes, while 0750 leaves 050 and is
    // refused. An existing folder with wider rights is reported, not repaired.
    if (info.st_uid != ::getuid() || (info.st_mode & 077) != 0) {
        if (error)
            *error = QStringLiteral("%1 belongs to another user or is open to others").arg(folder);
        return false;
    }
    return true;
}

// One request, one answer; empty when nobody answered.
QByteArray ask(const QString& title, const QByteArray& line, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(presenceSocketPath(title));
    // The timeout applies to each wait by itself, so connecting, writing and reading together can
    // take longer than timeoutMs.
    if (!socket.waitForConnected(timeoutMs))
        return {};
    socket.write(line + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return {};
    QByteArray answer;
    // The answer may come in pieces, so reading goes on until a line end, a timeout or a
    // disconnect; what has come by then is returned.
    while (!answer.contains('\n') && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    return answer.trimmed();
}

} // namespace

QString presenceFolder(QString* error) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A runtime folder that exists is binding: if its subfolder fails the check, the result is
    // empty and /tmp is not tried.
    if (!runtime.isEmpty() && QDir(runtime).exists()) {
        const QString folder = runtime + QStringLiteral("/lumvo");
        return privateFolder(folder, error) ? folder : QString();
    }
    const QString folder = QStringLiteral("/tmp/lumvo-%1").arg(::getuid());
    return privateFolder(folder, error) ? folder : QString();
}

QString remoteCommandFault(const QByteArray& command) {
    for (const char c : command) {
        // Where char is signed, a high byte such as 0xC3 would be negative and count as a control
        // character; the cast lets UTF-8 text pass.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return QStringLiteral("the request holds control character 0x%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return {};
}

QString desktopSession() {
    const QString display = qEnvironmentVariable("DISPLAY");
    return display.isEmpty() ? qEnvironmentVariable("WAYLAND_DISPLAY") : display;
}

QString presenceSocketPath(const QString& title) {
    const QString folder = presenceFolder();
    if (folder.isEmpty())
        return {};
    // Percent-encoded so that every title gives its own file name and no title can leave the folder.
    return folder + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(title)) + QStringLiteral(".sock");
}

bool peerIsOurUser(qintptr descriptor) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == ::getuid();
}

bool listenPrivately(QLocalServer& server, const QString& path, const QString& name, QString* error) {
    if (path.isEmpty()) {
        // An empty path means the folder was refused; asking again only fetches the reason.
        presenceFolder(error);
        return false;
    }
    if (QFile::exists(path)) {
        QLocalSocket probe;
        probe.connectToServer(path);
        // A socket file can outlive its program, so only a successful connection counts as
        // running. Removing the file without this probe would cut a live program off from its
        // clients.
        if (probe.waitForConnected(1000)) {
            if (error)
                *error = QStringLiteral("\"%1\" is already running").arg(name);
            return false;
        }
        QLocalServer::removeServer(path);
    }
    // The access option only affects a later listen, so it has to be set first.
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server.listen(path)) {
        if (error)
            *error = server.errorString();
        return false;
    }
    // Read and write for the owner: all a client needs, nothing to execute.
    ::chmod(QFile::encodeName(path).constData(), 0600);
    return true;
}

PresenceServer::PresenceServer(QObject* parent) : QObject(parent) {}

PresenceServer::~PresenceServer() = default;

bool PresenceServer::listen(const QString& title, QString* error) {
    QString why;
    if (presenceFolder(&why).isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    delete server_;
    server_ = new LineServer(maxLineBytes, silenceMs, this);
    server_->setHandler([this](const QByteArray& request, const LineServer::Reply& reply) {
        const QByteArray line = request.trimmed();
        if (line == "present") {
            reply(QByteArray("present"));
        } else if (line == "close") {
            reply(QByteArray("closing"));
            // Closed from the event loop, after the answer has left.
            QTimer::singleShot(0, this, &PresenceServer::closeRequested);
        } else {
            reply(std::nullopt);
        }
    });
    if (!server_->listen(presenceSocketPath(title), error, title)) {
        // No server is kept after a failure, so socketPath() is empty again, even if an earlier
        // listen had succeeded.
        delete server_;
        server_ = nullptr;
        return false;
    }
    return true;
}

QString PresenceServer::socketPath() const {
    return server_ ? server_->socketPath() : QString();
}

bool isPresent(const QString& title, int timeoutMs) {
    return ask(title, "present", timeoutMs) == "present";
}

// True means the close was announced, not finished: the other program raises closeRequested only
// after answering.
bool requestClose(const QString& title, int timeoutMs) {
    return ask(title, "close", timeoutMs) == "closing";
}

} // namespace lumvo::platform
