// Port detection over pseudo-terminals in the port map.
#include "app/PortLayerLink.h"
#include "app/frmGetPortTypes.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/IniFile.h"
#include "platform/PortMap.h"
#include "platform/TermiosSerialPort.h"
#include "platform/ui/WidgetPrompts.h"
#include "seriallink/PortLayer.h"
#include "support/ModalDriver.h"
#include "support/PtyPair.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace lumvo;

namespace {

// Replaces the search for real devices, so the serial ports of the computer running the tests
// cannot get into the expected lists.
QStringList (*const noDevices)() = [] { return QStringList(); };

// The port list of the settings dialog: "Com1" to "Com8", with devices beside the mapped ones.
QStringList portItems(int count = 8) {
    // Row n of the result is port n + 1: a selected index of 4 means Com5, and an accepted index
    // of 1 means Com2.
    QStringList items;
    for (int n = 1; n <= count; ++n)
        items << QStringLiteral("Com%1").arg(n);
    return items;
}

// The map has three kinds of port: COM1, COM3 and COM5 lead to pseudo-terminals, COM4 to a path
// where nothing exists, and the remaining numbers have no entry. The expected lists in the tests
// follow from this.
class PortDetectionTest : public ::testing::Test {
protected:
    PortDetectionTest() {
        platform::PortMap::setDiscovery(noDevices);
        platform::setProgramTitle(QStringLiteral("Lumvo"));
        // A prompt that a test did not script is answered with OK; the tests look at the recorded
        // texts afterwards.
        prompts.setDefaultAnswer(platform::Answer::Ok);
        programState().machineSection = QStringLiteral("Machine1");
        programState().keepAlive = 0;
        SaveSettingX("Machine1", "CommPort", "0");
        // A map of four ports; the other numbers are free for the devices the discovery finds.
        folder.unmapPorts();
        SaveSettingX("Ports", "COM1", com1.slavePath());
        SaveSettingX("Ports", "COM3", com3.slavePath());
        // No test creates this file, so COM4 counts as mapped but has no device. It is never
        // listed, and its number is not free for a discovered device either.
        SaveSettingX("Ports", "COM4", folder.file("unplugged"));
        SaveSettingX("Ports", "COM5", com5.slavePath());
    }
    ~PortDetectionTest() override {
        // The discovery function is set statically and would otherwise stay in force for tests
        // that run after this one in the same process.
        platform::PortMap::setDiscovery(nullptr);
        programState().keepAlive = 0;
    }
    // Detection happens while the window is constructed: the entries can be read as soon as this
    // returns, without show(). Settings, discovery and held ports must therefore be arranged
    // before the call.
    std::unique_ptr<frmGetPortTypes> open(const QStringList& items, int selected, PropertiesPort* main = nullptr) {
        return std::make_unique<frmGetPortTypes>(items, selected, main, makeSerialPort());
    }
    // The port names of the entries (each entry also names its device).
    static QStringList entries(const frmGetPortTypes& window) {
        QStringList texts;
        for (int i = 0; i < window.List1->count(); ++i)
            texts << portNameOfItem(window.List1->item(i)->text());
        return texts;
    }
    static QString current(const frmGetPortTypes& window) {
        return portNameOfItem(window.List1->currentItem()->text());
    }

    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    test::PtyPair com1, com3, com5;
};

} // namespace

