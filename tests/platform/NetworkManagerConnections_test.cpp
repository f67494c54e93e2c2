#include "platform/NetworkConnections.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <mutex>

using namespace lumvo::platform;
using State = NetworkConnections::State;

namespace {

using ConnectionSettings = QMap<QString, QVariantMap>;

const QString managerPath = "/org/freedesktop/NetworkManager";
const QString settingsPath = "/org/freedesktop/NetworkManager/Settings";
const QString activePath = "/org/freedesktop/NetworkManager/ActiveConnection";

// A stand-in for NetworkManager with the few members the adapter uses: saved connections with their ids,
// activation and deactivation, the list of active connections and its change signal. It answers on a
// thread of its own, since the adapter's calls block the test's thread.
class StandInNetworkManager final : public QDBusVirtualObject {
public:
    QStringList ids = {"Office LAN", "Shop WiFi"};
    QString refusal;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Held for the whole call, because the test's thread reads and changes the same state
        // through activate, seenCalls and refuse.
        std::lock_guard lock(mutex_);
        const QString path = message.path();
        const QString member = message.member();
        const QVariantList args = message.arguments();
        if (member == "ListConnections") {
            QList<QDBusObjectPath> paths;
            // Paths count from 1 while the list counts from 0: "Office LAN" is Settings/1 and
            // "Shop WiFi" is Settings/2. The other branches undo this by subtracting 1 from the
            // last path section.
            for (int i = 0; i < ids.size(); ++i)
                paths << QDBusObjectPath(settingsPath + "/" + QString::number(i + 1));
            return connection.send(message.createReply(QVariant::fromValue(paths)));
        }
        if (member == "GetSettings") {
            const int i = path.section('/', -1).toInt() - 1;
            const ConnectionSettings settings{{"connection", {{"id", ids.value(i)}, {"type", "802-11-wireless"}}}};
            return connection.send(message.createReply(QVariant::fromValue(settings)));
        }
        if (member == "Get" && args.size() == 2) {
            // The arguments are an interface name, ignored here, and a property name. The property
            // reply has to be a D-Bus variant, hence the QDBusVariant around the value.
            QVariant value;
            if (path == managerPath && args[1] == "ActiveConnections")
                value = QVariant::fromValue(activePaths());
            else if (path.startsWith(activePath) && args[1] == "Id")
                value = ids.value(path.section('/', -1).toInt() - 1);
            return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
        }
        if (member == "ActivateConnection" || member == "DeactivateConnection") {
            // Recorded before the refusal check, so refused calls show up in seenCalls as well.
            calls << member + " " + args.value(0).value<QDBusObjectPath>().path();
            if (!refusal.isEmpty())
                return connection.send(
                    message.createErrorReply("org.freedesktop.NetworkManager.PermissionDenied", refusal));
            // Activation passes a Settings path and deactivation an ActiveConnection path, but
            // both end in the same number, so one parse serves both: ".../2" gives index 1.
            const int i = args.value(0).value<QDBusObjectPath>().path().section('/', -1).toInt() - 1;
            if (member == "ActivateConnection")
                active.insert(i);
            else
                active.remove(i);
            connection.send(
                message.createReply(QVariant::fromValue(QDBusObjectPath(activePath + "/" + QString::number(i + 1)))));
            // Sent after the reply, with the list as it stands after the change. A caller can
            // therefore have its answer before the signal arrives, which is why the tests wait for
            // the new state.
            QDBusMessage changed =
                QDBusMessage::createSignal(managerPath, "org.freedesktop.DBus.Properties", "PropertiesChanged");
            changed << "org.freedesktop.NetworkManager"
                    << QVariantMap{{"ActiveConnections", QVariant::fromValue(activePaths())}} << QStringList();
            return connection.send(changed);
        }
        // Tells Qt that the message was not handled here.
        return false;
    }

    // Changes the state without sending a signal, so it suits a starting state set before the
    // adapter exists.
    void activate(int i) {
        std::lock_guard lock(mutex_);
        active.insert(i);
    }
    QStringList seenCalls() {
        std::lock_guard lock(mutex_);
        return calls;
    }
    void refuse(const QString& why) {
        std::lock_guard lock(mutex_);
        refusal = why;
    }

private:
    // Takes no lock itself: the caller already holds the mutex, which cannot be locked twice by
    // one thread.
    QList<QDBusObjectPath> activePaths() const {
        QList<QDBusObjectPath> paths;
        for (int i : active)
            paths << QDBusObjectPath(activePath + "/" + QString::number(i + 1));
        return paths;
    }

    std::mutex mutex_;
    // Indexes into ids. A QSet has no fixed order, so the paths built from it may come in any
    // order.
    QSet<int> active;
    QStringList calls;
};

class NetworkManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        if (daemon.isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        // Qt can put the nested map into a D-Bus reply only once its type is registered, and
        // GetSettings sends one.
        qDBusRegisterMetaType<ConnectionSettings>();
        // With --nofork the daemon stays a direct child that TearDown can terminate. It prints its
        // address as a line on standard output, which the loop below waits for.
        bus_.start(daemon, {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        ASSERT_TRUE(bus_.waitForStarted(5000));
        QElapsedTimer clock;
        clock.start();
        while (!bus_.canReadLine() && clock.elapsed() < 10000)
            bus_.waitForReadyRead(100);
        address_ = QString::fromUtf8(bus_.readLine()).trimmed();
        ASSERT_FALSE(address_.isEmpty());
        serviceThread_.start();
        standIn_.moveToThread(&serviceThread_);
    }
    // Also runs when SetUp skipped or failed, so it must cope with a daemon or thread that was
    // never started. The thread has to end before the fixture's members are destroyed.
    void TearDown() override {
        QDBusConnection::disconnectFromBus("stand-in");
        serviceThread_.quit();
        serviceThread_.wait();
        if (bus_.state() != QProcess::NotRunning) {
            bus_.terminate();
            bus_.waitForFinished(5000);
        }
    }

    // Registered from the stand-in's own thread, where its calls are answered.
    void offerService() {
        bool offered = false;
        // Blocks until the lambda has run in the service thread, so capturing the local flag by
        // reference is sound. This needs that thread's event loop running, and would deadlock if
        // called from that thread.
        QMetaObject::invokeMethod(
            &standIn_,
            [&] {
                QDBusConnection bus = QDBusConnection::connectToBus(address_, "stand-in");
                offered = bus.isConnected() &&
                          bus.registerVirtualObject(managerPath, &standIn_, QDBusConnection::SubPath) &&
                          bus.registerService("org.freedesktop.NetworkManager");
            },
            Qt::BlockingQueuedConnection);
        ASSERT_TRUE(offered);
    }

    static bool waitFor(const std::function<bool()>& condition) {
        QElapsedTimer clock;
        clock.start();
        // Processing events lets the service's signal reach the adapter in this thread. The
        // condition is checked once more after the time limit.
        while (!condition() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }

    QProcess bus_;
    QString address_;
    QThread serviceThread_;
    StandInNetworkManager standIn_;
};

} // namespace

TEST_F(NetworkManagerTest, ConnectionsAreSwitchedByIdAndTheirStateFollowsTheServicesSignal) {
    standIn_.activate(0);
    offerService();
    QString error;
    auto connections = makeNetworkManagerConnections(address_, &error);
    ASSERT_TRUE(connections) << error.toStdString();
    EXPECT_EQ(connections->names(), QStringList({"Office LAN", "Shop WiFi"}));
    EXPECT_EQ(connections->state("Office LAN"), State::On);
    EXPECT_EQ(connections->state("Shop WiFi"), State::Off);
    EXPECT_EQ(connections->state("Guest"), State::Unknown);

    ASSERT_TRUE(connections->switchOn("Shop WiFi", &error)) << error.toStdString();
    EXPECT_TRUE(waitFor([&] { return connections->state("Shop WiFi") == State::On; }));
    ASSERT_TRUE(connections->switchOff("Shop WiFi", &error)) << error.toStdString();
    EXPECT_TRUE(waitFor([&] { return connections->state("Shop WiFi") == State::Off; }));
    EXPECT_EQ(connections->state("Office LAN"), State::On);
    // "Shop WiFi" has index 1, so both paths end in 2. The whole list is compared, so an extra or
    // repeated switch call would fail the test.
    EXPECT_EQ(standIn_.seenCalls(),
              QStringList({"ActivateConnection /org/freedesktop/NetworkManager/Settings/2",
                           "DeactivateConnection /org/freedesktop/NetworkManager/ActiveConnection/2"}));
}

TEST_F(NetworkManagerTest, ARefusalComesBackWithTheServicesReason) {
    offerService();
    auto connections = makeNetworkManagerConnections(address_);
    ASSERT_TRUE(connections);
    // Affects activation and deactivation but not the lookups, so the adapter still finds the
    // connection and the failure comes from the switch itself.
    standIn_.refuse("Not authorized to control networking.");
    QString error;
    EXPECT_FALSE(connections->switchOn("Shop WiFi", &error));
    EXPECT_EQ(error, "Not authorized to control networking.");
    EXPECT_FALSE(connections->switchOff("Shop WiFi", &error)) << "not active: nothing to switch off";
}

TEST_F(NetworkManagerTest, NoServiceOnTheBusGivesNoAdapterAndAReason) {
    // The bus is running but offerService was not called, so nobody owns the service's name.
    QString error;
    EXPECT_FALSE(makeNetworkManagerConnections(address_, &error));
    EXPECT_EQ(error, "NetworkManager is not running");
}
