/*
 * Drives the node monitor window offscreen, with fakes for the pings, the feed windows, the
 * network connections and the tray. Tests write machines into the settings file of a temporary
 * folder, load the form, which builds its tree from them, and then start the polling passes
 * themselves; a later change of the settings is picked up by the next pass. The results are read
 * from the tree entries, from what the fakes recorded and from the scripted prompts. The reset
 * tests add three connections and a virtual clock, so that a wait of a minute does not take a real
 * one.
 */
#include "NodeWatchFakes.h"
#include "nodewatch/Form1.h"
#include "nodewatch/frmPINGResults.h"
#include "platform/IniFile.h"
#include "platform/Presence.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLocalSocket>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/socket.h>

using namespace lumvo;
using lumvo::nodewatch::Form1;
using lumvo::platform::Answer;
using lumvo::test::FakePinger;

namespace {

class MonitorTest : public ::testing::Test {
protected:
    // A null ip removes the key, while an empty string is stored as an empty address.
    void machine(int n, const QString& alias, const QString& ip, const QString& visible = "-1") {
        const QString section = QStringLiteral("Machine%1").arg(n);
        platform::IniFile::write(settings(), section, "Alias", alias);
        platform::IniFile::write(settings(), section, "Visible", visible);
        if (ip.isNull())
            platform::IniFile::removeKey(settings(), section, "IP");
        else
            platform::IniFile::write(settings(), section, "IP", ip);
    }
    QString settings() const { return folder.file("lumvo-settings.ini"); }

