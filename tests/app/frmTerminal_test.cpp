/*
 * Checks the main window as a whole: its controls and menus, its layout at several sizes and
 * fonts, what is enabled around transfers and tools, and the choice of the current machine. Most
 * tests use a fixture with a port that records its calls, while one joins the real port layer to a
 * fake serial port. A machine choice runs from the combo boxes or dialogs into
 * programState().machineSection and from there to the port and the tool tip. Machine lists must be
 * set before a test selects in them, and answers to modal dialogs must be queued before the action
 * that opens them.
 */
#include "TerminalServices.h"
#include "app/LineLamps.h"
#include "app/MachinePortLink.h"
#include "app/PortLayerLink.h"
#include "app/TerminalMachineCommands.h"
#include "app/TerminalMachineLists.h"
#include "app/frmPercent.h"
#include "app/frmProperties.h"
#include "app/frmSelectCNC.h"
#include "app/frmTerminal.h"
#include "app/frmVisibleCNC.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/CaptionLink.h"
#include "foundation/ui/FrmLogin.h"
#include "foundation/ui/ProgressBox.h"
#include "foundation/ui/frmTip.h"
#include "foundation/ui/modPassword.h"
#include "platform/FakeSerialPort.h"
#include "platform/IniFile.h"
#include "seriallink/PortLayer.h"
#include "support/CutCaptions.h"
#include "support/ModalDriver.h"
#include "support/RecordingCaptions.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <optional>

#include <memory>

using namespace lumvo;
using platform::Answer;

namespace {

// Records each call together with the machine section current at that moment. An entry such as
// "close Machine12" thus also proves that the section was switched before the port was touched.
class FakePort final : public MachinePortLink {
public:
    // The value used when a machine has no KeepAlive key: 1 keeps the port open, and a USB adapter
    // gets 0.
    int keepAliveDefaultValue() override { return usb ? 0 : 1; }
    // Appends the section name, so a tool tip shows which machine was current when it was made.
    QString makeSettings() override { return QStringLiteral("9600,E,7,2 ") + programState().machineSection; }
    void openPortSilent() override { calls << "open " + programState().machineSection; }
    void closeComPort() override { calls << "close " + programState().machineSection; }
    bool usb = false;
    QStringList calls;
};

// Builds a full window with its machine commands. The settings dialog gets empty PropertiesLinks,
// so a test may open and cancel it but has no port behind it.
class MainWindowTest : public ::testing::Test {
protected:
    // The settings file comes first, as in the running program, so that the window reads this
    // test's values. The port is set before any machine is chosen, since a choice opens or closes
    // it.
    void SetUp() override {
        programState().settingsFile = TheIni();
        window = std::make_unique<frmTerminal>();
        services.emplace(window.get());
        window->setMachinePort(&port);
        machineCommands.emplace(*window, PropertiesLinks{});
    }
    void TearDown() override { services.reset(); }

    // 64 machines "Machine<n>" with the given aliases first and the given item data (default shown).
    void machines(const QStringList& aliases, const QList<int>& hidden = {}) {
        QVector<QPair<QString, int>> list;
        for (int n = 1; n <= 64; ++n) {
            const QString alias = n <= aliases.size() ? aliases[n - 1] : QStringLiteral("Machine%1").arg(n);
            list.append({alias, hidden.contains(n) ? 0 : -1});
        }
        // The visible list is derived from the full one, so this order is fixed. No machine is
        // selected yet; a test that needs one sets the index itself.
        setMachineList(window->controls(), list);
        seedVisibleCNC(window->controls());
    }

    QAction* item(const char* name) { return window->controls().menuItems.value(QString::fromLatin1(name)); }
    // Gives the commands an empty handler. Without one a command stays disabled whatever the menu
    // and button switches say, and a test of those switches would show nothing.
    void wire(const QStringList& names) {
        for (const QString& name : names)
            window->wireCommand(name, [] {});
    }

    // First member, so it outlives the window and the services that may still use its files.
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    FakePort port;
    std::unique_ptr<frmTerminal> window;
    std::optional<TerminalMachineCommands> machineCommands;
    std::optional<test::TerminalServices> services;
};

// The menus from left to right. One test compares this list with the menu bar, so its order
// counts.
const QStringList topMenus = {"mnuFileHeader",    "mnuEditheader",  "mnuWizard",   "mnuSendHeader", "mnuReceiveHeader",
                              "mnuAnalyzeHeader", "mnuToolsheader", "mnuSettings", "mnuAboutHeader"};

} // namespace

// Finds the controls by object name, with the index in brackets as part of the name. The double
// "&" in "Print In B&&W" is how Qt writes a visible one.
TEST_F(MainWindowTest, ControlInventoryHasItsNamesAndCaptions) {
    struct Case {
        const char* name;
        const char* text;
    };
    const Case buttons[] = {
        {"btnToolBar(0)", "Send"},       {"btnToolBar(1)", "Window"},       {"btnToolBar(2)", "Receive"},
        {"btnToolBar(3)", "Select CNC"}, {"btnToolBar(4)", "CNC Settings"}, {"btnToolBar(5)", "Open Debug"},
        {"btnToolBar(6)", "Quit"},       {"btnToolBar2(0)", "New"},         {"btnToolBar2(5)", "Print In B&&W"},
        {"btnToolBar2(6)", "Quit"},
    };
    for (const Case& c : buttons) {
        auto* b = window->findChild<QToolButton*>(c.name);
        ASSERT_NE(b, nullptr) << c.name;
        EXPECT_EQ(b->text(), QString::fromLatin1(c.text)) << c.name;
    }
    const Case labels[] = {{"LEDBreakout(0)", "CLOSED"},
                           {"LEDBreakout(1)", "CTS"},
                           {"LEDBreakout(7)", "PAR"},
                           {"lblToolsRunning", " Working..."},
                           {"lblXMODEM(0)", "Transfer Status :"},
                           {"lblXMODEM(8)", "Bytes Received :"},
                           {"lblXmodemSendMSG(3)", "00:00:00:00"}};
    for (const Case& c : labels) {
        auto* l = window->findChild<QLabel*>(c.name);
        ASSERT_NE(l, nullptr) << c.name;
        EXPECT_EQ(l->text(), QString::fromLatin1(c.text)) << c.name;
    }
    // Looked up as QObject, so that the check holds for entries that are not widgets as well.
    for (const char* name : {"ssSpacerTop",
                             "picMenuBar",
                             "SSTab2",
                             "SSTab1",
                             "txtTerm(0)",
                             "txtSendWindow",
                             "textboxTerm",
                             "cmdFlow(0)",
                             "cmdFlow(2)",
                             "picStatus",
                             "lblStat(0)",
                             "lblStat(1)",
                             "cmbCNCVisible",
                             "xPercent",
                             "picture1",
                             "Command1",
                             "picXmodemSendContainer",
                             "picXmodemSend",
                             "cmdXModemSendCancel",
                             "picXmodemReceiveContainer",
                             "cmdXModemReceiveCancel",
                             "picIntellisense",
                             "lstIntellisense",
                             "frmHiddenControls",
                             "cmbCNC",
                             "timReceiveFile",
                             "Timer1",
                             "timXModem1",
                             "timXModem2"})
        EXPECT_NE(window->findChild<QObject*>(name), nullptr) << name;

    // The window must be shown first: a child of an unshown window is never visible, and the
    // checks below would pass without proving anything.
    window->show();
    // Hidden until their owners show them.
    for (const char* name : {"txtSendWindow", "textboxTerm", "cmdFlow(1)", "xPercent", "picXmodemSendContainer",
                             "picXmodemReceiveContainer", "picIntellisense", "frmHiddenControls", "lblStat(1)"})
        EXPECT_FALSE(window->findChild<QWidget*>(name)->isVisible()) << name;
    // The opposite case, a lamp that does show, so that the loop above cannot pass merely because
    // nothing is visible.
    EXPECT_TRUE(window->findChild<QWidget*>("LEDBreakout(3)")->isVisible());
}

