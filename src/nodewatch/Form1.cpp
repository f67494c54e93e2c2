/*
 * Pings the machines named in the settings file and shows them as green or red nodes in a tree.
 * load reads the settings, builds the tree and starts the timer; a tick runs one pass that reads
 * the settings again, pings the machines in use one after another, and closes the open DNC window
 * of a node that does not answer. Waits run the event loop, so clicks, ticks and even the closing
 * of the window can arrive in the middle of a pass. That is why unloaded_ is tested after waits,
 * and why closing and destruction both go through unload. A separate part switches a chosen
 * network connection off and on again.
 */
#include "nodewatch/Form1.h"

#include "nodewatch/Tray.h"
#include "nodewatch/frmPINGResults.h"
#include "platform/Clock.h"
#include "platform/EventYield.h"
#include "platform/IniFile.h"
#include "platform/NetworkConnections.h"
#include "platform/Ping.h"
#include "platform/Presence.h"
#include "platform/ProgramFolders.h"
#include "platform/Prompts.h"
#include "platform/TitledWindows.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

namespace lumvo::nodewatch {

namespace {

// Machines are numbered from 1, so the sections run from Machine1 to Machine64 and the state lists
// hold one element more.
constexpr int machineCount = 64;
// A pass over slow nodes can last longer than this; the ticks that fall inside it are lost.
constexpr int pollIntervalMs = 5000;
// Longest value, in characters, that setting hands back; anything beyond is cut off.
constexpr int settingsReadLimit = 154;
// Applies to one switch, so a reset that goes off and then on can wait up to twice this long.
constexpr auto resetWait = std::chrono::seconds(60);
// Holds the name under which pingNodeDetails looks up the entry's settings.
constexpr int keyRole = Qt::UserRole;
// Holds the key of the picture shown, because two QIcon objects cannot be compared to see whether
// the picture changed.
constexpr int pictureRole = Qt::UserRole + 1;

// These captions name the action on offer, not the state: "Disa&ble" stands for a connection that
// is on. Command2_Click compares against them.
const QString stateOn = QStringLiteral("Disa&ble"); // offered by a connection that is on
const QString stateOff = QStringLiteral("En&able"); // offered by a connection that is off

// Converts at 15 twips to the pixel, dropping any remainder: 6885 twips become 459 pixels.
QRect twips(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// The three pictures of the tree: a node on (green), off (red), and the shop.
QIcon picture(const QString& key) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (key == QLatin1String("factory")) {
        painter.setBrush(QColor(0x60, 0x60, 0x70));
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(
            QPolygon({{1, 15}, {1, 7}, {5, 10}, {5, 7}, {9, 10}, {9, 7}, {13, 10}, {13, 2}, {15, 2}, {15, 15}}));
    } else {
        // Any key other than "factory" and "net-on" ends up as the red node.
        const QColor colour = key == QLatin1String("net-on") ? QColor(0x20, 0xa0, 0x30) : QColor(0xc0, 0x20, 0x20);
        painter.setPen(QPen(colour.darker(), 1));
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        painter.drawLine(8, 0, 8, 2);
    }
    return QIcon(pixmap);
}

// Restores the arrow pointer however the handler ends.
class WaitPointer {
public:
    // Qt keeps override cursors on a stack, so this push needs exactly one matching restore.
    WaitPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitPointer() { QApplication::restoreOverrideCursor(); }
    // A copy would restore a second time in its destructor and pop a cursor that someone else had
    // set.
    WaitPointer(const WaitPointer&) = delete;
    WaitPointer& operator=(const WaitPointer&) = delete;
};

QString machineSection(int n) {
    return QStringLiteral("Machine%1").arg(n);
}

// Why nothing could be pinged. A system that refuses ICMP sockets to this user is set up so on purpose, and an
// administrator can allow them: the box says how.
QString socketRefusedMessage(const platform::PingReply& reply) {
    // Only a refusal for lack of permission gets the long advice; other socket failures get the
    // short text.
    if (!reply.notPermitted)
        return QStringLiteral("Windows Sockets not responding correctly.");
    return QStringLiteral("This system refuses ICMP (ping) sockets to this user, so no wireless node can be pinged.\n\n"
                          "An administrator can allow them for every user with\n"
                          "    sysctl -w net.ipv4.ping_group_range=\"0 2147483647\"\n"
                          "(kept across restarts in a file under /etc/sysctl.d), or give this program the capability "
                          "cap_net_raw:\n"
                          "    setcap cap_net_raw+ep %1")
        .arg(QCoreApplication::applicationFilePath());
}

} // namespace

// Only builds and connects the controls. Nothing is read, shown or polled until load runs, and
// load needs the controls made here.
Form1::Form1(const MonitorLinks& links, QWidget* parent) : QWidget(parent), links_(links) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(title());
    setWindowIcon(picture(QStringLiteral("net-on")));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // 474 by 310 pixels, which leaves out the reset row that starts at 6720 / 15 = 448.
    setFixedSize(7110 / 15, 4650 / 15);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setGeometry(twips(75, 75, 6885, 3990));
    TreeView1->setHeaderHidden(true);
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { pingNodeDetails(); });

    Command1 = new QPushButton(QStringLiteral("Quit"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twips(2700, 4185, 1695, 360));
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(pollIntervalMs);
    connect(Timer1, &QTimer::timeout, this, &Form1::pollWirelessNodes);

    // Below the visible part of the fixed window: out of the Tab order too, so that no key reaches an unseen
    // button that cuts the network.
    cmbNetNames = new QComboBox(this);
    cmbNetNames->setObjectName(QStringLiteral("cmbNetNames"));
    cmbNetNames->setGeometry(twips(390, 6720, 2640, 315));
    cmbNetNames->setEditable(false);
    cmbNetNames->setFocusPolicy(Qt::NoFocus);
    // activated is emitted for a user's choice and not for setCurrentIndex, so
    // seedNetworkCardNames has to call the handler itself.
    connect(cmbNetNames, &QComboBox::activated, this, [this] { cmbNetNames_Click(); });
    Command2 = new QPushButton(QStringLiteral("Reset Network Card"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(twips(3150, 6720, 2130, 315));
    Command2->setFocusPolicy(Qt::NoFocus);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);

    // The reset row is reached from the window's pop-up menu (a right click on the window or its list): the
    // window grows to show it, and only then do the keys reach its controls.
    mnuNetworkReset = new QAction(QStringLiteral("Show Network Card Reset"), this);
    mnuNetworkReset->setObjectName(QStringLiteral("mnuNetworkReset"));
    mnuNetworkReset->setCheckable(true);
    addAction(mnuNetworkReset);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    TreeView1->setContextMenuPolicy(Qt::NoContextMenu); // its right click goes to the window's menu
    connect(mnuNetworkReset, &QAction::toggled, this, [this](bool shown) {
        // The grown height is 474 pixels, enough for the row from 448 to 469.
        setFixedSize(7110 / 15, (shown ? 7110 : 4650) / 15);
        for (QWidget* control : {static_cast<QWidget*>(cmbNetNames), static_cast<QWidget*>(Command2)})
            control->setFocusPolicy(shown ? Qt::StrongFocus : Qt::NoFocus);
    });

    if (links_.tray)
        connect(links_.tray, &Tray::doubleClicked, this, &Form1::restoreFromTray);
}

// Covers a window destroyed without having been closed; after a close, unload returns at once.
Form1::~Form1() {
    unload();
}

// The order matters: the state lists and the file path must be set before reloadTreeView uses
// them, and the stored card name must be read before the list is searched for it.
void Form1::load() {
    // One extra element lets machine n use index n directly; element 0 stays unused.
    pollState_ = QStringList(machineCount + 1);
    lastPollState_ = QStringList(machineCount + 1);
    settingsFile_ = platform::programFolder() + QStringLiteral("/lumvo-settings.ini");
    reloadTreeView();
    networkCardName_ = setting(QStringLiteral("Settings"), QStringLiteral("netcard"), QString());
    seedNetworkCardNames();
    if (links_.tray)
        links_.tray->add(windowIcon(), windowTitle());
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    // The first pass comes one interval later, so the entries read "Finding..." until then.
    Timer1->start();
}

// Can be called again: the earlier server is deleted first. A close request received by the server
// closes the window without the question that the Quit button asks. The result and the error text
// come straight from listen.
bool Form1::startPresence(QString* error) {
    delete presence_;
    presence_ = new platform::PresenceServer(this);
    connect(presence_, &platform::PresenceServer::closeRequested, this, &QWidget::close);
    return presence_->listen(platform::nodeMonitorPresence(), error);
}

// The default stands in only for a value that could not be read; a key present with an empty value
// yields the empty string. The length limit applies to the default as well.
QString Form1::setting(const QString& section, const QString& key, const QString& defaultValue) const {
    return platform::IniFile::read(settingsFile_, section, key).value_or(defaultValue).left(settingsReadLimit);
}

// Yields "0" for a machine that is not to be polled. Without an address the machine counts as
// switched off, whatever its Visible value says.
QString Form1::pollStateOf(const QString& visible, const QString& ip) {
    if (ip.isEmpty())
        return QStringLiteral("0");
    // A whole number as the settings are read: its leading digits, anything else 0.
    static const QRegularExpression number(QStringLiteral("^\\s*([-+]?\\d+)"));
    const auto match = number.match(visible);
    // Going through a number gives one spelling per value, so the text comparison with "0" is
    // reliable: "00" becomes "0", " 2x" becomes "2", "yes" becomes "0". Digits too large for the
    // type also give 0.
    return QString::number(match.hasMatch() ? match.captured(1).toLongLong() : 0);
}

// Rebuilds the whole tree from the settings and brings both state lists into line, so that the
// rebuild itself does not look like a change to the running pass.
void Form1::reloadTreeView() {
    TreeView1->clear();
    auto* root = new QTreeWidgetItem(TreeView1, {QStringLiteral("Machine Shop DNC")});
    root->setData(0, keyRole, QStringLiteral("GlobalShopfloor"));
    root->setData(0, pictureRole, QStringLiteral("factory"));
    root->setIcon(0, picture(QStringLiteral("factory")));
    for (int n = 1; n <= machineCount; ++n) {
        const QString section = machineSection(n);
        const QString ip = setting(section, QStringLiteral("IP"), QString());
        pollState_[n] = pollStateOf(setting(section, QStringLiteral("Visible"), QStringLiteral("0")), ip);
        lastPollState_[n] = pollState_[n];
        // Machines out of use get no entry, so a child's position is its rank among the machines
        // in use and not its machine number.
        if (pollState_[n] == QLatin1String("0"))
            continue;
        const QString alias = setting(section, QStringLiteral("Alias"), QString());
        auto* entry = new QTreeWidgetItem(root, {alias + QStringLiteral(" [") + ip + QStringLiteral("] Finding...")});
        entry->setData(0, keyRole, QStringLiteral("machine%1").arg(n));
        // Nodes start out red until a ping has answered.
        entry->setData(0, pictureRole, QStringLiteral("net-off"));
        entry->setIcon(0, picture(QStringLiteral("net-off")));
    }
    root->setExpanded(true);
}

// Turns the pinger's signal into a plain return value. If the window is unloaded before an answer
// arrives, the reply comes back with its default values, so callers must test unloaded_ before
// they trust it.
platform::PingReply Form1::pingAndWait(const QString& address) {
    platform::PingReply result;
    bool done = false;
    QEventLoop loop;
    const auto connection =
        connect(links_.pinger, &platform::Pinger::finished, &loop, [&](const platform::PingReply& reply) {
            result = reply;
            done = true;
            loop.quit();
        });
    // Waits can nest, since a double click during a pass starts another ping. The outer loop is
    // remembered here and put back afterwards, so waiting_ names the innermost wait, the one
    // unload has to end.
    QEventLoop* outer = waiting_;
    waiting_ = &loop;
    // The signal is connected before the start, and done is tested before the loop is entered: an
    // answer given during start itself would otherwise be missed and the loop would wait for it in
    // vain.
    links_.pinger->start(address);
    // The wait runs the event loop: the window, the timer and the socket stay alive while the echo is out.
    if (!done && !unloaded_)
        loop.exec();
    waiting_ = outer;
    // The handler writes to local variables, so it must not outlive this call.
    disconnect(connection);
    return result;
}

// Entry k + 1 of the tree is the child k of the root: the pass counts the nodes it polls and addresses the
// entry by that count, so an entry that is not there (the tree was rebuilt meanwhile) is left alone.
void Form1::showNodeState(int entry, const QString& text, const QString& pictureKey) {
    QTreeWidgetItem* root = TreeView1->topLevelItem(0);
    if (!root || entry - 2 < 0 || entry - 2 >= root->childCount())
        return;
    // The first polled node arrives as entry 2 and maps to child 0; the third arrives as entry 4
    // and maps to child 2.
    QTreeWidgetItem* item = root->child(entry - 2);
    if (item->text(0) != text)
        item->setText(0, text);
    // The stored key and the icon must change together, or the next comparison would go by a
    // picture that is not shown.
    if (item->data(0, pictureRole).toString() != pictureKey) {
        item->setData(0, pictureRole, pictureKey);
        item->setIcon(0, picture(pictureKey));
    }
}

// One pass over all machines. Settings are read again for each machine, so an edit to the file
// takes effect without a restart.
void Form1::pollWirelessNodes() {
    if (pollBusy_ || unloaded_)
        return; // a tick inside a pass is dropped, never queued
    // The early returns below do not clear this flag; they happen only after unload, which has
    // cleared it already.
    pollBusy_ = true;
    // Counts the machines in use so far, which gives the position of the current one in the tree.
    int k = 0;
    for (int n = 1; n <= machineCount; ++n) {
        // Handling events here keeps the window responsive, but it may also close it, hence the
        // test that follows.
        platform::yieldEventsNow();
        if (unloaded_)
            return;
        const QString section = machineSection(n);
        QString ip = setting(section, QStringLiteral("IP"), QString());
        pollState_[n] = pollStateOf(setting(section, QStringLiteral("Visible"), QStringLiteral("0")), ip);
        if (pollState_[n] != QLatin1String("0")) {
            ip = setting(section, QStringLiteral("IP"), QString());
            const QString alias = setting(section, QStringLiteral("Alias"), QString());
            // For alias "Lathe" and machine 7 the title is "Lathe-DNC7". The window is looked up
            // by this exact text, so the title and the alias setting must agree.
            const QString feedTitle = alias + QStringLiteral("-DNC") + QString::number(n);
            // Noted before the ping, so a DNC window opened while the echo is out is not closed by
            // this pass.
            const bool feedOpen = links_.windows && links_.windows->exists(feedTitle);
            ++k;
            platform::yieldEventsNow();
            const platform::PingReply reply = pingAndWait(ip);
            if (unloaded_)
                return;
            platform::yieldEventsNow();
            if (unloaded_)
                return;
            const QString node = alias + QStringLiteral(" [") + ip + QStringLiteral("]");
            if (reply.status == platform::icmpSuccess) {
                showNodeState(k + 1, node + QStringLiteral(" Wireless Node Online"), QStringLiteral("net-on"));
            } else {
                showNodeState(k + 1, node + QStringLiteral(" Wireless Node Offline"), QStringLiteral("net-off"));
                if (reply.socketRefused) {
                    // Nothing could be sent: the node may well be there, so its DNC window stays open.
                    if (!socketsWarned_) {
                        // The warning appears once in the window's lifetime; otherwise it would
                        // return for each node on each pass.
                        socketsWarned_ = true;
                        platform::prompts().message(socketRefusedMessage(reply), platform::Buttons::Ok,
                                                    platform::Icon::Critical);
                    }
                } else if (feedOpen) {
                    platform::yieldEventsNow();
                    EndTask(feedTitle);
                }
            }
        }
        if (unloaded_)
            return;
        // Catches a machine switched on or off, or one whose Visible number changed. The rebuild
        // sets all entries back to "Finding...": later machines are updated in the rest of this
        // pass, earlier ones in the next.
        if (lastPollState_[n] != pollState_[n])
            reloadTreeView();
        lastPollState_[n] = pollState_[n];
    }
    pollBusy_ = false;
}

// Returns true only if the window was there and did close. A window already gone gives false
// without a message; a failed close is reported to the user.
bool Form1::EndTask(const QString& windowTitle) {
    if (!links_.windows || !links_.windows->exists(windowTitle))
        return false;
    if (links_.windows->close(windowTitle)) {
        platform::yieldEventsNow();
        return true;
    }
    platform::prompts().message(QStringLiteral("EndTask: cannot terminate ") + windowTitle + QStringLiteral(" task"));
    return false;
}

void Form1::pingNodeDetails() {
    QTreeWidgetItem* selected = TreeView1->currentItem();
    // The root stands for the shop and has no address to ping.
    if (!selected || selected == TreeView1->topLevelItem(0))
        return;
    // Read from the settings rather than taken from the entry's text, so a changed address is used
    // even before the tree shows it.
    const QString address = setting(selected->data(0, keyRole).toString(), QStringLiteral("IP"), QString());
    if (address.isEmpty())
        return;
    platform::PingReply reply;
    {
        // The inner block ends the wait pointer before any message or result dialog opens.
        WaitPointer pointer;
        reply = pingAndWait(address);
    }
    if (unloaded_)
        return;
    // Unlike the poll, this reports a refused socket every time, because the user asked for this
    // ping.
    if (reply.socketRefused) {
        platform::prompts().message(socketRefusedMessage(reply));
        return;
    }
    const QString text = QStringLiteral("Address to Ping: ") + address + QStringLiteral("\nRaw ICMP code: ") +
                         QString::number(reply.status) + QStringLiteral("\nPing Response Message : ") +
                         platform::icmpStatusText(reply.status) + QStringLiteral("\nTime : ") +
                         QString::number(reply.roundTripMs) + QStringLiteral(" ms\n");
    frmPINGResults results(this);
    results.Text1->setPlainText(text);
    results.exec();
}

// Only the Quit button asks first; closing by the title bar goes straight to closeEvent.
void Form1::Command1_Click() {
    const auto answer = platform::prompts().message(
        QStringLiteral("If You Quit, You Will No Longer Be Able To Monitor Wireless Nodes\nSure You Want To Quit..?"),
        platform::Buttons::YesNo, platform::Icon::Question, QStringLiteral("ping"));
    if (answer == platform::Answer::Yes)
        close();
}

void Form1::closeEvent(QCloseEvent* event) {
    unload();
    event->accept();
}

// Shuts the monitor down once, whichever of closeEvent and the destructor comes first.
void Form1::unload() {
    if (unloaded_)
        return;
    // Set before anything else, so that code woken by the steps below already sees the window as
    // finished.
    unloaded_ = true;
    Timer1->stop();
    pollBusy_ = false;
    if (links_.tray)
        links_.tray->remove();
    // Ends the innermost ping wait; pingAndWait then returns, and its caller finds unloaded_ set
    // and stops.
    if (waiting_)
        waiting_->quit();
    delete presence_;
    presence_ = nullptr;
    // Comes last, when the timer, tray icon and presence server are already dealt with, and is
    // emitted once.
    emit ended();
}

void Form1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || unloaded_)
        return;
    // Hidden only when a tray icon can bring the window back; without a tray it stays minimised.
    if (isMinimized() && links_.tray && links_.tray->available())
        QTimer::singleShot(0, this, [this] {
            // Hiding is put off until the state change has been handled, and the state is tested
            // again because the window may have been restored in between.
            if (isMinimized())
                hide();
        });
}