    // With the fake pinger, or with the one given.
    Form1& loaded(platform::Pinger* with = nullptr) {
        // The links hold plain pointers, so a pinger passed in has to live until the form is
        // replaced or reset. Calling loaded again builds a new form and destroys the old one,
        // which is how a test sees what a restart shows.
        form = std::make_unique<Form1>(nodewatch::MonitorLinks{with ? with : &pinger, &windows, &connections, &tray});
        form->load();
        form->Timer1->stop(); // the test runs the passes
        return *form;
    }
    // Gives one text for each node, with the item's extra data in brackets, such as (net-on). The
    // root itself is left out, and a missing tree gives an empty list.
    QStringList entries() const {
        QStringList texts;
        const QTreeWidgetItem* root = form->TreeView1->topLevelItem(0);
        for (int i = 0; root && i < root->childCount(); ++i)
            texts << root->child(i)->text(0) + " (" + root->child(i)->data(0, Qt::UserRole + 1).toString() + ")";
        return texts;
    }

    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    FakePinger pinger;
    test::FakeWindows windows;
    test::FakeConnections connections;
    test::FakeTray tray;
    // Declared last and so destroyed first, while the fakes it points to are still there.
    std::unique_ptr<Form1> form;
};

// Runs the event loop in steps of about 20 ms until the condition holds or the time is up. The
// final call gives the condition one more look, so a change in the last step still counts.
bool waitFor(const std::function<bool()>& condition, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

} // namespace

TEST(MonitorPollState, ANodeIsPolledWhenItHasAnAddressAndItsVisibleNumberIsNotZero) {
    // The state is the number at the start of the Visible text: leading blanks are passed over,
    // 12abc gives 12, and x, True or nothing give 0. An empty address gives 0 even when Visible is
    // -1.
    const struct {
        const char* visible;
        const char* ip;
        const char* state;
    } cases[] = {{"-1", "", "0"},           {"-1", "10.0.0.5", "-1"},    {"0", "10.0.0.5", "0"},
                 {"x", "10.0.0.5", "0"},    {"", "10.0.0.5", "0"},       {"5", "10.0.0.5", "5"},
                 {" -1", "10.0.0.5", "-1"}, {"12abc", "10.0.0.5", "12"}, {"True", "10.0.0.5", "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(Form1::pollStateOf(c.visible, c.ip), QLatin1String(c.state)) << c.visible << " / " << c.ip;
}

TEST_F(MonitorTest, WithoutAddressesOnlyTheRootIsShownAndNothingIsPinged) {
    machine(1, "Mill 1", QString());
    machine(2, "Mill 2", "10.0.0.2", "0");
    loaded();
    EXPECT_EQ(form->TreeView1->topLevelItemCount(), 1);
    EXPECT_EQ(form->TreeView1->topLevelItem(0)->text(0), "Machine Shop DNC");
    EXPECT_TRUE(entries().isEmpty());
    form->pollWirelessNodes();
    EXPECT_TRUE(pinger.pinged.isEmpty());
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(MonitorTest, EachNodeIsShownOnItsOwnEntryAndALostNodesFeedWindowIsClosed) {
    // The gaps in the numbers, and the hidden Machine5 between them, make a node's place in the
    // tree differ from its machine number, so a result written by number would land on the wrong
    // entry.
    machine(3, "Mill 3", "10.0.0.3");
    machine(5, "Hidden", "10.0.0.5", "0");
    machine(7, "Lathe 2", "10.0.0.7");
    machine(9, "Lathe 9", "10.0.0.9");
    pinger.answers["10.0.0.3"] = FakePinger::answer(0, 3);
    // A feed window is titled with the alias, -DNC and the machine number. Lathe 2-DNC77 begins
    // with the title of the window to close and must stay open, so the whole title has to match.
    windows.open = {"Mill 3-DNC3", "Lathe 2-DNC7", "Lathe 2-DNC77"};
    loaded();
    EXPECT_EQ(entries(),
              QStringList({"Mill 3 [10.0.0.3] Finding... (net-off)", "Lathe 2 [10.0.0.7] Finding... (net-off)",
                           "Lathe 9 [10.0.0.9] Finding... (net-off)"}));
    form->pollWirelessNodes();
    EXPECT_EQ(pinger.pinged, QStringList({"10.0.0.3", "10.0.0.7", "10.0.0.9"}));
    EXPECT_EQ(entries(), QStringList({"Mill 3 [10.0.0.3] Wireless Node Online (net-on)",
                                      "Lathe 2 [10.0.0.7] Wireless Node Offline (net-off)",
                                      "Lathe 9 [10.0.0.9] Wireless Node Offline (net-off)"}));
    EXPECT_EQ(windows.closed, QStringList({"Lathe 2-DNC7"}))
        << "an answering node keeps its window; no window, no close";
    EXPECT_TRUE(prompts.seen().empty());
    EXPECT_FALSE(form->pollBusy());
}

TEST_F(MonitorTest, AChangedPollStateRebuildsTheTreeAtItsTurn) {
    machine(2, "Mill 2", "10.0.0.2");
    machine(4, "Mill 4", "10.0.0.4", "0");
    pinger.answers["10.0.0.2"] = FakePinger::answer(0);
    pinger.answers["10.0.0.4"] = FakePinger::answer(0);
    loaded();
    machine(4, "Mill 4", "10.0.0.4", "-1");
    // The pass reads the settings again and finds Machine4 changed from 0 to -1. Rebuilding the
    // tree puts Mill 2 back to Finding as well, so the real states are shown one pass later.
    form->pollWirelessNodes();
    EXPECT_EQ(entries(),
              QStringList({"Mill 2 [10.0.0.2] Finding... (net-off)", "Mill 4 [10.0.0.4] Finding... (net-off)"}))
        << "the rebuild shows every node as not yet found";
    form->pollWirelessNodes();
    EXPECT_EQ(entries(), QStringList({"Mill 2 [10.0.0.2] Wireless Node Online (net-on)",
                                      "Mill 4 [10.0.0.4] Wireless Node Online (net-on)"}));
    // An emptied address turns the state to 0. The first pass rebuilds the tree without Mill 2,
    // the second one pings what is left.
    machine(2, "Mill 2", "");
    form->pollWirelessNodes();
    form->pollWirelessNodes();
    EXPECT_EQ(entries(), QStringList({"Mill 4 [10.0.0.4] Wireless Node Online (net-on)"}));
}

TEST_F(MonitorTest, AnAddressThatIsNoAddressIsOfflineAndClosesTheWindow) {
    // cnc1 is not empty, so the node is listed and polled, and comes out as offline. Unlike a ping
    // that could not be sent, this counts as a lost node and closes the window.
    machine(1, "Mill 1", "cnc1");
    windows.open = {"Mill 1-DNC1"};
    loaded();
    form->pollWirelessNodes();
    EXPECT_EQ(entries(), QStringList({"Mill 1 [cnc1] Wireless Node Offline (net-off)"}));
    EXPECT_EQ(windows.closed, QStringList({"Mill 1-DNC1"}));
}

TEST_F(MonitorTest, APingThatCouldNotBeSentClosesNothingAndSaysSoOnce) {
    machine(1, "Mill 1", "10.0.0.1");
    machine(2, "Mill 2", "10.0.0.2");
    // The last argument marks a ping that was never sent. Two nodes in two passes make four such
    // failures and a single message; the feed windows stay, because nothing was learned about the
    // nodes.
    pinger.answers["10.0.0.1"] = FakePinger::answer(-1, 0, true);
    pinger.answers["10.0.0.2"] = FakePinger::answer(-1, 0, true);
    windows.open = {"Mill 1-DNC1", "Mill 2-DNC2"};
    loaded();
    form->pollWirelessNodes();
    form->pollWirelessNodes();
    EXPECT_EQ(entries(), QStringList({"Mill 1 [10.0.0.1] Wireless Node Offline (net-off)",
                                      "Mill 2 [10.0.0.2] Wireless Node Offline (net-off)"}));
    EXPECT_TRUE(windows.closed.isEmpty());
    EXPECT_EQ(prompts.texts(), QStringList({"Windows Sockets not responding correctly."}));
}

namespace {

// What the system answers the two kinds of ICMP socket in the case under test: errno values.
int datagramRefusal = 0;
int rawRefusal = 0;

// Fails the way socket() does, with -1 and errno. Linux lets SOCK_NONBLOCK and SOCK_CLOEXEC be
// combined with the type, so they are masked off before the comparison. It is given the type
// alone, which is why the two refusals come from variables.
int refusingOpener(int type) {
    errno = (type & ~(SOCK_NONBLOCK | SOCK_CLOEXEC)) == SOCK_RAW ? rawRefusal : datagramRefusal;
    return -1;
}

} // namespace

// The real pinger on a system that refuses the sockets: a datagram ICMP socket is refused with EACCES where no
// group of the user lies in net.ipv4.ping_group_range, a raw one with EPERM without CAP_NET_RAW.
TEST_F(MonitorTest, WhereTheSystemRefusesIcmpSocketsToTheUserTheBoxSaysHowToAllowThem) {
    const QString howToAllow =
        "This system refuses ICMP (ping) sockets to this user, so no wireless node can be pinged.\n\n"
        "An administrator can allow them for every user with\n"
        "    sysctl -w net.ipv4.ping_group_range=\"0 2147483647\"\n"
        "(kept across restarts in a file under /etc/sysctl.d), or give this program the capability cap_net_raw:\n"
        "    setcap cap_net_raw+ep " +
        QCoreApplication::applicationFilePath();
    // The instructions appear when both sockets are refused for lack of permission, with EACCES
    // and EPERM in either order. Another errno in one of the two, such as EMFILE, gives the
    // general message.
    const struct {
        int datagram;
        int raw;
        QString said;
    } cases[] = {
        {EACCES, EPERM, howToAllow},
        {EPERM, EACCES, howToAllow},
        {EMFILE, EMFILE, "Windows Sockets not responding correctly."}, // out of descriptors: nothing to allow
        {EACCES, EMFILE, "Windows Sockets not responding correctly."},
    };
    machine(1, "Mill 1", "10.0.0.1");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.datagram) + " / " + std::to_string(c.raw));
        datagramRefusal = c.datagram;
        rawRefusal = c.raw;
        prompts.clear();
        windows.open = {"Mill 1-DNC1"};
        platform::IcmpPinger refused(refusingOpener);
        loaded(&refused);
        form->pollWirelessNodes();
        EXPECT_EQ(entries(), QStringList({"Mill 1 [10.0.0.1] Wireless Node Offline (net-off)"}));
        EXPECT_TRUE(windows.closed.isEmpty()) << "nothing was sent: the node may be there";
        form->TreeView1->setCurrentItem(form->TreeView1->topLevelItem(0)->child(0));
        form->pingNodeDetails();
        EXPECT_EQ(prompts.texts(), QStringList({c.said, c.said})) << "once from the pass, once from the details";
        // refused ends with this turn of the loop and the form still points to it, so the form has
        // to go first.
        form.reset();
    }
}

TEST_F(MonitorTest, TicksDuringAPassAreDroppedAndAQuitEndsThePass) {
    machine(1, "Mill 1", "10.0.0.1");
    machine(2, "Mill 2", "10.0.0.2");
    machine(3, "Mill 3", "10.0.0.3");
    loaded();
    int ended = 0;
    QObject::connect(form.get(), &Form1::ended, [&] { ++ended; });
    // onStart runs while a ping is under way, so the call inside it is nested in the outer pass.
    // It must return at once: three nodes give three pings and no more.
    pinger.onStart = [&](const QString&) {
        EXPECT_TRUE(form->pollBusy());
        form->pollWirelessNodes(); // a tick that falls into the pass
    };
    form->pollWirelessNodes();
    EXPECT_EQ(pinger.pinged.size(), 3) << "the dropped ticks pinged nothing";

    pinger.pinged.clear();
    // Closing during the second ping ends the pass before the third node. The form object still
    // exists afterwards, since the test owns it, and ended is emitted once.
    pinger.onStart = [&](const QString& address) {
        if (address == "10.0.0.2")
            form->close();
    };
    form->pollWirelessNodes();
    EXPECT_EQ(pinger.pinged, QStringList({"10.0.0.1", "10.0.0.2"}));
    EXPECT_TRUE(form->unloaded());
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_FALSE(tray.shown);
}

TEST_F(MonitorTest, QuitAsksAndTheCloseBoxDoesNot) {
    loaded();
    EXPECT_TRUE(form->Timer1->interval() == 5000);
    prompts.answer(Answer::No);
    form->Command1->click();
    EXPECT_FALSE(form->unloaded());
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_EQ(prompts.seen()[0].text,
              "If You Quit, You Will No Longer Be Able To Monitor Wireless Nodes\nSure You Want To Quit..?");
    EXPECT_EQ(prompts.seen()[0].title, "ping");
    EXPECT_EQ(prompts.seen()[0].buttons, platform::Buttons::YesNo);
    EXPECT_EQ(prompts.seen()[0].icon, platform::Icon::Question);
    prompts.answer(Answer::Yes);
    form->Command1->click();
    EXPECT_TRUE(form->unloaded());

    prompts.clear();
    loaded();
    form->close();
    EXPECT_TRUE(form->unloaded());
    EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(MonitorTest, CloseOverThePresenceSocketUnloadsWithoutAQuestion) {
    QTemporaryDir runtime;
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    // Set before the presence starts, because the socket is placed under this folder; a monitor
    // that the user has running is then left alone.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    loaded();
    QString error;
    ASSERT_TRUE(form->startPresence(&error)) << error.toStdString();
    Form1 second({&pinger, &windows, &connections, &tray});
    EXPECT_FALSE(second.startPresence(&error)) << "a running monitor keeps its socket";

    QLocalSocket client;
    client.connectToServer(platform::presenceSocketPath(platform::nodeMonitorPresence()));
    ASSERT_TRUE(client.waitForConnected(2000));
    client.write("close\n");
    // Server and client share this thread, so the command is not handled until the event loop
    // runs.
    EXPECT_TRUE(waitFor([&] { return form->unloaded(); }));
    EXPECT_TRUE(prompts.seen().empty());
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

TEST_F(MonitorTest, MinimisingGoesToTheTrayAndADoubleClickBringsItBack) {
    loaded();
    EXPECT_TRUE(tray.shown);
    EXPECT_EQ(tray.tip, "Lumvo : Ping Wireless");
    form->setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(waitFor([&] { return !form->isVisible(); }));
    tray.doubleClick();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isMinimized());

    tray.hasTray = false;
    form->setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->isVisible()) << "without a tray it could never come back";
}

TEST_F(MonitorTest, DetailsOfANodeAndNothingForTheRootOrAnAddressRemoved) {
    machine(2, "Mill 2", "10.0.0.2");
    machine(3, "Mill 3", "cnc3");
    pinger.answers["10.0.0.2"] = FakePinger::answer(0, 4);
    loaded();
    QTreeWidgetItem* root = form->TreeView1->topLevelItem(0);
    form->TreeView1->setCurrentItem(root);
    form->pingNodeDetails();
    EXPECT_TRUE(pinger.pinged.isEmpty());

    QStringList shown;
    test::ModalDriver driver;
    // Each step closes the dialog through its button; pingNodeDetails does not return while the
    // modal dialog is open.
    auto read = [&](QWidget* dialog) {
        auto* results = qobject_cast<nodewatch::frmPINGResults*>(dialog);
        ASSERT_TRUE(results);
        EXPECT_EQ(results->windowTitle(), "Results...");
        shown << results->Text1->toPlainText();
        results->Command1->click();
    };
    driver.then(read);
    driver.then(read);
    form->TreeView1->setCurrentItem(root->child(0));
    form->pingNodeDetails();
    form->TreeView1->setCurrentItem(root->child(1));
    form->pingNodeDetails();
    // answer(0, 4) becomes code 0, Success! and 4 ms. cnc3 has no answer prepared: code -1, an
    // unknown response and 0 ms.
    EXPECT_EQ(shown, QStringList({"Address to Ping: 10.0.0.2\nRaw ICMP code: 0\nPing Response Message : Success!\n"
                                  "Time : 4 ms\n",
                                  "Address to Ping: cnc3\nRaw ICMP code: -1\nPing Response Message : Unknown "
                                  "Response\nTime : 0 ms\n"}));

    // The entry stays in the tree without a new pass, but the details look the address up in the
    // settings and find it empty.
    machine(2, "Mill 2", "");
    pinger.pinged.clear();
    form->TreeView1->setCurrentItem(root->child(0));
    form->pingNodeDetails();
    EXPECT_TRUE(pinger.pinged.isEmpty());
    EXPECT_TRUE(driver.allStepsDone());
}

namespace {

class ResetTest : public MonitorTest {
protected:
    using State = platform::NetworkConnections::State;
    ResetTest() {
        // shop wifi 2 contains Shop WiFi if case is ignored and comes before it, so a search for
        // part of a name would hit the wrong connection.
        connections.order = {"Office LAN", "shop wifi 2", "Shop WiFi"};
        connections.states = {{"Office LAN", State::On}, {"shop wifi 2", State::On}, {"Shop WiFi", State::On}};
    }
    test::VirtualClock clock;
};

} // namespace

TEST_F(ResetTest, TheStoredConnectionIsSelectedByItsWholeNameAndAChoiceIsStored) {
    platform::IniFile::write(settings(), "Settings", "netcard", "SHOP WIFI");
    loaded();
    EXPECT_EQ(form->cmbNetNames->currentText(), "Shop WiFi");
    EXPECT_EQ(form->cmbNetNames->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(form->Command2->focusPolicy(), Qt::NoFocus);
    form->cmbNetNames->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user; the choice
    // is stored on that signal.
    emit form->cmbNetNames->activated(0);
    EXPECT_EQ(platform::IniFile::read(settings(), "Settings", "netcard"), "Office LAN");
    loaded();
    EXPECT_EQ(form->cmbNetNames->currentText(), "Office LAN");
}

TEST_F(ResetTest, OnIsSwitchedOffAndOnAndOffIsSwitchedOn) {
    platform::IniFile::write(settings(), "Settings", "netcard", "Shop WiFi");
    loaded();
    bool buttonOffWhileResetting = true;
    // Both switches of the first reset and the one of the second pass through this check; one
    // moment with the button enabled would leave the flag false for good.
    connections.onSwitch = [&] { buttonOffWhileResetting = buttonOffWhileResetting && !form->Command2->isEnabled(); };
    form->Command2->click();
    EXPECT_EQ(connections.calls, QStringList({"off Shop WiFi", "on Shop WiFi"}));
    EXPECT_EQ(connections.states["Shop WiFi"], State::On);
    EXPECT_EQ(connections.states["shop wifi 2"], State::On) << "a name containing the chosen one is not touched";

    connections.calls.clear();
    // A connection that is already off needs no off step, so one call remains.
    connections.states["Shop WiFi"] = State::Off;
    form->Command2->click();
    EXPECT_EQ(connections.calls, QStringList({"on Shop WiFi"}));
    EXPECT_TRUE(buttonOffWhileResetting);
    EXPECT_TRUE(form->Command2->isEnabled());
    EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(ResetTest, TheWindowsPopUpShowsTheResetRowAndTheMouseThenReachesIt) {
    platform::IniFile::write(settings(), "Settings", "netcard", "Shop WiFi");
    loaded();
    EXPECT_FALSE(form->rect().contains(form->Command2->geometry()));

    // A right click on the list opens the window's pop-up; its item is chosen with Enter.
    QTimer chooser;
    // The menu runs inside the right click, so the timer has to be started first. It looks every 5
    // ms until a menu is open and then stops, so Enter is sent once.
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        chooser.stop();
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions().first()->text(), "Show Network Card Reset");
        menu->setActiveAction(menu->actions().first());
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
    });
    chooser.start(5);
    QWidget* list = form->TreeView1->viewport();
    const QPoint at(20, 20);
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, list->mapToGlobal(at));
    QApplication::sendEvent(list, &rightClick);

    EXPECT_TRUE(form->rect().contains(form->Command2->geometry()));
    EXPECT_TRUE(form->rect().contains(form->cmbNetNames->geometry()));
    EXPECT_EQ(form->Command2->focusPolicy(), Qt::StrongFocus);
    const QPoint middle = form->Command2->rect().center();
    // A button clicks on the release, and just when the press began on it, so both events are
    // needed.
    QMouseEvent press(QEvent::MouseButtonPress, middle, form->Command2->mapToGlobal(middle), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, middle, form->Command2->mapToGlobal(middle), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form->Command2, &press);
    QApplication::sendEvent(form->Command2, &release);
    EXPECT_EQ(connections.calls, QStringList({"off Shop WiFi", "on Shop WiFi"}));

    // Hidden again, the row is out of the keys' reach.
    form->mnuNetworkReset->setChecked(false);
    EXPECT_FALSE(form->rect().contains(form->Command2->geometry()));
    EXPECT_EQ(form->Command2->focusPolicy(), Qt::NoFocus);
}