TEST_F(PortDetectionTest, ListsThePortsThatOpenAndLeavesAHeldOneUntouched) {
    ASSERT_TRUE(com1.ok() && com3.ok() && com5.ok());
    // The unusual settings are a marker. If the detection touched the held line, its speed would
    // probably no longer be the 2400 that is read back below.
    auto holder = makeSerialPort();
    holder->setPortName("COM3");
    ASSERT_TRUE(holder->setSettings("2400,E,7,2"));
    ASSERT_TRUE(holder->setOpen(true));

    // Every open of a device shows up in its inotify watch.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watches are added after the holder has opened COM3, so the holder's own open is not
    // among the events.
    const int heldWatch = ::inotify_add_watch(watch, com3.slavePath().toLocal8Bit().constData(), IN_OPEN);
    const int freeWatch = ::inotify_add_watch(watch, com1.slavePath().toLocal8Bit().constData(), IN_OPEN);
    ASSERT_GE(heldWatch, 0);

    // Index 4 selects Com5. COM3 is held and COM4 has no device, which leaves Com1 and Com5.
    auto window = open(portItems(), 4);
    EXPECT_EQ(entries(*window), (QStringList{"Com1", "Com5"}));
    EXPECT_TRUE(prompts.texts().isEmpty()) << "Com5 is the current selection";
    EXPECT_EQ(current(*window), "Com5");
    // The last port that opened stays open until the window closes.
    EXPECT_TRUE(window->SaxComm1().isOpen());
    EXPECT_EQ(window->SaxComm1().portName(), "COM5");

    QSet<int> opened;
    alignas(inotify_event) char buffer[4096];
    // One read can return several events of different length. Each is its header plus len bytes of
    // name, so the inner loop steps by that sum. The descriptor is non-blocking, so read fails
    // once the queue is empty and the outer loop ends.
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* p = buffer; p < buffer + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
            opened.insert(reinterpret_cast<inotify_event*>(p)->wd);
    }
    ::close(watch);
    EXPECT_TRUE(opened.contains(freeWatch)) << "the trial opens a free port";
    EXPECT_FALSE(opened.contains(heldWatch)) << "a port another program holds is never opened";
    termios line{};
    // On Linux the master side of a pseudo-terminal reports the settings of its slave, so the line
    // can be inspected without opening the held device again.
    ASSERT_EQ(::tcgetattr(com3.master(), &line), 0);
    EXPECT_EQ(::cfgetospeed(&line), speed_t(B2400));
    EXPECT_TRUE(holder->isOpen());

    // Button 1 closes without a choice: the trial port is released and acceptedIndex stays empty.
    window->Command1_Click(1);
    EXPECT_FALSE(window->SaxComm1().isOpen());
    EXPECT_FALSE(window->acceptedIndex());
}

TEST_F(PortDetectionTest, EachEntryNamesItsDeviceAndADeviceWithoutAnEntryGetsOneOnAccept) {
    // Static because the discovery is a plain function: the lambda below has no captures and can
    // name only an object with static storage.
    static test::PtyPair adapter;
    ASSERT_TRUE(adapter.ok());
    platform::PortMap::setDiscovery([] { return QStringList{adapter.slavePath()}; });
    auto window = open(portItems(), 0);
    // The adapter gets number 2 because 1 is taken. Com4 is absent since its mapped device does
    // not exist.
    ASSERT_EQ(entries(*window), (QStringList{"Com1", "Com2", "Com3", "Com5"}));
    EXPECT_EQ(window->List1->item(0)->text(), "Com1   (" + com1.slavePath() + ")");
    // The computer's device that the map did not know yet, under the lowest free number.
    EXPECT_EQ(window->List1->item(1)->text(), "Com2   (" + adapter.slavePath() + ")");
    EXPECT_TRUE(window->Command1[0]->isEnabled());

    window->List1->setCurrentRow(1);
    window->Command1_Click(0);
    EXPECT_EQ(window->acceptedIndex(), 1);
    EXPECT_EQ(GetSettingX("Ports", "COM2", ""), adapter.slavePath());
    EXPECT_EQ(GetSettingX("Ports", "COM1", ""), com1.slavePath()); // the others as they were
}

TEST_F(PortDetectionTest, NoPortFoundIsSaidAndAcceptCannotBePressed) {
    // COM4 already points to this missing path, so after the loop no mapped port has a device.
    for (const char* port : {"COM1", "COM3", "COM5"})
        SaveSettingX("Ports", port, folder.file("unplugged"));
    auto window = open(portItems(), 0);
    EXPECT_EQ(window->List1->count(), 0);
    EXPECT_EQ(window->Label1->text(), "No serial port was found on this computer.");
    EXPECT_FALSE(window->Command1[0]->isEnabled());
    EXPECT_TRUE(window->Command1[1]->isEnabled());
    // Index 0 was not detected either, but with an empty list the label says all there is to say
    // and no prompt about the selection follows.
    EXPECT_TRUE(prompts.texts().isEmpty());
}

