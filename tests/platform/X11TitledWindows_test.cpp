/*
 * Tests finding and closing windows by title on a private X server, with real windows owned by
 * child processes. The children are this same executable, filtered down to the holder test and
 * given their title through the environment. The order matters: start the server, start the
 * holders, wait until each reports its window shown, publish the client list, and only then query.
 */
#include "platform/TitledWindows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QWidget>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>

using namespace lumvo::platform;

namespace {

// Runs the event loop while waiting. The condition is evaluated once more after the loop, even
// when it has already held, so it must give the same answer when repeated.
bool waitFor(const std::function<bool()>& condition, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// An X server of the test's own.
class VirtualScreen {
public:
    VirtualScreen() {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty()) {
            reason_ = "Xvfb is not installed";
            return;
        }
        // Tries display numbers from 200 to 799. A number already in use costs one of the twenty
        // attempts.
        for (int attempt = 0; attempt < 20 && display_.isEmpty(); ++attempt) {
            const int number = 200 + int(QRandomGenerator::global()->bounded(600));
            if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) ||
                QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            server_.start(xvfb, {QStringLiteral(":%1").arg(number), "-nolisten", "tcp", "-screen", "0", "640x480x24"});
            if (!server_.waitForStarted(5000))
                break;
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
            // The wait ends on the socket or on the server's exit, for instance when another
            // process took the number meanwhile. Only a server still running sets display_;
            // otherwise the next number is tried.
            if (waitFor([&] { return QFileInfo::exists(socket) || server_.state() == QProcess::NotRunning; }) &&
                server_.state() == QProcess::Running)
                display_ = QStringLiteral(":%1").arg(number);
        }
        if (display_.isEmpty())
            reason_ = "Xvfb did not start";
    }
    ~VirtualScreen() {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            server_.waitForFinished(5000);
        }
    }
    QString display() const { return display_; }
    std::string reason() const { return reason_; }

private:
    QProcess server_;
    QString display_;
    std::string reason_;
};

// Plays the window manager's part that the adapter reads: the client list on the root window.
void publishClientList(const QString& display) {
    Display* x = XOpenDisplay(display.toLocal8Bit().constData());
    ASSERT_TRUE(x);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // No window manager runs on this server, so the holders' top-level windows are direct children
    // of the root. The list is a snapshot, so windows must be shown before this call.
    XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count);
    // For format 32 Xlib expects an array of longs, which is what Window values are, so the
    // children can be passed unconverted.
    XChangeProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_CLIENT_LIST", False), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(children), int(count));
    if (children)
        XFree(children);
    // Waits until the server has handled the request, so the property is in place on return.
    XSync(x, False);
    XCloseDisplay(x);
}

// A process with one window of the given title: this test program again, running the holder below.
class WindowHolder {
public:
    WindowHolder(const QString& display, const QString& title) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("LUMVO_WINDOW_HOLDER_TITLE", title);
        process_.setProcessEnvironment(env);
        process_.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=X11WindowHolder.*"});
    }
    ~WindowHolder() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            process_.waitForFinished(5000);
        }
    }
    bool waitShown() {
        // Output is accumulated because "shown" may arrive in pieces, and because waitFor asks
        // again after success, when nothing new is left to read.
        return waitFor([&] { return output_.append(process_.readAllStandardOutput()).contains("shown"); });
    }
    QProcess& process() { return process_; }

private:
    QProcess process_;
    QByteArray output_;
};

} // namespace

TEST(X11TitledWindows, ClosesTheWindowOfExactlyThatTitleByAsking) {
    VirtualScreen screen;
    if (screen.display().isEmpty())
        GTEST_SKIP() << screen.reason();
    // Declared after the screen, the holders are destroyed first, while their X server still runs.
    // One title is a prefix of the other, so a prefix match would find the wrong window.
    WindowHolder seven(screen.display(), "Lathe 2-DNC7");
    WindowHolder seventySeven(screen.display(), "Lathe 2-DNC77");
    ASSERT_TRUE(seven.waitShown());
    ASSERT_TRUE(seventySeven.waitShown());
    publishClientList(screen.display());

    const auto windows = makeX11TitledWindows(screen.display());
    EXPECT_TRUE(windows->exists("Lathe 2-DNC7"));
    EXPECT_TRUE(windows->exists("Lathe 2-DNC77"));
    EXPECT_FALSE(windows->exists("Lathe 2-DNC"));
    EXPECT_FALSE(windows->exists("lathe 2-dnc7"));

    EXPECT_TRUE(windows->close("Lathe 2-DNC7"));
    EXPECT_TRUE(waitFor([&] { return seven.process().state() == QProcess::NotRunning; }));
    // A process ended by a signal would report CrashExit here.
    EXPECT_EQ(seven.process().exitStatus(), QProcess::NormalExit) << "asked to close, not killed";
    EXPECT_EQ(seventySeven.process().state(), QProcess::Running);
    EXPECT_TRUE(windows->exists("Lathe 2-DNC77"));
    EXPECT_FALSE(windows->close("Mill 4-DNC4"));
}

TEST(X11TitledWindows, WithoutADisplayNoWindowExists) {
    const auto windows = makeX11TitledWindows(":999999");
    EXPECT_FALSE(windows->exists("Lathe 2-DNC7"));
    EXPECT_FALSE(windows->close("Lathe 2-DNC7"));
}

// The far side of the test above: a window that closes when its window manager asks.
TEST(X11WindowHolder, ShowsAWindowUntilAskedToClose) {
    const QString title = qEnvironmentVariable("LUMVO_WINDOW_HOLDER_TITLE");
    if (title.isEmpty())
        GTEST_SKIP() << "runs as the window of X11TitledWindows";
    QWidget window;
    window.setWindowTitle(title);
    window.resize(200, 100);
    window.show();
    // Lets Qt process the show before the parent is told of it.
    QCoreApplication::processEvents();
    std::printf("shown\n");
    // Standard output is a pipe here and therefore buffered; without the flush the word would stay
    // in the buffer while exec blocks, and waitShown would time out.
    std::fflush(stdout);
    // Returns once the last visible window has closed, which lets the process end normally.
    QCoreApplication::exec();
    EXPECT_FALSE(window.isVisible());
}