TEST_F(ResetTest, AConnectionThatDoesNotChangeWithinAMinuteIsReported) {
    platform::IniFile::write(settings(), "Settings", "netcard", "Shop WiFi");
    connections.states["Shop WiFi"] = State::Off;
    connections.stuck = true;
    loaded();
    // These times come from the virtual clock. The form gives up after 60 seconds and before the
    // 61st is over; the switch is tried once and not repeated.
    const auto start = clock.monotonic();
    form->Command2->click();
    EXPECT_EQ(connections.calls, QStringList({"on Shop WiFi"}));
    EXPECT_EQ(prompts.texts(), QStringList({"Problem Restarting Network Card"}));
    EXPECT_GE(clock.monotonic() - start, std::chrono::seconds(60));
    EXPECT_LT(clock.monotonic() - start, std::chrono::seconds(61));
}

TEST_F(ResetTest, NoChosenConnectionOrARefusalIsReportedAndSwitchesNothingMore) {
    loaded();
    EXPECT_EQ(form->cmbNetNames->currentIndex(), -1);
    form->Command2->click();
    EXPECT_EQ(prompts.texts(), QStringList({"Network Connection not found"}));
    EXPECT_TRUE(connections.calls.isEmpty()) << "never the first connection of the list";

    prompts.clear();
    form->cmbNetNames->setCurrentIndex(2);
    emit form->cmbNetNames->activated(2);
    connections.refusal = "Not authorized to control networking.";
    form->Command2->click();
    // The connection is on, so a reset makes two switches, off and on. Both are refused and both
    // report, with the service's reason on a second line.
    EXPECT_EQ(prompts.texts(), QStringList({"Problem Restarting Network Card\nNot authorized to control networking.",
                                            "Problem Restarting Network Card\nNot authorized to control networking."}));
    EXPECT_EQ(connections.states["Shop WiFi"], State::On);
}

TEST_F(ResetTest, WithoutANetworkServiceTheListIsEmptyAndTheButtonDoesNothing) {
    form = std::make_unique<Form1>(nodewatch::MonitorLinks{&pinger, &windows, nullptr, &tray});
    form->load();
    EXPECT_EQ(form->cmbNetNames->count(), 0);
    form->Command2->click();
    EXPECT_TRUE(prompts.seen().empty());
    // The click is silent, while the direct call reports the trouble and returns false.
    EXPECT_FALSE(form->resetNetworkCard());
    EXPECT_EQ(prompts.texts(), QStringList({"Problem Loading Windows Shell Application"}));
}
