#pragma once
// The computer's network connections by name, as the network service keeps them: listed in its order,
// switched on and off. Switching only asks; the new state is reported later (waiters let events run and
// read state() again).

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace lumvo::platform {

class NetworkConnections : public QObject {
    Q_OBJECT
public:
    enum class State { Unknown, On, Off };
    using QObject::QObject;

    virtual QStringList names() = 0;
    virtual State state(const QString& name) = 0;
    // False (and the service's reason) when the service refused the request.
    virtual bool switchOn(const QString& name, QString* error = nullptr) = 0;
    virtual bool switchOff(const QString& name, QString* error = nullptr) = 0;
};

// NetworkManager over D-Bus (the system bus unless another connection is given by its address): connections
// are its saved connection profiles by id; on means an active connection of that id; switching activates or
// deactivates; the active connections are followed by its change signals. Null (and why) when the service
// is not there.
std::unique_ptr<NetworkConnections> makeNetworkManagerConnections(const QString& busAddress = {},
                                                                  QString* error = nullptr);

} // namespace lumvo::platform