// Covers the order of the menu bar, a selection of captions and shortcuts, and the full content of
// two menus.
TEST_F(MainWindowTest, MenuBarHasEveryMenuInOrder) {
    QStringList bar;
    for (QAction* a : window->menuBar()->actions())
        bar << a->objectName();
    EXPECT_EQ(bar, topMenus);

    struct Case {
        const char* name;
        const char* caption;
        const char* key;
    };
    const Case items[] = {
        {"mnuNew", "&Create A New File", "Ctrl+N"},
        {"mnuOpen", "&Open File", "F9"},
        {"mnuRecentFile(1)", "(Empty)", ""}, // a list with no file yet shows no placeholder name
        {"mnuRecentSentFile(1)", "(Empty)", ""},
        {"mnuRecentReceiveFile(1)", "(Empty)", ""},
        {"mnuPrint(0)", "&Print In B&&W", "Ctrl+P"},
        {"mnuQuitProgram", "Quit Program", "F8"},
        {"mnuFind(1)", "&Replace", "Ctrl+H"},
        {"mnuWizard", "DNC Wi&zard", ""},
        {"mnuSendWindow2", "Send From Editor Window &Insertion Point", "Ctrl+F3"},
        {"mnuBinaryChunk(8)", "In 8192 Byte Chunks", ""},
        {"mnuFTPSub(0)", "Window", "Shift+F2"},
        {"mnuSwapCNC1", "&Change To A Different CNC", "F5"},
        {"mnuFTPReceive", "Receive Using FTP", "Shift+F4"},
        {"mnuDebug(4)", "Debug All Characters", ""},
        {"mnuDatabse", "Database", "Shift+F12"},
        {"mnuChangePassword", "Change Password", ""},
        {"mnuAboutHeader", "&Help", ""},
    };
    for (const Case& c : items) {
        QAction* a = item(c.name);
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_EQ(a->text(), QString::fromLatin1(c.caption)) << c.name;
        // Compared as key sequences and not as text; an empty string stands for an item without a
        // shortcut.
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(c.key))) << c.name;
    }

    // The Debug Window menu in its order, separators included where they stand.
    QStringList debugItems;
    for (QAction* a : window->findChild<QMenu*>("mnuAnalyzeHeader")->actions())
        debugItems << a->objectName();
    EXPECT_EQ(debugItems, (QStringList{"mnuOpenDebug", "mnuLoopBack", "mnuClearTerminal", "mnuDebug(0)", "mnuDebug(1)",
                                       "mnuDebug(2)", "mnuDebug(3)", "mnuDebug(4)"}));
    QStringList settingsItems;
    // Separators get a trailing "-", so that a named separator turning into an ordinary item, or
    // the reverse, is noticed.
    for (QAction* a : window->findChild<QMenu*>("mnuSettings")->actions())
        settingsItems << a->objectName() + (a->isSeparator() ? "-" : "");
    EXPECT_EQ(settingsItems, (QStringList{"mnuSystemSettings", "mnuLanguage", "mnuSep984-", "mnuSysInfo", "mnuSepAPss-",
                                          "mnuChangePassword"}));
    // With no recent files the first item stays as a disabled "(Empty)" line and the other places
    // are hidden.
    EXPECT_FALSE(item("mnuRecentFile(2)")->isVisible());
    EXPECT_FALSE(item("mnuRecentFile(1)")->isEnabled());
    EXPECT_FALSE(item("mnuRecentlyOpenHeader")->isVisible());
}

// A command is enabled once something handles it. Change CNC and its toolbar button have a handler
// from the fixture's machine commands; Open and Send have none until they are wired below.
TEST_F(MainWindowTest, CommandsNotBuiltYetAreDisabledAndStayDisabled) {
    EXPECT_FALSE(item("mnuOpen")->isEnabled());
    EXPECT_FALSE(window->controls().btnToolBar.value(0)->isEnabled());
    EXPECT_TRUE(item("mnuSwapCNC1")->isEnabled());
    EXPECT_TRUE(window->controls().btnToolBar.value(3)->isEnabled());
    // The arguments run in opposite directions: disableMenus(false) and disableDuringSeq(false)
    // release a lock, while resetMainButtons(true) turns the buttons on. All three would enable a
    // wired command, and none may enable this one.
    window->disableMenus(false);
    window->resetMainButtons(true);
    window->disableDuringSeq(false);
    EXPECT_FALSE(item("mnuOpen")->isEnabled());
    // Once its owner wires it, the switches drive it.
    window->wireCommand("mnuOpen", [] {});
    window->wireCommand("btnToolBar(0)", [] {});
    // Turns off the header too. Releasing the lock brings Open back, because it now has a handler.
    window->disableMenus(true);
    EXPECT_FALSE(item("mnuFileHeader")->isEnabled());
    window->disableMenus(false);
    EXPECT_TRUE(item("mnuOpen")->isEnabled());
    window->resetMainButtons(false);
    EXPECT_FALSE(window->controls().btnToolBar.value(0)->isEnabled());
    window->resetMainButtons(true);
    EXPECT_TRUE(window->controls().btnToolBar.value(0)->isEnabled());
}

// Recomputes the place of each region from the window's size at three sizes, so a changed margin
// must be changed here too.
TEST_F(MainWindowTest, ResizingPlacesEveryRegion) {
    window->show();
    for (QSize size : {QSize(1200, 700), QSize(900, 500), QSize(1800, 1000)}) {
        window->resize(size);
        QApplication::processEvents();
        // placeOf() reports in layout units, 15 to the pixel. A client area 1200 pixels wide is
        // 18000 units, which leaves the tab area 18000 - 1450 - 300 = 16250 units.
        const int innerW = window->controls().client->width() * 15;
        const int innerH = window->controls().client->height() * 15;
        const layout::Rect content = window->placeOf(window->controls().SSTab1);
        EXPECT_EQ(content, (layout::Rect{1450 + 210, 100 + 70, innerW - 1450 - 300, innerH - 375 - 100 - 170}));
        // The editor fills the tab area but for 300 units at the bottom, and the terminal box
        // shares its exact place.
        const layout::Rect editor = window->placeOf(window->controls().txtTerm.value(0)->widget());
        EXPECT_EQ(editor, (layout::Rect{content.left, content.top, content.width, content.height - 300}));
        EXPECT_EQ(window->placeOf(window->findChild<QWidget*>("textboxTerm")), editor);
        const layout::Rect tab2 = window->placeOf(window->controls().SSTab2);
        EXPECT_EQ(tab2.top, content.top);
        EXPECT_EQ(tab2.height, content.height);
        const layout::Rect status = window->placeOf(window->findChild<QWidget*>("picStatus"));
        EXPECT_EQ(status.top + status.height, innerH);
        EXPECT_EQ(status.width, innerW);
        // The progress panel and the flow buttons are placed by the outer frame and not by the
        // client area, so these two values include the window's borders and title.
        const int outerW = window->frameGeometry().width() * 15;
        const int outerH = window->frameGeometry().height() * 15;
        EXPECT_EQ(window->placeOf(window->controls().xPercent),
                  (layout::Rect{(outerW - 4110) / 2, (outerH - 1395) / 2, 4110, 1395}));
        const layout::Rect flow0 = window->placeOf(window->findChild<QWidget*>("cmdFlow(0)"));
        const layout::Rect flow2 = window->placeOf(window->findChild<QWidget*>("cmdFlow(2)"));
        // Leaves three steps of 1080 units plus 200 at the right edge; button 2 then stands two
        // steps to the right of button 0.
        EXPECT_EQ(flow0.left, outerW - 3 * 1080 - 200);
        EXPECT_EQ(flow2.left, flow0.left + 2 * 1080);
        EXPECT_EQ(flow0.top, outerH - 1400);
    }
}

