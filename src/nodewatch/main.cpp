// lumvo-nodewatch: watches the network nodes of wireless machines and closes the wireless DNC window of a
// node that stops answering. It is a window (and a tray icon) for the operator: with no display it says so and
// ends with exitNoDisplay (5).
#include "nodewatch/Form1.h"
#include "nodewatch/Tray.h"
#include "platform/Display.h"
#include "platform/NetworkConnections.h"
#include "platform/Ping.h"
#include "platform/TitledWindows.h"
#include "platform/ui/WidgetPrompts.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    lumvo::platform::useOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    if (!lumvo::platform::hasScreen()) {
        std::fputs("lumvo-nodewatch: there is no display: the node monitor is a window and needs one\n", stderr);
        return lumvo::platform::exitNoDisplay;
    }
    // The window may sit in the tray with no window shown: only its unload ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // Its questions (Quit, the network reset) are message boxes on the screen.
    using namespace lumvo::platform;
    const ScreenOrHeadlessPrompts prompts;

    lumvo::platform::IcmpPinger pinger;
    const auto windows = lumvo::platform::makeX11TitledWindows();
    QString why;
    const auto connections = lumvo::platform::makeNetworkManagerConnections({}, &why);
    if (!connections)
        std::fprintf(stderr, "lumvo-nodewatch: no network connection reset: %s\n", qPrintable(why));
    lumvo::nodewatch::SystemTray tray;

    lumvo::nodewatch::Form1 window({&pinger, windows.get(), connections.get(), &tray});
    if (!window.startPresence(&why)) {
        std::fprintf(stderr, "lumvo-nodewatch: %s\n", qPrintable(why));
        return 1;
    }
    QObject::connect(&window, &lumvo::nodewatch::Form1::ended, &app, &QCoreApplication::quit);
    window.load();
    return app.exec();
}
