/*
 * Carries single-line requests and replies over a local socket, with LineServer as the
 * event-driven side and askLine() as the blocking client. After listen(), each new connection
 * passes through accept(), which checks its user, to serve(), which gathers bytes until a line end
 * and hands the request to the handler. The handler answers through a callback that writes the
 * line and closes the connection. The state of a request belongs to its connection, so several can
 * be open at once.
 */
#include "platform/LineSocket.h"

#include "platform/Presence.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace lumvo::platform {

LineServer::LineServer(int maxLineBytes, int silenceMs, QObject* parent)
    : QObject(parent), maxLineBytes_(maxLineBytes), silenceMs_(silenceMs) {}

LineServer::~LineServer() {
    if (server_)
        server_->close(); // removes the socket file
}

// An earlier server is dropped first, so a failed call leaves the object not listening at all.
bool LineServer::listen(const QString& path, QString* error, const QString& name) {
    delete server_;
    server_ = new QLocalServer(this);
    if (!listenPrivately(*server_, path, name.isEmpty() ? path : name, error)) {
        delete server_;
        server_ = nullptr;
        return false;
    }
    connect(server_, &QLocalServer::newConnection, this, &LineServer::accept);
    return true;
}

QString LineServer::socketPath() const {
    return server_ ? server_->fullServerName() : QString();
}

void LineServer::accept() {
    while (QLocalSocket* connection = server_->nextPendingConnection()) {
        connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
        // Checked before any byte is read, so a foreign peer never reaches the handler.
        if (!peerIsOurUser(connection->socketDescriptor())) {
            connection->abort();
            connection->deleteLater();
            continue;
        }
        serve(connection);
    }
}

void LineServer::serve(QLocalSocket* connection) {
    auto* silence = new QTimer(connection);
    silence->setSingleShot(true);
    connect(silence, &QTimer::timeout, connection, &QLocalSocket::abort);
    // Started once and not renewed by partial data: the whole line must arrive within silenceMs_.
    silence->start(silenceMs_);
    auto buffer = std::make_shared<QByteArray>();
    auto handled = std::make_shared<bool>(false);
    auto tooLong = std::make_shared<bool>(false); // past the limit: what comes is read and dropped to the line end
    connect(connection, &QLocalSocket::readyRead, this, [this, connection, buffer, silence, handled, tooLong] {
        if (*handled) {
            connection->readAll(); // one request per connection
            return;
        }
        const QByteArray data = connection->readAll();
        if (*tooLong) {
            if (!data.contains('\n'))
                return;
        } else {
            *buffer += data;
            const bool ended = buffer->contains('\n');
            // Only the closing line end is left out of the count: "ab\ncd\n" has length 5.
            const qsizetype length = buffer->size() - (buffer->endsWith('\n') ? 1 : 0);
            if (length > maxLineBytes_) {
                *tooLong = true;
                *buffer = QByteArray();
                if (!ended)
                    return;
            } else if (!ended) {
                return;
            }
        }
        // Both come before the handler runs: a slow handler must not be cut off by the timer, and
        // later bytes must not start a second request.
        silence->stop();
        *handled = true;
        // The reply may be called long after the socket has been deleted; the guarded pointer is
        // null by then.
        QPointer<QLocalSocket> client(connection);
        const Reply reply = [client](const std::optional<QByteArray>& line) {
            if (!client || client->state() != QLocalSocket::ConnectedState)
                return; // the client has gone: nobody to tell
            if (!line) {
                client->abort();
                return;
            }
            client->write(*line + '\n');
            client->flush();
            client->disconnectFromServer();
        };
        if (*tooLong) {
            reply(tooLongReply_.isEmpty() ? std::nullopt : std::optional<QByteArray>(tooLongReply_));
            return;
        }
        const QByteArray request = buffer->endsWith('\n') ? buffer->chopped(1) : *buffer;
        if (handler_)
            handler_(request, reply);
        else
            reply("ERR not listening");
    });
}

// The timeout applies to connecting and to sending separately, so the two together may take twice
// as long.
std::optional<QByteArray> askLine(const QString& path, const QByteArray& line, int connectTimeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(connectTimeoutMs))
        return std::nullopt;
    socket.write(line + '\n');
    if (!socket.waitForBytesWritten(connectTimeoutMs))
        return std::nullopt;
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(-1)) {
            answer += socket.readAll();
            break;
        }
        answer += socket.readAll();
    }
    // A reply cut off before its line end counts as none; bytes after the first line end are
    // dropped.
    const qsizetype end = answer.indexOf('\n');
    if (end < 0)
        return std::nullopt;
    return answer.left(end);
}

} // namespace lumvo::platform