// At 60 pixels the height is at most 900 units. The margins take 375 + 100 + 170 = 645, and the
// 255 left are fewer than the 300 kept free below the editor, so no valid place exists for it.
TEST_F(MainWindowTest, WindowSmallerThanItsMarginsKeepsTheRegionsThatDoNotFit) {
    window->show();
    window->resize(1000, 600);
    QApplication::processEvents();
    const layout::Rect before = window->placeOf(window->controls().SSTab1);
    window->resize(120, 60);
    QApplication::processEvents();
    // No room for the editors: they stay where they were; the status strip still follows the bottom.
    EXPECT_EQ(window->placeOf(window->controls().SSTab1), before);
    const layout::Rect status = window->placeOf(window->findChild<QWidget*>("picStatus"));
    EXPECT_EQ(status.top + status.height, window->controls().client->height() * 15);
}

// Tries both sides of the limit: up to 640 pixels the buttons are 1330 by 850 units, above it 1450
// by 900. The font is set before the windows are built, since larger captions would make the
// buttons grow beyond these sizes.
TEST_F(MainWindowTest, ToolbarButtonsFollowTheScreenWidth) {
    // At a small font every caption fits the design sizes, which are then exactly what the screen gives.
    const QFont desktop = QApplication::font();
    QFont small = desktop;
    small.setPointSize(6);
    QApplication::setFont(small);
    for (int screen : {640, 641}) {
        frmTerminal w;
        w.setScreenWidthSource([screen] { return screen; });
        // The width source must be in place first, because this call reads it to choose the sizes.
        w.setIconLocation();
        const int width = screen <= 640 ? 1330 : 1450;
        const int height = screen <= 640 ? 850 : 900;
        for (int i = 0; i < 7; ++i) {
            // Each button starts its own height plus 10 below the previous one. On the wider
            // screen the last stands at 45 + 6 * 910 = 5505 units, on the narrow one at 45 + 6 *
            // 860 = 5205.
            EXPECT_EQ(w.placeOf(w.controls().btnToolBar.value(i)),
                      (layout::Rect{45, 45 + i * (height + 10), width, height}));
            EXPECT_EQ(w.placeOf(w.controls().btnToolBar2.value(i)).top, 45 + i * (height + 10));
        }
        EXPECT_EQ(w.placeOf(w.findChild<QWidget*>("picMenuBar")).width, width + 200);
        // On the narrow screen the seventh button is left out. isHidden() is asked because the
        // window is not shown, and isVisible() would be false in either case.
        EXPECT_EQ(!w.controls().btnToolBar.value(6)->isHidden(), screen > 640);
        EXPECT_EQ(!w.controls().btnToolBar2.value(6)->isHidden(), screen > 640);
    }
    // The font belongs to the whole application, so leaving it small would change the tests that
    // follow.
    QApplication::setFont(desktop);
}

// Runs the same checks for each font size of the helper, with a window built anew each time so
// that its sizes come from that font.
TEST_F(MainWindowTest, NoToolbarCaptionOrLampTextIsCutAtDesktopFontSizes) {
    test::atDesktopFontSizes([&](int) {
        frmTerminal w;
        w.setScreenWidthSource([] { return 1024; });
        w.setIconLocation();
        // A widget smaller than its size hint elides or clips what it shows.
        for (int i = 0; i < 7; ++i)
            for (QToolButton* button : {w.controls().btnToolBar.value(i), w.controls().btnToolBar2.value(i)}) {
                EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
                EXPECT_GE(button->height(), button->sizeHint().height()) << button->text().toStdString();
            }
        const QWidget* strip = w.findChild<QWidget*>("picStatus");
        for (int i = 0; i < 8; ++i) {
            const QLabel* lamp = w.controls().lamps->lamp(i);
            EXPECT_GE(lamp->width(), lamp->sizeHint().width()) << lamp->text().toStdString();
            EXPECT_GE(lamp->height(), lamp->sizeHint().height()) << lamp->text().toStdString();
            // Lamps that grow with the font could run into each other, so each must begin to the
            // right of the one before it.
            if (i > 0) {
                EXPECT_GT(lamp->x(), w.controls().lamps->lamp(i - 1)->geometry().right()) << lamp->text().toStdString();
            }
        }
        EXPECT_LE(w.controls().lamps->geometry().bottom(), strip->height());

        // The longest progress text of a send shows whole. A longer text ends in "..." in its place and reads
        // whole in the tool tip: the status line, the machine list and the lamps never move.
        test::TerminalServices terminalServices(&w);
        QLabel* status = w.findChild<QLabel*>("lblStat(0)");
        // Taken before any text is set; every later text is compared with these places, so a drift
        // would show even if it built up gradually.
        const QRect places[] = {status->geometry(), w.controls().cmbCNCVisible->geometry(),
                                w.controls().lamps->geometry()};
        EXPECT_GT(places[1].x(), places[0].right());
        EXPECT_GT(places[2].x(), places[1].right());
        EXPECT_GE(w.placeOf(status).width, 3060);
        for (const char* text : {"Sending File 100% [Esc=Cancel]", "Ready",
                                 "Comm Logging To /home/operator/.local/share/lumvo/CommTrace.txt"}) {
            w.statusbar(QString::fromLatin1(text));
            // The status text is kept whole even when the label shows a shortened one, so code
            // that reads it back gets what was written.
            EXPECT_EQ(w.statusText().trimmed(), text);
            EXPECT_EQ(status->toolTip(), text);
            EXPECT_EQ(status->geometry(), places[0]) << text;
            EXPECT_EQ(w.controls().cmbCNCVisible->geometry(), places[1]) << text;
            EXPECT_EQ(w.controls().lamps->geometry(), places[2]) << text;
            // Only the progress text is held to fitting in full. The log path is meant to be too
            // long.
            if (QByteArray(text).startsWith("Sending")) {
                EXPECT_GE(status->width(), status->sizeHint().width()) << text;
            }
        }
        // After the loop the label still stands on the last text, the long one. This proves that
        // the shortened case really occurred at this font size.
        EXPECT_LT(status->width(), status->sizeHint().width()) << "the long text needs more room than it has";
    });
}

