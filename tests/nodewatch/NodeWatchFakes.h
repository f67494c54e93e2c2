#pragma once
// Stand-ins for what the monitor works through: a pinger with scripted answers per address, windows by
// title, network connections, and a tray.

#include "nodewatch/Tray.h"
#include "platform/NetworkConnections.h"
#include "platform/Ping.h"
#include "platform/TitledWindows.h"

#include <QHash>
#include <QSet>
#include <QTimer>
#include <functional>

namespace lumvo::test {

class FakePinger final : public platform::Pinger {
public:
    // Addresses without an answer set time out; text that is no address gives -1, as the real pinger.
    QHash<QString, platform::PingReply> answers;
    QStringList pinged;
    std::function<void(const QString&)> onStart; // runs inside start(), before the answer is on its way

    static platform::PingReply answer(int status, int roundTripMs = 0, bool refused = false) {
        platform::PingReply reply;
        reply.status = status;
        reply.roundTripMs = roundTripMs;
        reply.socketRefused = refused;
        return reply;
    }

    void start(const QString& address) override {
        pinged << address;
        if (onStart)
            onStart(address);
        platform::PingReply reply = answers.value(address, answer(platform::icmpTimedOut));
        if (!platform::parseDottedAddress(address))
            reply = answer(-1);
        QTimer::singleShot(0, this, [this, reply] { emit finished(reply); });
    }
};

class FakeWindows final : public platform::TitledWindows {
public:
    QSet<QString> open;
    QStringList closed;
    bool exists(const QString& title) override { return open.contains(title); }
    bool close(const QString& title) override {
        if (!open.remove(title))
            return false;
        closed << title;
        return true;
    }
};

class FakeConnections final : public platform::NetworkConnections {
public:
    QStringList order;
    QHash<QString, State> states;
    bool stuck = false; // switching is accepted but nothing changes
    QString refusal;    // switching is refused with this reason
    QStringList calls;  // "on <name>" / "off <name>"
    std::function<void()> onSwitch;

    QStringList names() override { return order; }
    State state(const QString& name) override { return states.value(name, State::Unknown); }
    bool switchOn(const QString& name, QString* error) override { return change(name, State::On, "on ", error); }
    bool switchOff(const QString& name, QString* error) override { return change(name, State::Off, "off ", error); }

private:
    bool change(const QString& name, State to, const QString& verb, QString* error) {
        calls << verb + name;
        if (onSwitch)
            onSwitch();
        if (!refusal.isEmpty()) {
            if (error)
                *error = refusal;
            return false;
        }
        if (!stuck) // reported later, as the service's signal would be
            QTimer::singleShot(0, this, [this, name, to] { states[name] = to; });
        return true;
    }
};

class FakeTray final : public nodewatch::Tray {
public:
    bool hasTray = true;
    bool shown = false;
    QString tip;
    bool available() const override { return hasTray; }
    void add(const QIcon&, const QString& text) override {
        shown = true;
        tip = text;
    }
    void remove() override { shown = false; }
    void doubleClick() { emit doubleClicked(); }
};

} // namespace lumvo::test
