/*
 * Lists and switches NetworkManager's connections through blocking D-Bus calls, and keeps two maps
 * from connection id to object path. names() fills the map of saved profiles, which state() and
 * switchOn() load on demand when it is empty. The map of active connections is read at
 * construction and again whenever the service signals a change, so the event loop must run before
 * a switch shows in state(). The factory at the end checks that the service is there before it
 * builds the object.
 */
#include "platform/NetworkConnections.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QHash>
#include <QUuid>

namespace lumvo::platform {

namespace {

const QString service = QStringLiteral("org.freedesktop.NetworkManager");
const QString managerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString managerInterface = QStringLiteral("org.freedesktop.NetworkManager");
const QString settingsPath = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
const QString settingsInterface = QStringLiteral("org.freedesktop.NetworkManager.Settings");
const QString connectionInterface = QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");
const QString activeInterface = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

using ConnectionSettings = QMap<QString, QVariantMap>;

// The list may arrive still marshalled or already converted, and both forms are accepted. An
// invalid value, as property() returns on failure, gives an empty list.
QList<QDBusObjectPath> pathList(const QVariant& value) {
    QList<QDBusObjectPath> paths;
    if (value.canConvert<QDBusArgument>())
        value.value<QDBusArgument>() >> paths;
    else
        paths = qdbus_cast<QList<QDBusObjectPath>>(value);
    return paths;
}

class NetworkManagerConnections final : public NetworkConnections {
    Q_OBJECT
public:
    // SLOT() is matched as text at run time, so its signature must change together with that of
    // propertiesChanged(); the compiler does not notice a mismatch.
    explicit NetworkManagerConnections(QDBusConnection bus) : bus_(std::move(bus)) {
        qDBusRegisterMetaType<ConnectionSettings>();
        // D-Bus signals are connected by signature: QtDBus offers no member-pointer form.
        bus_.connect(service, managerPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                     SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
        // Read after subscribing: a change that falls in between still brings a signal and a
        // second read.
        readActive();
    }
    // Only a private connection, known by the name prefix the factory gives it, is closed. The
    // system bus connection is shared within the process and must stay open.
    ~NetworkManagerConnections() override {
        if (!bus_.name().isEmpty() && bus_.name().startsWith(QLatin1String("lumvo-nm-")))
            QDBusConnection::disconnectFromBus(bus_.name());
    }

    // Rebuilds profiles_ from the service with one call for the list and one per profile, so ten
    // profiles cost eleven blocking calls. If the list cannot be had, both the result and the map
    // are empty.
    QStringList names() override {
        profiles_.clear();
        QStringList ids;
        const QDBusMessage reply = bus_.call(QDBusMessage::createMethodCall(service, settingsPath, settingsInterface,
                                                                            QStringLiteral("ListConnections")));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return ids;
        for (const QDBusObjectPath& path : pathList(reply.arguments().first())) {
            const QDBusMessage settings = bus_.call(QDBusMessage::createMethodCall(
                service, path.path(), connectionInterface, QStringLiteral("GetSettings")));
            // A profile whose settings cannot be read is left out; the others are still listed.
            if (settings.type() != QDBusMessage::ReplyMessage || settings.arguments().isEmpty())
                continue;
            ConnectionSettings map;
            settings.arguments().first().value<QDBusArgument>() >> map;
            const QString id = map.value(QStringLiteral("connection")).value(QStringLiteral("id")).toString();
            // Ids need not be unique in NetworkManager. The first profile with an id wins, so each
            // listed name stands for exactly one path.
            if (id.isEmpty() || profiles_.contains(id))
                continue;
            profiles_.insert(id, path.path());
            ids << id;
        }
        return ids;
    }

    // A filled profile map is used as it is; names() renews it. An active connection without a
    // listed profile is Unknown, not On.
    State state(const QString& name) override {
        if (profiles_.isEmpty())
            names();
        if (!profiles_.contains(name))
            return State::Unknown;
        return active_.contains(name) ? State::On : State::Off;
    }

    bool switchOn(const QString& name, QString* error) override {
        if (profiles_.isEmpty())
            names();
        if (!profiles_.contains(name))
            return fail(error, QStringLiteral("no connection \"%1\"").arg(name));
        QDBusMessage call = QDBusMessage::createMethodCall(service, managerPath, managerInterface,
                                                           QStringLiteral("ActivateConnection"));
        // "/" is the null object path: the choice of device is left to NetworkManager.
        call << QVariant::fromValue(QDBusObjectPath(profiles_.value(name))) << QVariant::fromValue(QDBusObjectPath("/"))
             << QVariant::fromValue(QDBusObjectPath("/"));
        return check(bus_.call(call), error);
    }

    // Deactivating needs the path of the active connection, not of the profile, so the name is
    // looked up in active_ and the profiles need not be loaded.
    bool switchOff(const QString& name, QString* error) override {
        if (!active_.contains(name))
            return fail(error, QStringLiteral("\"%1\" is not active").arg(name));
        QDBusMessage call = QDBusMessage::createMethodCall(service, managerPath, managerInterface,
                                                           QStringLiteral("DeactivateConnection"));
        call << QVariant::fromValue(QDBusObjectPath(active_.value(name)));
        return check(bus_.call(call), error);
    }

public slots:
    // The service tells what changed; its list of active connections is read again then.
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
        // The signal also covers other interfaces and properties of this object; those must not
        // set off the blocking calls of readActive().
        if (interface == managerInterface && changed.contains(QStringLiteral("ActiveConnections")))
            readActive();
    }

private:
    // Returns false in every case so that callers can set the reason and return in one statement;
    // error may be null.
    static bool fail(QString* error, const QString& why) {
        if (error)
            *error = why;
        return false;
    }