TEST_F(MainWindowTest, EveryToolbarCommandHasItsOwnThemeIconThatGrowsWithTheFont) {
    // Both Quit buttons are one command; every other button of either page looks different.
    QList<QImage> icons;
    for (int page = 0; page < 2; ++page)
        for (int i = 0; i < (page == 0 ? 7 : 6); ++i) {
            // The second page is followed up to its sixth button. The seventh is Quit again, whose
            // icon is meant to equal the first page's and is compared after the loop.
            QToolButton* button =
                page == 0 ? window->controls().btnToolBar.value(i) : window->controls().btnToolBar2.value(i);
            // The icons are drawn and compared as pictures, because two different names could
            // still give the same image.
            const QImage icon = button->icon().pixmap(32, 32).toImage();
            EXPECT_FALSE(button->icon().name().isEmpty()) << button->objectName().toStdString() << " not themed";
            EXPECT_FALSE(icon.isNull()) << button->objectName().toStdString();
            EXPECT_FALSE(icons.contains(icon)) << button->objectName().toStdString();
            icons << icon;
        }
    EXPECT_EQ(window->controls().btnToolBar2.value(6)->icon().name(),
              window->controls().btnToolBar.value(6)->icon().name());

    const QFont desktop = QApplication::font();
    QList<int> edges;
    // Two font sizes, a fresh window for each: the icon must be at least 24 pixels high at both
    // and larger at 13 points than at 9.
    for (const int points : {9, 13}) {
        QFont font = desktop;
        font.setPointSize(points);
        QApplication::setFont(font);
        frmTerminal w;
        w.setScreenWidthSource([] { return 1366; });
        w.setIconLocation();
        QToolButton* send = w.controls().btnToolBar.value(0);
        edges << send->iconSize().height();
        EXPECT_GE(send->iconSize().height(), 24) << points;
        EXPECT_GE(send->height(), send->sizeHint().height()) << points;
    }
    QApplication::setFont(desktop);
    EXPECT_GT(edges[1], edges[0]);
}

// A panel's own colours can reach the buttons in it. If the disabled text had the same colour as
// the active one, a button that does not respond would look usable.
TEST_F(MainWindowTest, DisabledButtonsInColouredPanelsLookDisabled) {
    for (const char* name : {"cmdXModemSendCancel", "cmdXModemReceiveCancel", "Command1"}) {
        auto* button = window->findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        const QPalette& p = button->palette();
        EXPECT_NE(p.color(QPalette::Disabled, QPalette::ButtonText), p.color(QPalette::Active, QPalette::ButtonText))
            << name;
    }
}

// The status line puts two blanks before the text, even before an empty one. A bar given 100 stops
// at "99%" until the last argument is true, so a transfer does not look finished too early.
TEST_F(MainWindowTest, StatusLineAndBars) {
    window->statusbar("");
    EXPECT_EQ(window->controls().lblStat.value(0)->text(), "  ");
    window->statusbar("Ready");
    EXPECT_EQ(window->controls().lblStat.value(0)->text(), "  Ready");
    mainWindowLink()->UpdateStatus(*window->controls().picture1, 100, false);
    EXPECT_EQ(window->controls().picture1->text(), "99%");
    mainWindowLink()->UpdateStatus(*window->controls().picture1, 100, true);
    EXPECT_EQ(window->controls().picture1->text(), "100%");
}