void Form1::restoreFromTray() {
    if (unloaded_)
        return;
    // Only the minimised bit is cleared, so other state bits survive. Without this, show would
    // bring the window back still minimised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    // Lets the window appear before it is asked to become the active one.
    platform::yieldEventsNow();
    activateWindow();
    platform::yieldEventsNow();
}

void Form1::seedNetworkCardNames() {
    cmbNetNames->clear();
    if (!links_.connections)
        return;
    cmbNetNames->addItems(links_.connections->names());
    // Filling an empty combo box selects its first item. Undoing that keeps a connection nobody
    // chose from being the one the reset button switches.
    cmbNetNames->setCurrentIndex(-1);
    for (int i = 0; i < cmbNetNames->count(); ++i) {
        if (cmbNetNames->itemText(i).compare(networkCardName_, Qt::CaseInsensitive) == 0) {
            cmbNetNames->setCurrentIndex(i);
            // Stores the name again in the spelling the system uses, as the match ignores case. If
            // the stored name is not in the list, nothing is selected and the setting is left
            // alone.
            cmbNetNames_Click();
            break;
        }
    }
}

void Form1::cmbNetNames_Click() {
    if (cmbNetNames->currentIndex() < 0)
        return;
    networkCardName_ = cmbNetNames->currentText();
    platform::IniFile::write(settingsFile_, QStringLiteral("Settings"), QStringLiteral("netcard"), networkCardName_);
}

