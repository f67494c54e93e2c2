#pragma once
// One request line per connection and one reply line back, on a socket in the user's private folder
// (Presence.h: folder 0700, socket 0600, only peers of our own user are served; a live socket is never
// replaced, a stale one is). A client sends its line in one write and waits: the request is all that has come
// once a line end is there, less the line end that closes it, so bytes after an inner line end stay in the
// request for the handler to refuse instead of passing for a shorter line. A request longer than the limit is
// read to its line end and answered with the too-long reply (without one, the connection is dropped); none
// within the silence time drops the connection without a reply. The handler runs on the thread of the event
// loop and may take as long as it needs (it may run the event loop itself): the reply goes out when it calls
// back, to a client still there. A client keeps its side open until the reply comes: one that shuts its
// sending side is taken to have gone.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace lumvo::platform {

class LineServer final : public QObject {
    Q_OBJECT
public:
    // The reply line; nullopt drops the connection without one (a request the handler does not know).
    using Reply = std::function<void(const std::optional<QByteArray>& line)>;
    using Handler = std::function<void(const QByteArray& request, const Reply& reply)>;

    LineServer(int maxLineBytes, int silenceMs, QObject* parent = nullptr);
    ~LineServer() override;

    void setHandler(Handler handler) { handler_ = std::move(handler); }
    // The reply to a request longer than the limit; empty: such a request is dropped unanswered.
    void setTooLongReply(const QByteArray& line) { tooLongReply_ = line; }
    // False (and why) when another live program listens there or the socket cannot be made. name: what the
    // messages call the socket (its path when empty).
    bool listen(const QString& path, QString* error = nullptr, const QString& name = {});
    QString socketPath() const;

private:
    void accept();
    void serve(QLocalSocket* connection);

    int maxLineBytes_;
    int silenceMs_;
    Handler handler_;
    QByteArray tooLongReply_;
    QLocalServer* server_ = nullptr;
};

// Sends the line and waits for the one reply line, without a limit once connected (the far side may carry out
// a long transfer first). nullopt when nobody listens or the connection ended without a reply.
std::optional<QByteArray> askLine(const QString& path, const QByteArray& line, int connectTimeoutMs = 2000);

} // namespace lumvo::platform