// Runs on real time, since the text is replaced by a timer. The loops keep processing events,
// without which that timer could not fire.
TEST_F(MainWindowTest, HowATransferEndedStaysInTheStatusLineForAWhile) {
    // Shown for its seconds, then "Ready"; a text written meanwhile is left alone.
    const auto start = std::chrono::steady_clock::now();
    mainWindowLink()->statusbarFor("Transfer Cancelled At 31 %", 1);
    EXPECT_EQ(window->controls().lblStat.value(0)->text(), "  Transfer Cancelled At 31 %");
    // An upper limit of 30 seconds, so that a text which is never replaced fails the check below
    // instead of hanging the run.
    QDeadlineTimer limit(30000);
    while (window->controls().lblStat.value(0)->text() != "  Ready" && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(window->controls().lblStat.value(0)->text(), "  Ready");
    // The text must also not vanish early: one second was asked for.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

    mainWindowLink()->statusbarFor("Transfer Completed", 1);
    window->statusbar("Sending File 5% [Esc=Cancel]");
    // A timer of the same length started after it runs after it.
    bool due = false;
    // Fires 100 ms after the one-second text would have expired, so by then a wrong "Ready" would
    // have overwritten the progress text.
    QTimer::singleShot(std::chrono::milliseconds(1100), [&due] { due = true; });
    QDeadlineTimer past(30000);
    while (!due && !past.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(due);
    EXPECT_EQ(window->controls().lblStat.value(0)->text(), "  Sending File 5% [Esc=Cancel]");
}

// On an idle window the status line is a way to the machine dialogs; here the buttons are off as
// in a transfer, and the double-click must find that way closed.
TEST_F(MainWindowTest, DoubleClickOnStatusLineDuringTransferDoesNothing) {
    machines({});
    // A transfer runs: CNC Settings is disabled, and the double-click opens nothing.
    window->resetMainButtons(false);
    // The precondition of the test: with the button still enabled, the checks below would say
    // nothing about a transfer.
    ASSERT_FALSE(window->controls().btnToolBar.value(4)->isEnabled());
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(window->controls().lblStat.value(0), &dbl);
    // Neither a message nor a chooser: the double-click is ignored silently.
    EXPECT_TRUE(prompts.seen().empty());
    EXPECT_EQ(window->findChild<frmSelectCNC*>(), nullptr);
}

// Follows the menus through a send, the debug terminal and a reception, and checks after each that
// the idle state comes back.
TEST_F(MainWindowTest, MenuStatesAroundTransfers) {
    // The commands that have no handler in this fixture. They could not become enabled otherwise,
    // and the lists below would be short of them.
    wire({"mnuClearTerminal", "mnuDebug(0)", "mnuDebug(1)", "mnuDebug(2)", "mnuDebug(3)", "mnuDebug(4)", "mnuWizard",
          "mnuAboutHeader", "btnToolBar(0)", "btnToolBar(1)", "btnToolBar(2)", "btnToolBar(4)", "btnToolBar(5)"});
    // Returns the enabled ones among the names in the order given, so that a failure lists which
    // items are wrong.
    auto enabled = [this](const QStringList& names) {
        QStringList on;
        for (const QString& n : names)
            if (window->controls().menuItems.value(n)->isEnabled())
                on << n;
        return on;
    };
    const QStringList debugItems = {"mnuClearTerminal", "mnuDebug(0)", "mnuDebug(1)",
                                    "mnuDebug(2)",      "mnuDebug(3)", "mnuDebug(4)"};
    // Although wired, the debug items stay off until the debug terminal is open.
    EXPECT_TRUE(enabled(debugItems).isEmpty());

    // A send: everything but Help off.
    programState().transferMode = 0;
    window->disableMenus(true);
    EXPECT_EQ(enabled(topMenus), QStringList{"mnuAboutHeader"});
    window->disableMenus(false);
    EXPECT_EQ(enabled(topMenus), topMenus);
    EXPECT_TRUE(enabled(debugItems).isEmpty());

    // The debug terminal: its own menu and its items stay on, and so does Open Debug.
    programState().transferMode = 1;
    window->resetMainButtons(false);
    window->disableMenus(true);
    EXPECT_EQ(enabled(topMenus), (QStringList{"mnuAnalyzeHeader", "mnuAboutHeader"}));
    EXPECT_EQ(enabled(debugItems), debugItems);
    // Button 5 is Open Debug, the one left on in this mode.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(window->controls().btnToolBar.value(i)->isEnabled(), i == 5) << i;
    programState().transferMode = -1;
    window->resetMainButtons(true);
    window->disableMenus(false);
    EXPECT_EQ(enabled(topMenus), topMenus);
    EXPECT_TRUE(enabled(debugItems).isEmpty());
    for (int i : {0, 1, 2, 3, 4, 5, 6})
        EXPECT_TRUE(window->controls().btnToolBar.value(i)->isEnabled()) << i;

    // A reception: Help goes off too, and comes back at its end.
    window->receivingMenuStatus(false);
    EXPECT_TRUE(enabled(topMenus).isEmpty());
    window->receivingMenuStatus(true);
    EXPECT_EQ(enabled(topMenus), topMenus);
}

// The item copies the state of the toolbar's Window button at the moment its menu opens. The
// signal is emitted by hand, which is what opening the menu does, without showing a popup.
TEST_F(MainWindowTest, FtpWindowItemFollowsWindowButtonWhenItsMenuOpens) {
    wire({"mnuFTPSub(0)", "btnToolBar(1)"});
    QMenu* ftp = window->findChild<QMenu*>("mnuFTP");
    window->controls().btnToolBar.value(1)->setEnabled(false);
    emit ftp->aboutToShow();
    EXPECT_FALSE(item("mnuFTPSub(0)")->isEnabled());
    window->controls().btnToolBar.value(1)->setEnabled(true);
    EXPECT_FALSE(item("mnuFTPSub(0)")->isEnabled()); // only refreshed when the menu opens
    emit ftp->aboutToShow();
    EXPECT_TRUE(item("mnuFTPSub(0)")->isEnabled());
}

// The stored number is the index of the checked item: "3" checks item 3, and a missing key counts
// as 0. A value outside 0 to 8, or no number at all, leaves every item unchecked instead of
// falling back to 0.
TEST_F(MainWindowTest, BinaryChunkCheckMarkFollowsTheMachine) {
    struct Case {
        const char* stored; // nullptr: no key
        int checked;        // -1: none
    };
    const Case cases[] = {{"3", 3}, {nullptr, 0}, {"8", 8}, {"9", -1}, {"x", -1}, {"-1", -1}};
    programState().machineSection = "Machine2";
    for (const Case& c : cases) {
        // Overwrites what the previous row stored, so that its value cannot carry over.
        writeIniFileValue("Machine2", QStringLiteral("BinaryChunk"), QString(), TheIni());
        if (c.stored)
            SaveSettingX("Machine2", "BinaryChunk", QString::fromLatin1(c.stored));
        else
            writeIniFileValue("Machine2", std::nullopt, QString(), TheIni());
        // The mark is refreshed when the Send menu is about to open. All nine items are then
        // checked, so a mark left over on another item fails as well.
        emit window->findChild<QMenu*>("mnuSendHeader")->aboutToShow();
        for (int i = 0; i <= 8; ++i)
            EXPECT_EQ(window->controls().menuItems.value(QStringLiteral("mnuBinaryChunk(%1)").arg(i))->isChecked(),
                      i == c.checked)
                << (c.stored ? c.stored : "missing") << " item " << i;
    }
}

// Indexes start at 0 and section numbers at 1, so index 11 is Machine12. KeepAlive decides what
// happens to the port: 0 closes it and 1 opens it.
TEST_F(MainWindowTest, MachineChangeSetsSectionTooltipAndPort) {
    machines({});
    SaveSettingX("Machine12", "KeepAlive", "0");
    SaveSettingX("Machine5", "KeepAlive", "1");
    SaveSettingX("Machine5", "BinaryChunk", "2");

    window->controls().cmbCNC->setCurrentIndex(11);
    EXPECT_EQ(programState().machineSection, "Machine12");
    EXPECT_EQ(programState().keepAlive, 0);
    // The tool tip is made after the section is switched, or it would still name the previous
    // machine.
    EXPECT_EQ(window->controls().cmbCNCVisible->toolTip(), "9600,E,7,2 Machine12");
    EXPECT_EQ(port.calls, QStringList{"close Machine12"});

    port.calls.clear();
    // All machines are shown here, so index 4 of the visible list is also the fifth machine. The
    // choice has the same effects as one in the full list.
    window->controls().cmbCNCVisible->setCurrentIndex(4); // the operator's choice in the status strip
    EXPECT_EQ(programState().machineSection, "Machine5");
    EXPECT_EQ(programState().keepAlive, 1);
    EXPECT_EQ(port.calls, QStringList{"open Machine5"});
    // The check mark follows the machine at once, without the menu having been opened.
    EXPECT_TRUE(item("mnuBinaryChunk(2)")->isChecked());

    // Without a KeepAlive key the port stays open, unless the port is a USB adapter.
    port.calls.clear();
    // Machine21 has no key and gets the port's default of 1, so it opens. The next choice asks a
    // USB adapter, whose default is 0, and closes.
    window->controls().cmbCNC->setCurrentIndex(20);
    EXPECT_EQ(port.calls, QStringList{"open Machine21"});
    port.usb = true;
    port.calls.clear();
    window->controls().cmbCNC->setCurrentIndex(21);
    EXPECT_EQ(port.calls, QStringList{"close Machine22"});
}

// Each visible entry carries its row in the full list as item data. With machines 1 and 10 hidden,
// rows 0 to 7 are machines 2 to 9, and row 8 carries 10, which is machine 11.
TEST_F(MainWindowTest, VisibleListHoldsShownMachinesWithTheirPlace) {
    machines({"Lathe", "Mill", "Mill"}, {1, 10});
    QComboBox* visible = window->controls().cmbCNCVisible;
    EXPECT_EQ(visible->count(), 62);
    EXPECT_EQ(visible->currentIndex(), -1); // the caller selects
    EXPECT_EQ(visible->itemText(0), "Mill");
    EXPECT_EQ(visible->itemData(0).toInt(), 1);
    EXPECT_EQ(visible->itemData(1).toInt(), 2);
    EXPECT_EQ(visible->itemData(8).toInt(), 10); // machine 10 is hidden, machine 11 follows
    // Two machines are named "Mill". Row 1 carries place 2 and so selects Machine3, where a search
    // by name would have stopped at Machine2.
    visible->setCurrentIndex(1);
    EXPECT_EQ(programState().machineSection, "Machine3");
}

// Both the preselection and the choice go by position, which keeps the two machines of the same
// name apart.
TEST_F(MainWindowTest, ChooserPreselectsTheCurrentMachineByPlaceNotName) {
    machines({"Lathe", "Mill", "Mill"});
    window->controls().cmbCNC->setCurrentIndex(2); // the second "Mill"
    frmSelectCNC chooser(window.get());
    ASSERT_EQ(chooser.List1()->currentRow(), 2);
    // OK on an unchanged selection still confirms the current machine and reports "True" as the
    // dialog's result.
    chooser.clickOk();
    EXPECT_EQ(programState().machineSection, "Machine3");
    EXPECT_EQ(programState().dialogResult, "True");

    frmSelectCNC again(window.get());
    again.List1()->setCurrentRow(1);
    again.clickOk();
    EXPECT_EQ(programState().machineSection, "Machine2");

    // The row is moved before Cancel, to show that moving it alone does not switch the machine.
    frmSelectCNC cancelled(window.get());
    cancelled.List1()->setCurrentRow(0);
    cancelled.clickCancel();
    EXPECT_EQ(programState().machineSection, "Machine2");
    EXPECT_EQ(programState().dialogResult, "False");
}

// With all 64 machines hidden there is nothing to list. The current machine stays Machine7, index
// 6 of the full list, even after OK.
TEST_F(MainWindowTest, ChooserWithNoShownMachineWarnsAndChangesNothing) {
    QList<int> all;
    for (int n = 1; n <= 64; ++n)
        all << n;
    machines({}, all);
    window->controls().cmbCNC->setCurrentIndex(6);
    // Queued before the dialog is built, because the warning already comes from its constructor.
    prompts.answer(Answer::Ok);
    frmSelectCNC chooser(window.get());
    EXPECT_EQ(prompts.lastText(), "You Dont Have Any CNC Machines Visible!!!");
    EXPECT_EQ(prompts.seen().back().icon, platform::Icon::Exclamation);
    chooser.clickOk();
    EXPECT_EQ(programState().machineSection, "Machine7");
}

// At least one machine must stay shown. The dialog refuses the choice, checks the first row again
// and rejects, without having touched the list or the settings.
TEST_F(MainWindowTest, HidingEveryMachineIsRefused) {
    machines({});
    window->controls().cmbCNC->setCurrentIndex(0);
    frmVisibleCNC dialog(window.get(), nullptr);
    for (int row = 0; row < 64; ++row)
        dialog.List1()->item(row)->setCheckState(Qt::Unchecked);
    prompts.answer(Answer::Ok);
    dialog.clickOk();
    EXPECT_EQ(prompts.lastText(), "You Have To Have At Least 1 CNC Setting!");
    EXPECT_EQ(dialog.List1()->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Nothing changed: no item data, no key.
    EXPECT_EQ(window->controls().cmbCNC->itemData(5).toInt(), -1);
    // The default comes back, so the key was never written.
    EXPECT_EQ(GetSettingX("Machine1", "Visible", "missing"), "missing");
}

// Unchecking rows 0 to 3 hides machines 1 to 4 and leaves 60. The first one shown is then row 4,
// Machine5, which becomes current and has its port opened; the old current machine is among the
// hidden ones.
TEST_F(MainWindowTest, VisibilityOkStoresEveryMachineAndMakesTheFirstShownCurrent) {
    machines({"Lathe", "Mill"});
    window->controls().cmbCNC->setCurrentIndex(0);
    frmSelectCNC chooser(window.get());
    frmVisibleCNC dialog(window.get(), &chooser);
    for (int row : {0, 1, 2, 3})
        dialog.List1()->item(row)->setCheckState(Qt::Unchecked);
    port.calls.clear();
    // The counter is shared by the whole process, so the value before the click is subtracted.
    const quint64 replaces = platform::IniFile::fileReplaces();
    dialog.Command1()->click();
    EXPECT_EQ(platform::IniFile::fileReplaces() - replaces, 1u); // the 64 choices in one write

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(GetSettingX("Machine1", "Visible", "x"), "0");
    EXPECT_EQ(GetSettingX("Machine4", "Visible", "x"), "0");
    EXPECT_EQ(GetSettingX("Machine5", "Visible", "x"), "-1");
    EXPECT_EQ(GetSettingX("Machine64", "Visible", "x"), "-1");
    EXPECT_EQ(window->controls().cmbCNC->itemData(1).toInt(), 0);
    EXPECT_EQ(window->controls().cmbCNCVisible->count(), 60);
    EXPECT_EQ(window->controls().cmbCNCVisible->currentIndex(), 0);
    EXPECT_EQ(programState().machineSection, "Machine5");
    EXPECT_FALSE(port.calls.isEmpty());
    // Only the last call counts: rebuilding the lists may move the selection more than once on the
    // way to Machine5.
    EXPECT_EQ(port.calls.last(), "open Machine5");
    // The open chooser was rebuilt and stands on its first entry.
    EXPECT_EQ(chooser.List1()->count(), 60);
    // The chooser's entries carry the row in the full list as well: row 4 is Machine5.
    EXPECT_EQ(chooser.List1()->item(0)->data(Qt::UserRole).toInt(), 4);
    EXPECT_EQ(chooser.List1()->currentRow(), 0);

    // The same choices once more change nothing and write nothing.
    frmVisibleCNC again(window.get(), nullptr);
    const quint64 unchanged = platform::IniFile::fileReplaces();
    again.Command1()->click();
    EXPECT_EQ(platform::IniFile::fileReplaces(), unchanged);
    EXPECT_EQ(GetSettingX("Machine1", "Visible", "x"), "0");
}

// The settings file is made read-only. The operator is warned once, the choice still holds for the
// running program, and the file keeps its old content byte for byte.
TEST_F(MainWindowTest, VisibilityChoicesThatCannotBeStoredBringTheSettingsWarningAndStillApply) {
    machines({"Lathe", "Mill"});
    window->controls().cmbCNC->setCurrentIndex(0);
    frmVisibleCNC dialog(window.get(), nullptr);
    dialog.List1()->item(0)->setCheckState(Qt::Unchecked);
    // Makes sure that a settings file exists to be protected and compared.
    SaveSettingX("Settings", "Other", "1");
    const QString settings = currentSettingsFile();
    const QByteArray before = [&] {
        QFile file(settings);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_TRUE(QFile::setPermissions(settings, QFile::ReadOwner | QFile::ReadUser));
    test::ModalDriver driver;
    QString warning;
    // Reads the warning and closes it. The step is set before the click, since the click does not
    // return while the dialog is open.
    driver.then([&](QWidget* shown) {
        auto* tip = qobject_cast<frmTip*>(shown);
        ASSERT_NE(tip, nullptr);
        warning = tip->Text1->toPlainText();
        tip->cmdOK->click();
    });
    dialog.Command1()->click();
    EXPECT_EQ(driver.dialogsSeen(), 1);
    // Compared with the program's shared warning text, so that a change of its wording needs no
    // change here.
    EXPECT_EQ(warning, programState().settingsWarningText);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(window->controls().cmbCNC->itemData(0).toInt(), 0);
    EXPECT_EQ(programState().machineSection, "Machine2");
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// The dialog opens on the current machine, row 9. Deselecting all spares the first row, so the
// result passes the rule of at least one shown machine and Machine1 becomes current.
TEST_F(MainWindowTest, DeselectAllLeavesMachineOneAlone) {
    machines({});
    window->controls().cmbCNC->setCurrentIndex(9);
    frmVisibleCNC dialog(window.get(), nullptr);
    EXPECT_EQ(dialog.List1()->currentRow(), 9);
    dialog.deselectAll();
    dialog.clickOk();
    EXPECT_EQ(window->controls().cmbCNCVisible->count(), 1);
    EXPECT_EQ(programState().machineSection, "Machine1");
    // The dialog object can still be used after OK, and selecting all brings every row back.
    dialog.selectAll();
    for (int row = 0; row < 64; ++row)
        EXPECT_EQ(dialog.List1()->item(row)->checkState(), Qt::Checked);
}

// With a password stored, the item opens the login first. Its Cancel must end the command, so one
// dialog is seen and not two.
TEST_F(MainWindowTest, HideMenuAsksForThePassword) {
    machines({});
    ASSERT_TRUE(storePassword("spindle7"));
    test::ModalDriver driver;
    driver.then([](QWidget* dialog) {
        auto* login = qobject_cast<FrmLogin*>(dialog);
        ASSERT_NE(login, nullptr);
        login->cmdCancel->click();
    });
    item("mnuHide2")->trigger(); // refused: no visibility dialog follows
    EXPECT_EQ(driver.dialogsSeen(), 1);
    EXPECT_TRUE(driver.allStepsDone());
}

// Two ways lead to the machine dialog, the toolbar button and the menu item. The first runs
// without a password and the second with one, so two dialogs are seen in all: the settings and the
// login.
TEST_F(MainWindowTest, CncSettingsOpenTheMachineDialogBehindThePassword) {
    machines({"Lathe", "Mill"});
    window->controls().cmbCNCVisible->setCurrentIndex(1);
    test::ModalDriver driver;
    // Without a password the toolbar button opens the dialog on the current machine; Cancel writes nothing.
    driver.then([](QWidget* dialog) {
        auto* properties = qobject_cast<frmProperties*>(dialog);
        ASSERT_NE(properties, nullptr);
        // The dialog shows the alias of the machine chosen in the status strip, which proves that
        // it opened on that machine.
        EXPECT_EQ(properties->Text1->text(), "Mill");
        properties->cmdCancel->click();
    });
    window->controls().btnToolBar.value(4)->click();
    // With a password, the menu item asks for it first; a cancelled login opens nothing.
    ASSERT_TRUE(storePassword("spindle7"));
    driver.then([](QWidget* dialog) {
        auto* login = qobject_cast<FrmLogin*>(dialog);
        ASSERT_NE(login, nullptr);
        login->cmdCancel->click();
    });
    item("mnuCNCProperties1")->trigger();
    EXPECT_EQ(driver.dialogsSeen(), 2);
    EXPECT_TRUE(driver.allStepsDone());
    // The default returned means that Cancel left no setting behind.
    EXPECT_EQ(GetSettingX("Machine2", "iBaudrate", "none"), "none");
}

// The chooser starts on the current machine; choosing row 1 makes Machine2 current and moves the
// list in the status strip along with it.
TEST_F(MainWindowTest, ChangeCncMenuOpensTheChooserAndHideOpensTheVisibilityDialog) {
    machines({"Lathe", "Mill"});
    window->controls().cmbCNCVisible->setCurrentIndex(0);
    test::ModalDriver driver;
    driver.then([](QWidget* dialog) {
        auto* chooser = qobject_cast<frmSelectCNC*>(dialog);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->List1()->currentRow(), 0);
        chooser->List1()->setCurrentRow(1);
        chooser->Command1(0)->click();
    });
    item("mnuSwapCNC1")->trigger();
    EXPECT_EQ(programState().machineSection, "Machine2");
    EXPECT_EQ(programState().dialogResult, "True");
    EXPECT_EQ(window->controls().cmbCNCVisible->currentIndex(), 1);

    // Without a password the Hide item opens the visibility dialog at once; Quit changes nothing.
    driver.then([](QWidget* dialog) {
        auto* visibility = qobject_cast<frmVisibleCNC*>(dialog);
        ASSERT_NE(visibility, nullptr);
        EXPECT_EQ(visibility->List1()->currentRow(), 1);
        // The unchecked row is given up by the Quit button below, so the item data must still be
        // -1, shown.
        visibility->List1()->item(1)->setCheckState(Qt::Unchecked);
        visibility->Command2()->click();
    });
    item("mnuHide1")->trigger();
    EXPECT_TRUE(driver.allStepsDone());
    EXPECT_EQ(window->controls().cmbCNC->itemData(1).toInt(), -1);
    EXPECT_EQ(programState().machineSection, "Machine2");
}

// A tool that works on the editor locks the window: menus, toolbar, machine list and editor go
// off, and the progress panel appears.
TEST_F(MainWindowTest, ToolLockLocksAndUnlocks) {
    // These two menus need a handler, because the unlock is expected to turn on every top menu and
    // an unwired one would stay off.
    wire({"mnuWizard", "mnuAboutHeader"});
    window->show();
    const QStringList lockMenus = topMenus;
    // Something was off before the lock: the unlock turns it on regardless.
    window->controls().cmbCNCVisible->setEnabled(false);
    item("mnuToolsheader")->setEnabled(false);

    // True locks and false unlocks. The state before the lock is not remembered: the list and menu
    // turned off above come back enabled.
    window->disableDuringSeq(true);
    for (const QString& n : lockMenus)
        EXPECT_FALSE(window->controls().menuItems.value(n)->isEnabled()) << n.toStdString();
    EXPECT_FALSE(window->controls().SSTab2->isEnabled());
    EXPECT_FALSE(window->controls().cmbCNCVisible->isEnabled());
    EXPECT_FALSE(window->controls().txtTerm.value(0)->Enabled());
    EXPECT_TRUE(window->controls().xPercent->isVisible());
    // The panel starts without a bar, whatever an earlier tool left there.
    EXPECT_FALSE(window->controls().picture1->hasBar());
    // A close event starts out accepted, so finding it not accepted shows that the window refused.
    QCloseEvent close;
    QApplication::sendEvent(window.get(), &close);
    EXPECT_FALSE(close.isAccepted()); // the window stays while the tool runs

    // Esc presses the panel's Cancel.
    programState().toolCancelled = false;
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &esc);
    EXPECT_TRUE(programState().toolCancelled);

    // Draws a bar first, so that the last check proves that the unlock removes it.
    window->UpdateStatus(*window->controls().picture1, 40);
    window->disableDuringSeq(false);
    for (const QString& n : lockMenus)
        EXPECT_TRUE(window->controls().menuItems.value(n)->isEnabled()) << n.toStdString();
    EXPECT_TRUE(window->controls().SSTab2->isEnabled());
    EXPECT_TRUE(window->controls().cmbCNCVisible->isEnabled());
    EXPECT_TRUE(window->controls().txtTerm.value(0)->Enabled());
    EXPECT_FALSE(window->controls().xPercent->isVisible());
    EXPECT_FALSE(window->controls().picture1->hasBar());
}

// The mode alone decides: with 0, a send, the window ignores the close event, and with -1 it
// accepts. The event is checked afterwards because a refusal is reported through it.
TEST_F(MainWindowTest, CloseIsRefusedWhileATransferRuns) {
    programState().transferMode = 0;
    QCloseEvent during;
    QApplication::sendEvent(window.get(), &during);
    EXPECT_FALSE(during.isAccepted());
    programState().transferMode = -1;
    QCloseEvent idle;
    QApplication::sendEvent(window.get(), &idle);
    EXPECT_TRUE(idle.isAccepted());
}

// The caption has three forms: the program name alone, "[Untitled]" for an edited text without a
// file, and the file's path. The blank after the bracket is part of the text.
TEST_F(MainWindowTest, CaptionAndSendFromWindowFollowTheEditor) {
    platform::setProgramTitle("Lumvo");
    wire({"btnToolBar(1)", "mnuSendWindow1", "mnuSendWindow2"});
    platform::EditControl* editor = window->controls().txtTerm.value(0);
    window->setCaption(0);
    EXPECT_EQ(window->windowTitle(), "Lumvo");
    EXPECT_FALSE(window->controls().btnToolBar.value(1)->isEnabled());
    EXPECT_FALSE(item("mnuSendWindow1")->isEnabled());
    EXPECT_FALSE(item("mnuSendWindow2")->isEnabled());

    // An edit is enough to make the content worth sending, so the button and both send items go on
    // with the same call that sets the caption.
    editor->ReplaceLine(1, "G00 X10"); // an edit: can undo
    window->setCaption(0);
    EXPECT_EQ(window->windowTitle(), "Lumvo [Untitled] ");
    EXPECT_TRUE(window->controls().btnToolBar.value(1)->isEnabled());
    EXPECT_TRUE(item("mnuSendWindow1")->isEnabled());
    EXPECT_TRUE(item("mnuSendWindow2")->isEnabled());

    editor->SetTag("/nc/part.nc");
    window->setCaption(0);
    EXPECT_EQ(window->windowTitle(), "Lumvo [/nc/part.nc] ");
}

// The same rule holds for Esc and for the button: both work through Cancel, and both do nothing
// while it is disabled. Once it is enabled, Esc sets the shared flag and hides the box.
TEST(frmPercentTest, CancelSetsToolCancelledUnlessDisabled) {
    test::TempProgramFolder folder;
    frmPercent box;
    box.setWindowTitle("Setting Program Up For The First Time");
    box.show();
    programState().toolCancelled = false;

    box.Command1()->setEnabled(false);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&box, &esc);
    box.clickCancel();
    EXPECT_FALSE(programState().toolCancelled);
    EXPECT_TRUE(box.isVisible());

    box.Command1()->setEnabled(true);
    QApplication::sendEvent(&box, &esc);
    EXPECT_TRUE(programState().toolCancelled);
    EXPECT_FALSE(box.isVisible());
}

// The handlers count their calls. Disabling a menu must reach the items in it and in its submenus,
// because a shortcut triggers an item without the menu being opened.
TEST_F(MainWindowTest, DisabledMenuStopsItsItemsShortcutsToo) {
    int opened = 0;
    window->wireCommand("mnuOpen", [&opened] { ++opened; });
    int binary = 0;
    window->wireCommand("mnuBinaryChunk(2)", [&binary] { ++binary; });
    window->disableMenus(true);
    // trigger() has no effect on a disabled action, so a count of 0 shows that the item itself was
    // off.
    item("mnuOpen")->trigger(); // what its shortcut F9 does
    item("mnuBinaryChunk(2)")->trigger();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(binary, 0);
    window->disableMenus(false);
    item("mnuOpen")->trigger();
    item("mnuBinaryChunk(2)")->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(binary, 1);
}

// F1 is sent with three different modifier states and just one of them may open the topic; a
// second opening would make the recorded list longer than expected.
TEST_F(MainWindowTest, F1InTheChooserOpensItsHelpTopic) {
    machines({});
    QStringList opened;
    window->setShowHelp(
        [&opened](const QString& helpWindow, const QString& topic) { opened << helpWindow + ":" + topic; });
    frmSelectCNC chooser(window.get());
    for (Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
          Qt::KeyboardModifiers(Qt::NoModifier)}) {
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, modifiers);
        QApplication::sendEvent(&chooser, &f1);
    }
    EXPECT_EQ(opened, QStringList{"o:frmSelectCNC.htm"});
}

