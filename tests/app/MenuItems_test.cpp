// The main window's menu bar in the program put together: every item has its command or is listed below as
// awaiting the issue that builds it; the Settings, Help, Select All, Comm Logging and Debug Window items.
#include "app/DebugTerminal.h"
#include "app/Program.h"
#include "app/frmSystem.h"
#include "app/frmTerminal.h"
#include "app/frmWizard.h"
#include "editor/ui/EditorWindows.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/FrmLogin.h"
#include "foundation/ui/MainWindowCaptions.h"
#include "foundation/ui/modPassword.h"
#include "platform/FakeSerialPort.h"
#include "platform/ui/EditControl.h"
#include "support/MachineKeys.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <map>

using namespace lumvo;

namespace {

// ======================================================================================================
// Menu items whose commands come with a later issue, by issue. Each issue removes its own items as it
// wires them; an item wired while still listed here fails the test too, so that the list stays true.
// ======================================================================================================
const std::map<QString, QStringList> awaitingTheirIssue = {};

// The members are built in the order they are declared and destroyed in reverse. The folder, the
// clock and the prompts therefore exist before the constructor body runs and outlive the program.
// Keep the program last.
class MenuItemsTest : public ::testing::Test {
protected:
    MenuItemsTest() {
        // The settings are stored before the program is built and started, so that the start
        // already finds them.
        SaveSettingX("Settings", "RunBefore", "Yes");
        test::storeMachineKeys({{"KeepAlive", "0"}});
        Program::Options options;
        auto owned = std::make_unique<platform::FakeSerialPort>();
        // The plain pointer has to be taken before the move, which leaves owned empty. From then
        // on the fake port belongs to the program, so port may be used only while the program
        // lives.
        port = owned.get();
        options.port = std::move(owned);
        options.findProgram = [](const QString&) { return true; };
        program = std::make_unique<Program>(std::move(options));
        program->start(QString());
    }
    frmTerminal& window() { return program->terminal(); }
    // Looks the item up by its object name, with the index in brackets where there is one, as in
    // "mnuDebug(3)". An unknown name gives a null pointer, so pass only names the menu has.
    QAction* item(const QString& name) { return window().controls().menuItems.value(name); }

    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    platform::FakeSerialPort* port = nullptr;
    std::unique_ptr<Program> program;
};

// The check runs both ways: a listed item must have no command, and an unlisted one must have it.
// With the list empty, each item that gets past the skip below has to be wired. The checks are
// EXPECTs, so one run reports all the offenders.
TEST_F(MenuItemsTest, EveryItemHasItsCommandOrAwaitsItsIssue) {
    QSet<QString> awaiting;
    for (const auto& [issue, items] : awaitingTheirIssue)
        for (const QString& name : items)
            awaiting.insert(name);
    // Collects the names met in the menu bar, so that the last loop can catch a listed name that
    // no item bears, such as one misspelt or since renamed.
    QSet<QString> seen;
    for (const MenuBarItem& entry : window().menuBarItems()) {
        QAction* action = entry.item;
        // Separators, submenu headers and the hidden label over the recent files have no command of their own.
        if (action->isSeparator() || action->menu() || action->objectName() == "mnuRecentlyOpenHeader")
            continue;
        const QString name = action->objectName();
        seen.insert(name);
        if (awaiting.contains(name))
            EXPECT_FALSE(window().commandWired(name)) << qPrintable(name) << " is wired: take it off the list";
        else
            EXPECT_TRUE(window().commandWired(name)) << qPrintable(name) << " has no command and awaits no issue";
    }
    for (const QString& name : awaiting)
        EXPECT_TRUE(seen.contains(name)) << qPrintable(name) << " is no item of the menu bar";
}

TEST_F(MenuItemsTest, GatedItemsDoNothingWhenTheGateRefuses) {
    // With a password stored the gate has something to ask for, so the first dialog of each item
    // has to be the login.
    ASSERT_TRUE(storePassword("spindle7"));
    for (const char* name : {"mnuSystemSettings", "mnuLanguage", "mnuCNCProperties1", "mnuCNCProperties2", "mnuHide1",
                             "mnuHide2", "mnuCopyDNC", "mnuCopyDNC2", "mnuWizard"}) {
        SCOPED_TRACE(name);
        // QAction::trigger does nothing on a disabled action. Without this line an item that
        // happens to be disabled would never reach the gate, and the login expected below would
        // not appear.
        item(name)->setEnabled(true);
        test::ModalDriver driver;
        // The step is queued before the trigger because the dialog is modal: trigger returns only
        // after the dialog has been closed from inside this step.
        driver.then([](QWidget* dialog) {
            auto* login = qobject_cast<FrmLogin*>(dialog);
            ASSERT_NE(login, nullptr);
            login->cmdCancel->click();
        });
        item(name)->trigger();
        // Exactly one dialog means the login alone. A second one would show that the command went
        // on although the login was cancelled.
        EXPECT_EQ(driver.dialogsSeen(), 1);
        EXPECT_TRUE(driver.allStepsDone());
    }
}

// The steps are queued in the order the dialogs must come: the login with the right password, then
// the settings. The cast in each step fails the test if another dialog turns up in its place.
TEST_F(MenuItemsTest, SystemSettingsOpensTheSettingsDialogOnceTheGatePasses) {
    ASSERT_TRUE(storePassword("spindle7"));
    test::ModalDriver driver;
    driver.then([](QWidget* dialog) {
        auto* login = qobject_cast<FrmLogin*>(dialog);
        ASSERT_NE(login, nullptr);
        login->txtPassword->setText("spindle7");
        login->cmdSubmit->click();
    });
    driver.then([](QWidget* dialog) {
        auto* settings = qobject_cast<frmSystem*>(dialog);
        ASSERT_NE(settings, nullptr);
        settings->Command1[1]->click();
    });
    item("mnuSystemSettings")->trigger();
    EXPECT_TRUE(driver.allStepsDone());
}

TEST_F(MenuItemsTest, TheWizardOpensOnTheVisibleMachinesOnceTheGatePasses) {
    ASSERT_TRUE(storePassword("spindle7"));
    QStringList machines;
    test::ModalDriver driver;
    driver.then([](QWidget* dialog) {
        auto* login = qobject_cast<FrmLogin*>(dialog);
        ASSERT_NE(login, nullptr);
        login->txtPassword->setText("spindle7");
        login->cmdSubmit->click();
    });
    // The list is copied while the wizard is still open, because the comparison comes after
    // trigger has returned and the dialog has been closed. Hence the capture by reference and the
    // click that comes last.
    driver.then([&](QWidget* dialog) {
        auto* wizard = qobject_cast<frmWizard*>(dialog);
        ASSERT_NE(wizard, nullptr);
        for (int i = 0; i < wizard->cmbCNC->count(); ++i)
            machines << wizard->cmbCNC->itemText(i);
        wizard->cmdCancle->click();
    });
    item("mnuWizard")->trigger();
    EXPECT_TRUE(driver.allStepsDone());
    QStringList visible;
    for (int i = 0; i < window().controls().cmbCNCVisible->count(); ++i)
        visible << window().controls().cmbCNCVisible->itemText(i);
    // Two empty lists would compare as equal, so the main window must show at least one machine
    // for the next check to mean anything. That check also compares the order of the names.
    EXPECT_FALSE(visible.isEmpty());
    EXPECT_EQ(machines, visible);
}

TEST_F(MenuItemsTest, SelectAllSelectsTheCurrentWindowsText) {
    item("mnuNew")->trigger();
    // The current window is asked for only after mnuNew, so the text goes into the window that
    // Select All will act on.
    platform::EditControl* editor = window().controls().txtTerm.value(window().currentWindow());
    editor->SetText("G01 X1\nM30\n");
    item("mnuSelectall")->trigger();
    EXPECT_EQ(editor->SelText(), "G01 X1\nM30\n");
    EXPECT_EQ(window().controls().txtTerm.value(0)->SelText(), "");
}

// Runs the switch through on, off and on again. The trace read during the first stretch, whileOn,
// is the yardstick for the other two: unchanged while off, and still the beginning of the file
// once logging resumes.
TEST_F(MenuItemsTest, CommLoggingIsASwitchThatNamesItsFile) {
    QAction* logging = item("mnuSysInfo");
    const QString file = folder.file("CommTrace.txt");
    // Reads the whole file afresh at each call. A file that cannot be opened, for instance because
    // it does not exist yet, counts as empty.
    const auto traced = [&] {
        QFile trace(file);
        return trace.open(QIODevice::ReadOnly) ? trace.readAll() : QByteArray();
    };
    ASSERT_TRUE(port->setOpen(true));
    EXPECT_TRUE(logging->isCheckable());
    EXPECT_FALSE(logging->isChecked());
    EXPECT_TRUE(logging->toolTip().endsWith(file)) << logging->toolTip().toStdString();

    logging->trigger();
    EXPECT_TRUE(logging->isChecked());
    EXPECT_EQ(window().statusText().trimmed(), "Comm Logging To " + file);
    EXPECT_TRUE(logging->toolTip().endsWith(file));
    port->write("G01\r\n");
    port->receive("%");
    const QByteArray whileOn = traced();
    // A traced line ends with the direction and the bytes in hex: "G01\r\n" sent gives T 47 30 31
    // 0d 0a, and "%" received gives R 25. Only the end of the line is matched, so whatever stands
    // before the letter is left open.
    EXPECT_TRUE(whileOn.contains(" T 47 30 31 0d 0a\n")) << whileOn.toStdString();
    EXPECT_TRUE(whileOn.contains(" R 25\n")) << whileOn.toStdString();

    logging->trigger();
    EXPECT_FALSE(logging->isChecked());
    EXPECT_EQ(window().statusText().trimmed(), "Comm Logging Stopped: " + file);
    port->write("M30\r\n");
    port->receive("%");
    EXPECT_EQ(traced(), whileOn) << "nothing is written once it is off";

    logging->trigger(); // on again: the same file goes on
    port->write("M30\r\n");
    EXPECT_TRUE(logging->isChecked());
    // If switching on again emptied the file, the earlier lines would be gone and this would fail.
    // The next check finds the new "M30\r\n" at the very end, as 4d 33 30 0d 0a.
    EXPECT_TRUE(traced().startsWith(whileOn));
    EXPECT_TRUE(traced().endsWith(" T 4d 33 30 0d 0a\n"));
}

// A bare caption says nothing of what the control does: its tool tip does, and its menu shows tool tips (an
// action's tool tip is its caption unless it is given one).
TEST_F(MenuItemsTest, FlyAndWindowSayWhatTheyDoInTheirToolTips) {
    // A tip counts only if it differs from the caption without its & and is more than ten
    // characters longer than the caption. "FLY" therefore needs at least 14 characters and
    // "Window" at least 17.
    const auto said = [](const QString& caption, const QString& tip) {
        return !tip.isEmpty() && tip != QString(caption).remove('&') && tip.size() > caption.size() + 10;
    };
    QPushButton* fly = window().controls().cmdFlow.value(2);
    EXPECT_EQ(fly->text(), "FLY");
    EXPECT_TRUE(said(fly->text(), fly->toolTip())) << fly->toolTip().toStdString();
    QToolButton* windowButton = window().controls().btnToolBar.value(1);
    EXPECT_EQ(windowButton->text(), "Window");
    EXPECT_TRUE(said(windowButton->text(), windowButton->toolTip())) << windowButton->toolTip().toStdString();
    for (const char* name : {"mnuFTPSub(0)", "mnuFTPSub(1)"}) {
        SCOPED_TRACE(name);
        QAction* ftpItem = item(name);
        EXPECT_TRUE(said(ftpItem->text(), ftpItem->toolTip())) << ftpItem->toolTip().toStdString();
        // A QMenu does not show the tool tips of its actions by default, so the texts checked
        // above would never appear without this setting.
        EXPECT_TRUE(item("mnuFTP")->menu()->toolTipsVisible());
    }
}

TEST_F(MenuItemsTest, DisplayChoiceChecksOneItemAndClearDebugEmptiesTheTerminal) {
    window().controls().btnToolBar.value(5)->click(); // opens the debug terminal
    // Going to 3 and then to 0 shows that the mark moves: after the second trigger item 3 must
    // have lost its check and item 0 gained it. The inner loop looks at all five items each time.
    for (int mode : {3, 0}) {
        item(QStringLiteral("mnuDebug(%1)").arg(mode))->trigger();
        EXPECT_EQ(programState().debugDisplayMode, mode);
        for (int i = 0; i <= 4; ++i)
            EXPECT_EQ(item(QStringLiteral("mnuDebug(%1)").arg(i))->isChecked(), i == mode);
    }
    port->receive("G01 X1\r\n");
    // The timer's handler is called directly, so the received bytes reach the terminal without
    // waiting for the timer to fire.
    program->debugTerminal().timReceiveFile_Timer();
    // Text and byte count must both be there first, otherwise finding them empty after the clear
    // would prove nothing.
    ASSERT_FALSE(window().controls().textboxTerm->toPlainText().isEmpty());
    ASSERT_GT(program->debugTerminal().receivedByteCount(), 0);
    item("mnuClearTerminal")->trigger();
    EXPECT_TRUE(window().controls().textboxTerm->toPlainText().isEmpty());
    EXPECT_EQ(program->debugTerminal().receivedByteCount(), 0);
    window().controls().btnToolBar.value(5)->click();
}

} // namespace