// The connection the list shows selected, matched by its whole name: a part of a name could pick another
// connection (the workstation's main network among them).
QString Form1::chosenConnection() {
    if (!links_.connections || cmbNetNames->currentIndex() < 0)
        return {};
    const QString shown = cmbNetNames->currentText();
    // The names are fetched afresh, so a connection that has vanished since the list was filled
    // gives an empty result.
    for (const QString& name : links_.connections->names()) {
        if (name.compare(shown, Qt::CaseInsensitive) == 0)
            return name;
    }
    return {};
}

// Answers with the caption for the opposite action. An empty result means no connection was found
// or its state is unknown, and Command2_Click then does nothing.
QString Form1::getNetworkCardState() {
    if (!links_.connections)
        return {};
    const QString name = chosenConnection();
    if (name.isEmpty()) {
        platform::prompts().message(QStringLiteral("Network Connection not found"));
        return {};
    }
    switch (links_.connections->state(name)) {
    case platform::NetworkConnections::State::On:
        return stateOn;
    case platform::NetworkConnections::State::Off:
        return stateOff;
    default:
        return {};
    }
}

// Flips the connection once, from on to off or from off to on, and waits until the new state
// shows. A full reset of a connection that is on therefore takes two calls.
bool Form1::resetNetworkCard() {
    if (!links_.connections) {
        platform::prompts().message(QStringLiteral("Problem Loading Windows Shell Application"));
        return false;
    }
    const QString name = chosenConnection();
    if (name.isEmpty()) {
        platform::prompts().message(QStringLiteral("Network Connection not found"));
        return false;
    }
    using State = platform::NetworkConnections::State;
    const State now = links_.connections->state(name);
    // Without a known state there is no opposite to switch to, so nothing is touched.
    if (now == State::Unknown)
        return false;
    const State expected = now == State::On ? State::Off : State::On;
    QString why;
    const bool asked =
        now == State::On ? links_.connections->switchOff(name, &why) : links_.connections->switchOn(name, &why);
    if (!asked) {
        platform::prompts().message(QStringLiteral("Problem Restarting Network Card\n") + why);
        return false;
    }
    // Acceptance of the request is not yet the change itself, so the state is checked about every
    // 100 ms until it matches or the time runs out.
    const platform::Deadline deadline(resetWait);
    while (!deadline.expired()) {
        platform::yieldEventsNow();
        // A window closed during the wait ends it quietly, without the failure message.
        if (unloaded_)
            return false;
        if (links_.connections->state(name) == expected)
            return true;
        platform::sleepWithEvents(100);
    }
    platform::prompts().message(QStringLiteral("Problem Restarting Network Card"));
    return false;
}

void Form1::Command2_Click() {
    // The waits below run the event loop, so this handler could be entered again while a switch is
    // still under way.
    if (resetting_)
        return;
    resetting_ = true;
    Command2->setEnabled(false);
    const QString state = getNetworkCardState();
    // A connection that is off only needs switching on, so one call is enough.
    if (state == stateOff) {
        resetNetworkCard();
    } else if (state == stateOn) {
        resetNetworkCard();
        // The second call reads the state anew: after a successful switch off it finds the
        // connection off and turns it back on. It is skipped once the window has been unloaded.
        if (!unloaded_)
            resetNetworkCard();
    }
    Command2->setEnabled(true);
    resetting_ = false;
}

} // namespace lumvo::nodewatch