TEST_F(MainWindowTest, ChooserHidesAShownFindWindowFirst) {
    machines({});
    int hidden = 0;
    window->setFindWindowHider([&hidden] { ++hidden; });
    // The flag is what the chooser goes by. Building the dialog is enough to hide the find window;
    // it need not be shown.
    programState().findWindowShown = true;
    frmSelectCNC chooser(window.get());
    EXPECT_EQ(hidden, 1);
}

TEST_F(MainWindowTest, MachineDialogsHandTheirCaptionsToTheCaptionLayer) {
    machines({});
    // Has to exist before the dialogs, since they hand over their captions while being built.
    test::RecordingCaptions captions;
    frmSelectCNC chooser(window.get());
    frmVisibleCNC visibility(window.get(), nullptr);
    EXPECT_EQ(captions.calls, (QStringList{"apply frmSelectCNC", "apply frmVisibleCNC"}));
    captions.calls.clear();
    // The language button passes on the whole form, whereas a double-click on a label passes on
    // that one control by name.
    chooser.findChild<QPushButton*>("cmdLanguageSelect")->click();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(chooser.findChild<QLabel*>("Label1"), &dbl);
    visibility.findChild<QPushButton*>("cmdLanguageSelect")->click();
    EXPECT_EQ(captions.calls, (QStringList{"form frmSelectCNC", "control Label1", "form frmVisibleCNC"}));
}

