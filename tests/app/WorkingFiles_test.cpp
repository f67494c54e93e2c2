// The program's own working files stay out of the operator's way: the file dialogs of Open (F9), Send (F2) and
// Receive (F4), opened from the main window by their keys on the program folder (a machine's default send and
// receive folder), show the operator's programs and neither the working folder nor a temporary file the program
// made beside them.
#include "app/Program.h"
#include "app/frmTerminal.h"
#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "platform/FakeSerialPort.h"
#include "platform/ProgramFolders.h"
#include "platform/ui/WidgetPrompts.h"
#include "support/MachineKeys.h"
#include "support/ModalDriver.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QListView>
#include <QTest>
#include <gtest/gtest.h>

using namespace lumvo;

namespace {

// The names the dialog's list shows once its folder has been read (the program the folder always holds is
// among them then).
QStringList shownNames(QFileDialog& dialog, const QString& expected) {
    auto* list = dialog.findChild<QListView*>("listView");
    if (!list)
        return {};
    QStringList names;
    const QDeadlineTimer patience(10000);
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        names.clear();
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
            names << list->model()->index(row, 0, list->rootIndex()).data().toString();
    } while (!names.contains(expected) && !patience.hasExpired());
    // What the model adds after the first rows (it reads in the background) has come by now too.
    QApplication::processEvents();
    names.clear();
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
        names << list->model()->index(row, 0, list->rootIndex()).data().toString();
    return names;
}

} // namespace

TEST(WorkingFiles, TheFileDialogsOfTheMainWindowDoNotOfferThem) {
    test::TempProgramFolder folder;
    SaveSettingX("Settings", "RunBefore", "Yes");
    test::storeMachineKeys({{"KeepAlive", "0"}, {"DefaultToDirectories", "True"}});
    SaveSettingX("Machine1", "SendDirectory", folder.home());
    SaveSettingX("Machine1", "ReceiveDirectory", folder.home());
    folder.write("O1000.TXT", "%\nO1000\nM30\n%\n");
    platform::WidgetPrompts dialogs;
    platform::ServiceSlot<platform::Prompts> real(platform::services().prompts, &dialogs);
    Program::Options options;
    options.port = std::make_unique<platform::FakeSerialPort>();
    options.findProgram = [](const QString&) { return true; };
    Program program(std::move(options));
    program.start(QString());
    frmTerminal& window = program.terminal();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // What the program makes for itself: its working folder with a compare copy, and a temporary file it made
    // in the receive folder (a machine that keeps its temporary files there).
    for (const char* name : {"Lumvo.tmp", "temp1.tmp", "dnc1A2B.TMP"})
        folder.write(QStringLiteral("temp/") + name, "G0\n");
    SaveSettingX("Machine1", "UseLocalTemp", "0");
    const QString beside = GetTempName("dnc");
    SaveSettingX("Machine1", "UseLocalTemp", "1");
    ASSERT_EQ(QFileInfo(beside).absolutePath(), folder.home());

    for (const auto& [key, title] : {std::pair{Qt::Key_F9, "Open"}, {Qt::Key_F2, "Send"}, {Qt::Key_F4, "Receive"}}) {
        SCOPED_TRACE(title);
        test::ModalDriver driver;
        QStringList names;
        driver.then([&](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            ASSERT_NE(files, nullptr);
            files->selectNameFilter(files->nameFilters().last()); // all files
            names = shownNames(*files, "O1000.TXT");
            files->reject();
        });
        // The main window takes the keys again once the dialog before has gone.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, key);
        EXPECT_TRUE(driver.allStepsDone());
        EXPECT_TRUE(names.contains("O1000.TXT")) << names.join(' ').toStdString();
        EXPECT_TRUE(names.contains("lumvo-settings.ini")) << names.join(' ').toStdString();
        EXPECT_FALSE(names.contains("temp")) << names.join(' ').toStdString();
        EXPECT_FALSE(names.contains(QFileInfo(beside).fileName())) << names.join(' ').toStdString();
    }
}
