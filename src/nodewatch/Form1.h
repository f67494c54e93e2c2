#pragma once
// The wireless node monitor's window. Every machine of the settings file that is shown (Visible not 0) and
// has an IP address is pinged every 5 seconds, one after the other; the tree shows each node online or
// offline, and when a node stops answering the wireless DNC window of its machine (title: alias, "-DNC",
// number) is asked to close. A ping that could not be sent at all (the workstation refuses ICMP sockets)
// shows the node offline but closes nothing: that says nothing about the node, and closing would cut running
// transfers. One box says so, and how to allow the sockets where the system refuses them to this user. The
// window lives in the tray when minimised; the network connection reset sits below its visible part.
//
// Other programs find the monitor by its title through its presence socket and may ask it to close; that
// closes it as the close box does.

#include "platform/Presence.h"

#include <QStringList>
#include <QWidget>

class QAction;
class QComboBox;
class QEventLoop;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace lumvo::platform {
class NetworkConnections;
class Pinger;
class PresenceServer;
class TitledWindows;
struct PingReply;
} // namespace lumvo::platform

namespace lumvo::nodewatch {

class Tray;

// What the window works through; the composition root gives the real ones, tests fakes.
struct MonitorLinks {
    platform::Pinger* pinger = nullptr;
    platform::TitledWindows* windows = nullptr;
    platform::NetworkConnections* connections = nullptr; // null: no network service to reset through
    Tray* tray = nullptr;
};

class Form1 final : public QWidget {
    Q_OBJECT
public:
    static QString title() { return platform::nodeMonitorTitle(); }

    explicit Form1(const MonitorLinks& links, QWidget* parent = nullptr);
    ~Form1() override;

    QTreeWidget* TreeView1 = nullptr;
    QPushButton* Command1 = nullptr;
    QTimer* Timer1 = nullptr;
    QComboBox* cmbNetNames = nullptr;
    QPushButton* Command2 = nullptr;
    // The window's pop-up item that grows the window over the reset row and shrinks it again.
    QAction* mnuNetworkReset = nullptr;

    // The load: tables, settings file, tree, connection list, tray icon; then the window is shown.
    void load();
    // Answers on the presence socket of the title; false (and why) when another monitor answers there.
    bool startPresence(QString* error = nullptr);

    void reloadTreeView();
    void pollWirelessNodes();
    void pingNodeDetails();
    bool EndTask(const QString& windowTitle);
    void Command1_Click();

    void seedNetworkCardNames();
    QString getNetworkCardState();
    bool resetNetworkCard();
    void cmbNetNames_Click();
    void Command2_Click();

    // "0" when the IP is empty, else Visible as a whole number ("-1", "0", ...; text that is no number is 0).
    static QString pollStateOf(const QString& visible, const QString& ip);

    bool pollBusy() const { return pollBusy_; }
    QStringList pollState() const { return pollState_; }
    bool unloaded() const { return unloaded_; }
    QString settingsFile() const { return settingsFile_; }
    QString networkCardName() const { return networkCardName_; }

signals:
    // The window has been unloaded: the program ends.
    void ended();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString setting(const QString& section, const QString& key, const QString& defaultValue) const;
    platform::PingReply pingAndWait(const QString& address);
    void showNodeState(int entry, const QString& text, const QString& picture);
    QString chosenConnection();
    void unload();
    void restoreFromTray();

    MonitorLinks links_;
    QString settingsFile_;
    QString networkCardName_;
    QStringList pollState_;     // 1 to 64 (entry 0 unused)
    QStringList lastPollState_; // the state seen by the last tree build or pass
    bool pollBusy_ = false;
    bool unloaded_ = false;
    bool socketsWarned_ = false;
    bool resetting_ = false;
    QEventLoop* waiting_ = nullptr;
    platform::PresenceServer* presence_ = nullptr;
};

} // namespace lumvo::nodewatch
