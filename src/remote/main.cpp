// lumvo-remote "<command>|<machine>|<file>": hands one remote command to the main program running for this
// user and prints its reply line. Exit status: 0 "OK", 2 "BUSY", 1 "ERR ..." or no main program answering. A
// command that holds a control character is refused here, before it goes anywhere.
#include "platform/LineSocket.h"
#include "platform/Presence.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: lumvo-remote \"<1|2|3>|<machine>|<file>\"\n");
        return 1;
    }
    const QByteArray command = arguments[1].toUtf8();
    // The line end that ends the request on the socket would cut a command that holds one short.
    if (const QString fault = lumvo::platform::remoteCommandFault(command); !fault.isEmpty()) {
        std::printf("ERR %s\n", fault.toUtf8().constData());
        return 1;
    }
    const QString path = lumvo::platform::presenceSocketPath(lumvo::platform::remoteCommandsTitle());
    const auto reply = path.isEmpty() ? std::nullopt : lumvo::platform::askLine(path, command);
    if (!reply) {
        std::printf("ERR lumvo is not taking remote commands\n");
        return 1;
    }
    std::printf("%s\n", reply->constData());
    if (*reply == "OK")
        return 0;
    if (*reply == "BUSY")
        return 2;
    return 1;
}