// Replaces the recording port by the real layer over a fake serial port, to show that a machine
// choice really opens and closes the port and that the lamps follow.
TEST(MachineChangeOnThePort, KeptAliveMachineOpensTheRealPortLayerAndOthersCloseIt) {
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    test::VirtualClock clock;
    programState().settingsFile = TheIni();
    frmTerminal window;
    platform::FakeSerialPort port;
    PortLayer layer(port);
    // Each change of the lines redraws the lamps. Without this connection the port would open but
    // the lamp colours checked below would not change.
    QObject::connect(&layer, &PortLayer::lineStateChanged,
                     [&] { window.controls().lamps->setBreakOutBoxLights(port); });
    PortLayerLink link(layer, port);
    window.setMachinePort(&link);
    QVector<QPair<QString, int>> list;
    for (int n = 1; n <= 64; ++n)
        list.append({QStringLiteral("Machine%1").arg(n), -1});
    setMachineList(window.controls(), list);
    seedVisibleCNC(window.controls());
    // Stored before the first choice, because the settings are read when a machine becomes
    // current.
    SaveSettingX("Machine2", "KeepAlive", "1");
    SaveSettingX("Machine2", "iBaudrate", "6");
    SaveSettingX("Machine3", "KeepAlive", "0");

    // Index 1 is Machine2, kept alive: the port opens and its lamp turns green. The next choice,
    // Machine3 with KeepAlive 0, closes it again and turns the lamp red.
    window.controls().cmbCNCVisible->setCurrentIndex(1);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(window.controls().cmbCNCVisible->toolTip(), "9600,E,7,2");
    EXPECT_EQ(window.controls().lamps->lampColour(LineLamps::Port), lampGreen);

    window.controls().cmbCNCVisible->setCurrentIndex(2);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(window.controls().lamps->lampColour(LineLamps::Port), lampRed);
}