TEST_F(PortDetectionTest, PortsThatExistButDoNotOpenAreNamedWithTheirReason) {
    ASSERT_TRUE(com1.ok() && com3.ok() && com5.ok());
    // The vector owns the open ports and keeps all three held until the test ends.
    std::vector<std::unique_ptr<platform::SerialPort>> holders;
    for (const char* port : {"COM1", "COM3", "COM5"}) {
        holders.push_back(makeSerialPort());
        holders.back()->setPortName(port);
        ASSERT_TRUE(holders.back()->setOpen(true)) << port;
    }
    auto window = open(portItems(), 0);
    EXPECT_FALSE(window->Command1[0]->isEnabled());
    EXPECT_EQ(window->Label1->text(), "No serial port could be opened:");
    QStringList expected;
    // The holders live in this process, so the process named in each reason is the test's own.
    // COM4 is not expected here: it has no device that could be in use.
    for (const auto& [name, pty] : {std::pair{"COM1", &com1}, {"COM3", &com3}, {"COM5", &com5}})
        expected << QString(name) + ": " + pty->slavePath() + " is in use by another program (process " +
                        QString::number(::getpid()) + ")";
    ASSERT_EQ(window->List1->count(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(window->List1->item(i)->text(), expected[i]);
        EXPECT_EQ(window->List1->item(i)->flags(), Qt::ItemIsEnabled); // a reason, not a port to accept
    }
    // Calling the handler directly goes past the disabled button, so the handler itself must
    // refuse an entry that is only a reason.
    window->Command1_Click(0);
    EXPECT_FALSE(window->acceptedIndex());
}

TEST_F(PortDetectionTest, APortNumberThatCannotKeepItsDeviceIsSaidAndNotAccepted) {
    static test::PtyPair adapter;
    ASSERT_TRUE(adapter.ok());
    platform::PortMap::setDiscovery([] { return QStringList{adapter.slavePath()}; });
    auto window = open(portItems(), 0);
    // value(1) gives an empty string when the list is too short, so a missing entry fails the
    // comparison instead of reading past the end.
    ASSERT_EQ(entries(*window).value(1), "Com2");
    // The settings file lost the new entry and became read-only while the window was up.
    ASSERT_TRUE(platform::IniFile::removeKey(currentSettingsFile(), "Ports", "COM2"));
    // This has to come after the key was removed, since the removal itself writes to the file.
    ASSERT_TRUE(QFile::setPermissions(currentSettingsFile(), QFile::ReadOwner | QFile::ReadUser));
    window->List1->setCurrentRow(1);
    window->Command1_Click(0);
    EXPECT_FALSE(window->acceptedIndex());
    EXPECT_EQ(window->Label1->text(),
              "Com2 could not be stored for " + adapter.slavePath() + ": the settings file cannot be written.");
    // The default "(missing)" tells an absent key from one stored with an empty value.
    EXPECT_EQ(GetSettingX("Ports", "COM2", "(missing)"), "(missing)");
    // A port the map knows already needs no write and is accepted as before.
    window->List1->setCurrentRow(0);
    // The same window is used again: a refusal must leave it able to accept another entry.
    window->Command1_Click(0);
    EXPECT_EQ(window->acceptedIndex(), 0);
}

TEST_F(PortDetectionTest, ASelectionThatWasNotDetectedIsNamedAndTheFirstPortSelected) {
    // Index 6 is Com7, which has neither a map entry nor a discovered device. The window names it
    // in a prompt and falls back to the first row.
    auto window = open(portItems(), 6);
    EXPECT_EQ(entries(*window), (QStringList{"Com1", "Com3", "Com5"}));
    EXPECT_EQ(prompts.texts(), QStringList{"Current Selection Com7 Cannot Be Detected"});
    EXPECT_EQ(prompts.seen().back().icon, platform::Icon::None);
    EXPECT_EQ(window->List1->currentRow(), 0);
}

TEST_F(PortDetectionTest, MatchesComparePortNamesIgnoringCaseAndTheDeviceBeside) {
    QStringList items = portItems();
    // The item differs from the window's entry in case ("COM3" against "Com3") and has the device
    // beside it. Only the port name may count, or the selection would be reported as not detected.
    items[2] = "COM3   (" + com3.slavePath() + ")";
    auto window = open(items, 2);
    EXPECT_TRUE(prompts.texts().isEmpty());
    EXPECT_EQ(current(*window), "Com3");

    window->List1->setCurrentRow(2); // Com5
    window->Command1_Click(0);
    // The index is the position in the settings dialog's list, not the row in this window: Com5 is
    // row 2 here but item 4 there.
    EXPECT_EQ(window->acceptedIndex(), 4);
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

TEST_F(PortDetectionTest, AnEntryThePortListLacksIsRefusedAndTheWindowStays) {
    // The caller's list ends at Com4 while the map still has COM5, so the window shows an entry
    // that has no index to hand back.
    auto window = open(portItems(4), 0);
    window->show();
    window->List1->setCurrentRow(2); // Com5
    window->Command1_Click(0);
    EXPECT_EQ(prompts.lastText(), "Com5 is not in the list");
    EXPECT_FALSE(window->acceptedIndex());
    EXPECT_TRUE(window->isVisible());
    window->List1->setCurrentRow(0);
    window->Command1_Click(0);
    EXPECT_EQ(window->acceptedIndex(), 0);
}

// With keepAlive 1 the main port is closed for the trial, so Com1 can be opened and listed. With 0
// it stays open, and its own hold on the device keeps Com1 out of the list.
TEST_F(PortDetectionTest, TheMainPortIsHandedOverWhenKeptAliveAndBackAtTheClose) {
    const struct {
        int keepAlive;
        bool com1Listed;    // the main port's device is free for the trial only when handed over
        bool mainOpenAfter; // kept alive: reopened; otherwise set closed
    } cases[] = {{1, true, true}, {0, false, false}};
    for (const auto& c : cases) {
        programState().keepAlive = c.keepAlive;
        auto main = makeSerialPort();
        PortLayer layer(*main);
        PortLayerLink link(layer, *main);
        main->setPortName("COM1");
        ASSERT_TRUE(main->setOpen(true));

        // The window is declared after main, layer and link and so is destroyed before them; it
        // was given a pointer to link.
        auto window = open(portItems(), 0, &link);
        EXPECT_EQ(entries(*window).contains("Com1"), c.com1Listed) << "keepAlive " << c.keepAlive;
        // Read while the window is up: the main port is closed exactly when its device was lent to
        // the trial.
        EXPECT_EQ(main->isOpen(), !c.com1Listed) << "keepAlive " << c.keepAlive;
        window->Command1_Click(1);
        // Closing the window settles the main port in both cases. It is reopened if kept alive,
        // and closed otherwise although it was open during the trial.
        EXPECT_EQ(main->isOpen(), c.mainOpenAfter) << "keepAlive " << c.keepAlive;
        EXPECT_EQ(main->portName(), "COM1");
    }
}

TEST_F(PortDetectionTest, ADeviceGivenByItsPathMustBeACharacterDeviceAndIsStoredForTheChosenPort) {
    folder.write("a-file", "");
    QDir().mkpath(folder.file("a-folder"));
    ASSERT_TRUE(QFile::link(com5.slavePath(), folder.file("ttyLink")));
    // The link itself exists but its target does not. The check follows links, so the message is
    // the same as for a path that is missing altogether.
    ASSERT_TRUE(QFile::link(folder.file("gone"), folder.file("brokenLink")));
    const struct {
        QString typed;
        QString said; // empty: taken
    } cases[] = {
        {folder.file("gone"), folder.file("gone") + " does not exist."},
        {folder.file("brokenLink"), folder.file("brokenLink") + " does not exist."},
        {folder.file("a-file"),
         folder.file("a-file") + " is not a serial device: a port needs a character device or a link to one."},
        {folder.file("a-folder"),
         folder.file("a-folder") + " is not a serial device: a port needs a character device or a link to one."},
        {"dev/ttyS0", "dev/ttyS0 is not a full path: a device path begins with /."},
        {"  " + folder.file("ttyLink") + " ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The cases share one prompts object, so an earlier refusal would otherwise be found again
        // by the checks on the last case.
        prompts.clear();
        auto window = open(portItems(), 2); // Com3 chosen in the settings dialog
        window->show();
        EXPECT_EQ(window->lblDevice->text(),
                  "Or the device of Com3 by its path (a pseudo-terminal, a udev link, a network serial port):");
        window->txtDevice->setText(c.typed);
        window->cmdUseDevice->click();
        if (!c.said.isEmpty()) {
            EXPECT_EQ(prompts.lastText(), c.said);
            EXPECT_FALSE(window->acceptedIndex());
            EXPECT_TRUE(window->isVisible());
            // A refused path must leave the old entry in place. This comparison relies on the
            // accepted path being the last case, because that one overwrites COM3 in the same
            // settings file.
            EXPECT_EQ(GetSettingX("Ports", "COM3", ""), com3.slavePath());
            continue;
        }
        EXPECT_TRUE(prompts.seen().empty()) << prompts.lastText().toStdString();
        EXPECT_EQ(window->acceptedIndex(), 2);
        EXPECT_EQ(window->result(), QDialog::Accepted);
        // The blanks around the typed path are gone, and the link is stored under its own name
        // rather than as the device it leads to.
        EXPECT_EQ(GetSettingX("Ports", "COM3", ""), folder.file("ttyLink"));
        EXPECT_EQ(GetSettingX("Ports", "COM1", ""), com1.slavePath()); // the others as they were
    }
}

TEST_F(PortDetectionTest, BrowseListsTheDevicesOfAFolderAndPutsTheChosenOneInTheBox) {
    platform::WidgetPrompts dialogs;
    // Puts real dialogs in place of the scripted prompts, since a file chooser has to open here.
    // It is declared after dialogs, so it is destroyed before the object it points to.
    platform::ServiceSlot<platform::Prompts> real(platform::services().prompts, &dialogs);
    auto window = open(portItems(), 0);
    window->show();
    // The box names the folder the chooser opens in.
    window->txtDevice->setText(com5.slavePath());
    const QString node = QFileInfo(com5.slavePath()).fileName();
    test::ModalDriver driver;
    QStringList listed;
    // The step is registered before the click because the click does not return until the chooser
    // closes.
    driver.then([&](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        // "listView" and, below, "fileNameEdit" are object names inside Qt's own file dialog. A
        // native dialog of the desktop would not have these widgets.
        auto* list = files->findChild<QListView*>("listView");
        ASSERT_NE(list, nullptr);
        // The folder is read in the background.
        const QDeadlineTimer patience(10000);
        // Events must be processed while waiting, or the folder's rows would not reach the model.
        // Each pass rebuilds the list from scratch, and after ten seconds the loop gives up and
        // the check at the end reports what was listed.
        while (!listed.contains(node) && !patience.hasExpired()) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            listed.clear();
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
                listed << list->model()->index(row, 0, list->rootIndex()).data().toString();
        }
        // The device's name typed into the name box and taken with Enter.
        auto* name = files->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        // Only the bare name is typed. That it comes back as the full path below shows that the
        // chooser opened in the folder taken from the box.
        QTest::keyClicks(name, node);
        QTest::keyClick(name, Qt::Key_Return);
    });
    window->cmdBrowseDevice->click();
    // Without this check a chooser that never opened could go unnoticed: the box already held the
    // expected path before the click.
    EXPECT_TRUE(driver.allStepsDone());
    EXPECT_TRUE(listed.contains(node)) << listed.join(' ').toStdString();
    EXPECT_EQ(window->txtDevice->text(), com5.slavePath());
    EXPECT_TRUE(window->cmdUseDevice->isEnabled());
}