    // An error reply may lack a text; the D-Bus error name then serves as the reason.
    static bool check(const QDBusMessage& reply, QString* error) {
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
        return fail(error, reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage());
    }

    QVariant property(const QString& path, const QString& interface, const QString& name) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("Get"));
        call << interface << name;
        const QDBusMessage reply = bus_.call(call);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        // Get wraps the value in a D-Bus variant, which is taken off here.
        return reply.arguments().first().value<QDBusVariant>().variant();
    }

    // Builds the map anew, so connections that have ended drop out.
    void readActive() {
        active_.clear();
        for (const QDBusObjectPath& path :
             pathList(property(managerPath, managerInterface, QStringLiteral("ActiveConnections")))) {
            const QString id = property(path.path(), activeInterface, QStringLiteral("Id")).toString();
            // A connection that ends between the two reads has no id any more and is skipped.
            if (!id.isEmpty())
                active_.insert(id, path.path());
        }
    }

    QDBusConnection bus_;
    QHash<QString, QString> profiles_; // id -> settings object
    QHash<QString, QString> active_;   // id -> active connection object
};

} // namespace

// The random part of the name keeps several private connections apart; the prefix is what the
// destructor looks for.
std::unique_ptr<NetworkConnections> makeNetworkManagerConnections(const QString& busAddress, QString* error) {
    QDBusConnection bus =
        busAddress.isEmpty()
            ? QDBusConnection::systemBus()
            : QDBusConnection::connectToBus(busAddress, QStringLiteral("lumvo-nm-") + QUuid::createUuid().toString());
    // The order matters: the bus interface can only be asked once the connection stands.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service).value()) {
        if (error)
            *error = bus.isConnected() ? QStringLiteral("NetworkManager is not running") : bus.lastError().message();
        // No object exists yet whose destructor would close the private connection.
        if (!busAddress.isEmpty())
            QDBusConnection::disconnectFromBus(bus.name());
        return nullptr;
    }
    return std::make_unique<NetworkManagerConnections>(bus);
}

} // namespace lumvo::platform

#include "NetworkManagerConnections.moc"