// Also run at scale 2 (see tests/CMakeLists.txt).
TEST_F(MainWindowTest, NoCaptionOfTheWindowOrItsMachineChoosersIsCutAtDesktopFontSizes) {
    // Everything is built inside the callback, so that the window and both dialogs get their sizes
    // from the font being tried.
    test::atDesktopFontSizes([&](int) {
        frmTerminal w;
        test::TerminalServices terminalServices(&w);
        w.setScreenWidthSource([] { return 1024; });
        QVector<QPair<QString, int>> list;
        // One machine gets a longer alias, so that the lists have to make room for more than the
        // default names.
        for (int n = 1; n <= 64; ++n)
            list.append({n == 2 ? QStringLiteral("Lathe 2 Okuma LB") : QStringLiteral("Machine%1").arg(n), -1});
        setMachineList(w.controls(), list);
        seedVisibleCNC(w.controls());
        w.setIconLocation();
        w.show();
        // Sized after showing: the first showing keeps the window inside the test screen, which may be smaller.
        w.resize(1024, 700);
        QApplication::processEvents();
        // The cut captions are joined into one string and compared with an empty one, so a failure
        // prints which captions are affected.
        EXPECT_EQ(test::cutCaptions(&w).join(" | ").toStdString(), "");
        // The buttons sit on the two pages of the strip: a page narrower than they are cuts them off.
        auto* strip = w.findChild<QTabWidget*>("SSTab2");
        for (int page = 0; page < 2; ++page) {
            // A page is laid out when it becomes current, so each is selected and the events are
            // processed before its buttons are measured.
            strip->setCurrentIndex(page);
            QApplication::processEvents();
            for (int i = 0; i < 6; ++i) {
                QToolButton* button = page == 0 ? w.controls().btnToolBar.value(i) : w.controls().btnToolBar2.value(i);
                // A button can be large enough for its caption and still reach past its page,
                // which the caption check alone would not notice.
                EXPECT_TRUE(button->parentWidget()->rect().contains(button->geometry()))
                    << button->text().toStdString();
            }
        }
        strip->setCurrentIndex(0);
        frmSelectCNC chooser(&w);
        chooser.show();
        QApplication::processEvents();
        EXPECT_EQ(test::cutCaptions(&chooser).join(" | ").toStdString(), "");
        // Also gets the open chooser, as in the program when the visibility dialog is used
        // together with it.
        frmVisibleCNC visible(&w, &chooser);
        visible.show();
        QApplication::processEvents();
        EXPECT_EQ(test::cutCaptions(&visible).join(" | ").toStdString(), "");
    });
}
