#include "app/WindowCloser.h"

#include "platform/EventYield.h"

#include <QLocalSocket>

#include <unistd.h>

namespace lumvo {

QString localServerName(const QString& title) {
    QString name;
    for (const QChar c : title)
        name += c.isLetterOrNumber() && c.unicode() < 128 ? c : QLatin1Char('_');
    return QStringLiteral("lumvo-%1-%2").arg(::getuid()).arg(name);
}

bool LocalSocketWindowCloser::closeWindow(const QString& title) {
    QLocalSocket socket;
    socket.connectToServer(localServerName(title));
    // A listening program accepts at once; a name nobody listens on fails at once.
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(closeRequest);
    const bool sent = socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    platform::yieldEventsNow();
    return sent;
}

} // namespace lumvo
