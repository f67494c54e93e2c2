/*
 * Exercises the main window's commands: the transfer log and the recent lists it feeds, the
 * program file dialog, the editor toolbar, drops on the Send button, the hot keys and the starts
 * of companion programs. The fixture builds a real window, and the tests drive it by its controls,
 * by key and drop events or by direct calls. Work that belongs to other windows or programs goes
 * through TerminalRoutes callbacks, which here record what they were asked. Prompts and file
 * dialogs take scripted answers, queued before the action in the order it will ask. Transfer mode,
 * machine section and stop flags are shared through programState(), so they are set before the
 * action that reads them.
 */
#include "TerminalServices.h"
#include "app/CompanionPrograms.h"
#include "app/TerminalEditorCommands.h"
#include "app/TerminalFileDrop.h"
#include "app/TerminalHotKeys.h"
#include "app/TerminalLauncherCommands.h"
#include "app/TerminalMachineLists.h"
#include "app/TerminalSendWindow.h"
#include "app/frmLogFile.h"
#include "app/frmProperties.h"
#include "app/frmTerminal.h"
#include "foundation/ProgramState.h"
#include "foundation/RecentFiles.h"
#include "foundation/modIniStorage.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

using namespace lumvo;
using platform::Answer;

namespace {

// Port double for the hot keys. Its port calls do nothing; the usb flag is the one thing a test
// varies, to see whether Esc may stop a send.
class SettingsPort final : public PropertiesPort {
public:
    int keepAliveDefaultValue() override { return 1; }
    // Both conditions must hold: with usb set, port 3 answers true and port 1 answers false. The 3
    // matches the "COM3" of portName(), so a caller that asks about another port is told it is no
    // USB adapter.
    bool isComPortUsb(int portNumber) override { return usb && portNumber == 3; }
    QString portName() override { return QStringLiteral("COM3"); }
    void closePortNow() override {}
    void openPortSilent() override {}
    void setBreakOutBoxLights() override {}
    bool usb = false;
};

// Owns the window and the command objects that work on it. Members are destroyed in reverse order,
// so the hot keys and editor commands go before the window they refer to, and the window goes
// before the port, prompts, clock and folder.
class CommandsTest : public ::testing::Test {
protected:
    // The settings file is named before the window is built, so that a setting read during
    // construction comes from this test's file. The command objects follow because they take the
    // finished window. The wall clock is fixed at 13:05:09 on 2024-12-15, the moment that the
    // expected log lines carry.
    void SetUp() override {
        programState().settingsFile = TheIni();
        platform::setProgramTitle(QStringLiteral("Lumvo"));
        window = std::make_unique<frmTerminal>();
        services.emplace(window.get());
        editorCommands.emplace(*window);
        hotKeys.emplace(*window, *editorCommands, &port);
        clock.setWall(QDateTime(QDate(2024, 12, 15), QTime(13, 5, 9)));
    }
    void TearDown() override { services.reset(); }

    // Stores one key in a machine's section, Machine1 unless told otherwise. It has to run before
    // the code under test reads the setting.
    void machine(const char* key, const QString& value, const char* section = "Machine1") {
        SaveSettingX(QString::fromLatin1(section), QString::fromLatin1(key), value);
    }
    // Creates the file and returns its full path, for tests that need a file that exists. A name
    // such as "nc/A.NC" places it in a subfolder; folder.file() alone gives a path without
    // creating anything.
    QString file(const char* name, const QByteArray& bytes = "O1\n") {
        folder.write(QString::fromLatin1(name), bytes);
        return folder.file(QString::fromLatin1(name));
    }
    // Sends the press straight to the window, whatever has the focus. sendEvent() is synchronous,
    // so the effects can be checked as soon as this returns.
    void key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, code, modifiers);
        QApplication::sendEvent(window.get(), &press);
    }

    // Declared first and therefore destroyed last, after everything that may still read or write
    // files in it.
    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    SettingsPort port;
    std::unique_ptr<frmTerminal> window;
    std::optional<TerminalEditorCommands> editorCommands;
    std::optional<TerminalHotKeys> hotKeys;
    std::optional<test::TerminalServices> services;
};

// ---- transfer log ----

TEST_F(CommandsTest, LogLineNamesMachineActionFileAndMoment) {
    // The alias holds a hyphen, but the expected lines read "Lathe 2": in the logged name it
    // becomes a blank, while " - " separates the fields. Machine5 gets no alias, so its line
    // starts with the section name.
    machine("Alias", "Lathe-2", "Machine3");
    struct Case {
        const char* section;
        // Mode 0 is logged as a send; both 2 and -1 are logged as a reception.
        int transferMode;
        const char* file;
        const char* line; // nullptr: nothing logged
    };
    // The last three rows end in .tmp in different letter cases. Such a file leaves no line in the
    // log and no entry in the recent lists.
    const Case cases[] = {
        {"Machine3", 0, "/nc/O1234.NC", "Lathe 2 - Send File To CNC - /nc/O1234.NC - 2024-12-15 13:05:09"},
        {"Machine3", 2, "/nc/O1235.NC", "Lathe 2 - File Received From CNC - /nc/O1235.NC - 2024-12-15 13:05:09"},
        {"Machine5", -1, "/nc/O1236.NC", "Machine5 - File Received From CNC - /nc/O1236.NC - 2024-12-15 13:05:09"},
        {"Machine3", 0, "/nc/O1237.tmp", nullptr},
        {"Machine3", 2, "/nc/O1238.TMP", nullptr},
        {"Machine3", 0, "/nc/O1239.Tmp", nullptr},
    };
    // Collected over all rows, because writeLogFile() appends: the log is compared once, as a
    // whole, after the loop. That also checks the order of the lines and their CR LF ends.
    QByteArray expected;
    for (const Case& c : cases) {
        programState().machineSection = QString::fromLatin1(c.section);
        programState().transferMode = c.transferMode;
        window->writeLogFile(QString::fromLatin1(c.file));
        if (c.line)
            expected += QByteArray(c.line) + "\r\n";
    }
    EXPECT_EQ(folder.read(QStringLiteral("lumvo.log")), expected);
    // The recent lists belong to the current machine. O1236 was received on Machine5 and so is
    // missing from Machine3's receive list. Places not used yet are read as empty strings, up to
    // four in all.
    programState().machineSection = QStringLiteral("Machine3");
    EXPECT_EQ(recentFiles("send"), (QStringList{"/nc/O1234.NC", "", "", ""}));
    EXPECT_EQ(recentFiles("receive"), (QStringList{"/nc/O1235.NC", "", "", ""}));
}

// The log's name is linked to /dev/full, where writes fail with ENOSPC. O1 fails and warns, O2
// fails silently, O3 is written to a real file and so makes a warning due again, and O4 fails and
// warns a second time.
TEST_F(CommandsTest, ALogThatCannotBeWrittenIsToldOnceUntilItWorksAgain) {
    // A full disk: every transfer goes on, the operator hears why once, and again only after the log worked.
    const QString log = folder.file(QStringLiteral("lumvo.log"));
    // The reason is taken from strerror() instead of being spelled out, so the expected text
    // matches in whatever language the system words it.
    const QString told = "The Transfer Log " + log +
                         " Could Not Be Written : " + QString::fromLocal8Bit(std::strerror(ENOSPC)) +
                         "\nThe Transfer Itself Goes On";
    programState().transferMode = 0;
    // Two answers for four writes: a third warning would find no answer, and a missing one would
    // leave an answer over for allAnswersUsed() to report.
    prompts.answer(Answer::Ok);
    prompts.answer(Answer::Ok);
    ASSERT_TRUE(QFile::link("/dev/full", log));
    window->writeLogFile("/nc/O1.NC");
    window->writeLogFile("/nc/O2.NC");
    EXPECT_EQ(prompts.texts(), QStringList{told});
    // Removes the link, not the device behind it, so the next write creates an ordinary log file.
    ASSERT_TRUE(QFile::remove(log));
    window->writeLogFile("/nc/O3.NC");
    EXPECT_TRUE(folder.read(QStringLiteral("lumvo.log")).contains("/nc/O3.NC"));
    ASSERT_TRUE(QFile::remove(log));
    ASSERT_TRUE(QFile::link("/dev/full", log));
    window->writeLogFile("/nc/O4.NC");
    EXPECT_EQ(prompts.texts(), (QStringList{told, told}));
    EXPECT_TRUE(prompts.allAnswersUsed());
    // The recent list is updated even though this file's log line could not be written.
    EXPECT_EQ(recentFiles("send").first(), "/nc/O4.NC");
}

// Two further writers of the log must follow the same rules as writeLogFile(): warn when the log
// cannot be written, append one line when it can, and skip .TMP files. O2 is written successfully
// in the first pass, so the second pass is due its own warning.
TEST_F(CommandsTest, StoppedReceptionAndSendEndLogTheirActionAndTellALogThatCannotBeWritten) {
    machine("Alias", "Lathe");
    programState().machineSection = QStringLiteral("Machine1");
    TerminalSendWindow sendWindow{*window};
    const QString log = folder.file(QStringLiteral("lumvo.log"));
    const QString told = "The Transfer Log " + log +
                         " Could Not Be Written : " + QString::fromLocal8Bit(std::strerror(ENOSPC)) +
                         "\nThe Transfer Itself Goes On";
    struct Case {
        // Wraps the two calls in one shape, since they differ: the stopped reception supplies its
        // own action text, while writeLogFileEnd() is given the action by its caller.
        std::function<void(const QString&)> write;
        const char* line;
    };
    const Case cases[] = {
        {[&](const QString& f) { window->writeStoppedReceptionLog(f); },
         "Lathe - File Received From CNC (Stopped) - /nc/O2.NC - 2024-12-15 13:05:09"},
        {[&](const QString& f) { sendWindow.writeLogFileEnd(f, "Send File To CNC (Stopped)"); },
         "Lathe - Send File To CNC (Stopped) - /nc/O2.NC - 2024-12-15 13:05:09"},
    };
    for (const Case& c : cases) {
        // Drops the prompts of the previous pass, so that the comparison below sees one warning
        // and not two.
        prompts.clear();
        prompts.answer(Answer::Ok);
        // The previous pass left a real log file behind, and a link cannot be made under a name
        // that is taken.
        QFile::remove(log);
        ASSERT_TRUE(QFile::link("/dev/full", log));
        c.write("/nc/O1.NC");
        EXPECT_EQ(prompts.texts(), QStringList{told}) << c.line;
        ASSERT_TRUE(QFile::remove(log));
        c.write("/nc/O2.NC");
        // Must add nothing, which is why the log below still holds exactly the O2 line.
        c.write("/nc/O3.TMP");
        EXPECT_EQ(folder.read(QStringLiteral("lumvo.log")), QByteArray(c.line) + "\r\n");
    }
}

// Follows six receptions through a list of four places. The fifth file pushes out A&B.NC and
// leaves 5, 4, 3, 2. Receiving 3.NC once more changes nothing: a file that is already listed keeps
// its place and is not entered twice.
TEST_F(CommandsTest, ReceivedFileGoesOnTopOfItsListAndMenuOnce) {
    programState().transferMode = 2;
    // A menu item without a wired command stays disabled, so the items need a handler, even an
    // empty one, before isEnabled() can say anything about the list.
    window->wireCommand("mnuRecentReceiveFile(1)", [] {});
    window->wireCommand("mnuRecentReceiveFile(2)", [] {});
    for (const char* name : {"/nc/A&B.NC", "/nc/2.NC", "/nc/3.NC", "/nc/4.NC", "/nc/5.NC", "/nc/3.NC"})
        window->writeLogFile(QString::fromLatin1(name));
    EXPECT_EQ(recentFiles("receive"), (QStringList{"/nc/5.NC", "/nc/4.NC", "/nc/3.NC", "/nc/2.NC"}));
    QAction* first = window->controls().menuItems.value("mnuRecentReceiveFile(1)");
    EXPECT_EQ(first->text(), "/nc/5.NC");
    EXPECT_TRUE(first->isEnabled());
    // Item 4 is not wired here and is still shown, since visibility follows the number of listed
    // files.
    EXPECT_TRUE(window->controls().menuItems.value("mnuRecentReceiveFile(4)")->isVisible());
    // Read back from the list, a path keeps its "&".
    window->writeLogFile("/nc/x&y.NC");
    // In a menu caption Qt takes a single "&" as the mark of a shortcut letter, so it is doubled
    // for display. The action's data holds the unchanged path, and that is the one to open files
    // with.
    EXPECT_EQ(first->text(), "/nc/x&&y.NC");
    EXPECT_EQ(first->data().toString(), "/nc/x&y.NC");
}

// ---- program file dialog ----

TEST_F(CommandsTest, ReadPurposesReturnExistingFilesAndRefuseMissingOnes) {
    // The first argument of OpenCNCFile() decides the filter, the start folder and whether the
    // dialog reads or writes. The four purposes tried here all read, so a single chosen file must
    // exist.
    const QString a = file("nc/A.NC"), b = file("nc/B.NC");
    machine("SendExtension1", "NC");
    machine("SendExtensionType1", "CNC Programs");
    machine("SendDirectory", folder.file("nc"));

    // A scripted dialog answer is the list of chosen paths; an empty list stands for Cancel.
    prompts.answerFiles({a});
    EXPECT_EQ(window->OpenCNCFile("SendDirectory", "Send CNC File To Mill"), a);
    const platform::FileDialogRequest& first = prompts.fileRequests.at(0);
    // The first part is built from the machine's extension and type keys, with the extension in
    // both cases: NC gives "*.NC *.nc". "All Files" is added after it.
    EXPECT_EQ(first.filter, "CNC Programs (*.NC *.nc);;All Files (*)");
    EXPECT_TRUE(first.multiple);
    EXPECT_FALSE(first.save);
    EXPECT_EQ(first.folder, folder.file("nc")); // DefaultToDirectories missing: the machine's folder

    // Several files: the folder and the names separated by NUL, not checked. Without the machine's folders
    // the system chooses where the dialog starts.
    machine("DefaultToDirectories", "False");
    prompts.answerFiles({a, folder.file("nc/gone.NC")});
    EXPECT_EQ(window->OpenCNCFile("*", "Open CNC File"), folder.file("nc") + QChar(0) + "A.NC" + QChar(0) + "gone.NC");
    EXPECT_EQ(prompts.fileRequests.back().folder, "");

    // A typed name that does not exist: the message, then the dialog again, reset to the start folder.
    machine("DefaultToDirectories", "True");
    prompts.answerFiles({folder.file("nc/C.NC")});
    prompts.answer(Answer::Ok);
    prompts.answerFiles({b});
    EXPECT_EQ(window->OpenCNCFile("Que", "Add File To Queue"), b);
    // filter() picks out the one message of interest, and value(0) yields an empty string instead
    // of an index error if it was never shown, so the failure stays readable.
    EXPECT_EQ(prompts.texts().filter("Does Not").value(0), folder.file("nc/C.NC") + " Does Not Exist!");
    EXPECT_EQ(prompts.fileRequests.back().folder, folder.file("nc"));
    EXPECT_EQ(prompts.fileRequests.back().fileName, "");

    // Cancel returns an empty string. Axis files start in the program's home folder, not the
    // machine's, and their filter offers no "All Files".
    prompts.answerFiles({});
    EXPECT_EQ(window->OpenCNCFile("AxisLoad", "Choose Axis File Name To Load"), "");
    EXPECT_EQ(prompts.fileRequests.back().filter, "Axis Files (*.AXS *.axs)");
    EXPECT_EQ(prompts.fileRequests.back().folder, folder.home() + "/");
    EXPECT_TRUE(prompts.allAnswersUsed());
}

TEST_F(CommandsTest, WritePurposesAskBeforeOverwritingOrCreating) {
    // First round: the existing file is chosen and overwriting is declined, so the dialog returns.
    // Second round: a new name is chosen and creating it is agreed, so that path is the result.
    // The answers are queued in exactly this alternation.
    const QString existing = file("recv/O1.NC");
    const QString fresh = folder.file("recv/O2.NC");
    prompts.answerFiles({existing});
    prompts.answer(Answer::No);
    prompts.answerFiles({fresh});
    prompts.answer(Answer::Yes);
    EXPECT_EQ(window->OpenCNCFile("ReceiveDirectory", "Receive CNC File"), fresh);
    EXPECT_EQ(prompts.texts().filter("OK To"), (QStringList{existing + " Already Exists : OK To OverWrite It?",
                                                            fresh + " Does Not Exist : OK To Create It?"}));
    const platform::FileDialogRequest& request = prompts.fileRequests.at(0);
    EXPECT_TRUE(request.save);
    EXPECT_FALSE(request.confirmOverwrite); // asked once, by the program
    EXPECT_FALSE(request.multiple);

    // Declining to create a file shows the dialog again.
    prompts.answerFiles({fresh});
    prompts.answer(Answer::No);
    prompts.answerFiles({existing});
    prompts.answer(Answer::Yes);
    EXPECT_EQ(window->OpenCNCFile("QueueReceive", "Choose Queue File Name To Save"), existing);
    // A queue file keeps its own filter, without the "All Files" choice that a program file gets.
    EXPECT_EQ(prompts.fileRequests.back().filter, "Queue Files (*.QUE *.que)");

    // No purpose of an unknown name ever takes a choice: only Cancel leaves.
    prompts.answerFiles({existing});
    prompts.answerFiles({});
    EXPECT_EQ(window->OpenCNCFile("Logs", "Pick"), "");
    // An unknown purpose falls back to the text file filter.
    EXPECT_EQ(prompts.fileRequests.back().filter, "Text Files (*.TXT *.txt);;All Files (*)");
    EXPECT_TRUE(prompts.allAnswersUsed());
}

TEST_F(CommandsTest, PresetsComeFromTheCallersUseNeverFromTheTitle) {
    const QString last = file("nc/LAST.NC");
    // Stored so that the ordinary send dialog below has something it could wrongly preset.
    machine("lastfilesent", last);
    // A machine named "Icebreaker Fanuc" presets nothing in an ordinary send dialog.
    prompts.answerFiles({});
    window->OpenCNCFile("SendDirectory", "Send CNC File To Icebreaker Fanuc");
    EXPECT_EQ(prompts.fileRequests.back().fileName, "");

    // Same purpose as before, but FileDialogUse::ToolBreak is passed, and now the last sent file
    // is filled in. The title plays no part in that choice.
    prompts.answerFiles({});
    window->OpenCNCFile("SendDirectory", "Send After Toolbreak To Mill", FileDialogUse::ToolBreak);
    EXPECT_EQ(prompts.fileRequests.back().fileName, last);

    // The rename window's proposal: its folder and name, kept on a repetition as the operator last chose.
    const QString taken = file("recv/O100.NC");
    // Has to be called before the dialog opens: FileDialogUse::FanucName takes its folder and file
    // name from here.
    window->presetFanucName(taken);
    prompts.answerFiles({taken});
    prompts.answer(Answer::No);
    prompts.answerFiles({});
    window->OpenCNCFile("ReceiveFanuc", "Name The Received Fanuc CNC File", FileDialogUse::FanucName);
    const auto& requests = prompts.fileRequests;
    // The list also holds the requests made earlier in this test, so the two of interest are
    // counted from its end. The first shows the proposal split into folder and name; the second,
    // after the refused overwrite, carries the full path that was chosen.
    EXPECT_EQ(requests[requests.size() - 2].folder, folder.file("recv/"));
    EXPECT_EQ(requests[requests.size() - 2].fileName, "O100.NC");
    EXPECT_EQ(requests.back().fileName, taken);
}

TEST_F(CommandsTest, FileDialogHidesAShownFindWindow) {
    // Counts calls of the hider. With findWindowShown false the dialog must not call it; with the
    // flag set it calls it once.
    int hidden = 0;
    window->setFindWindowHider([&hidden] { ++hidden; });
    prompts.answerFiles({});
    window->OpenCNCFile("SendDirectory", "Send");
    EXPECT_EQ(hidden, 0);
    programState().findWindowShown = true;
    prompts.answerFiles({});
    window->OpenCNCFile("SendDirectory", "Send");
    EXPECT_EQ(hidden, 1);
}

// ---- editor toolbar ----

TEST_F(CommandsTest, EditorToolbarRoutesToTheEditorWindows) {
    // The whole text is selected, line ends included, because the Find button passes the selection
    // on as the text to look for.
    window->controls().txtTerm.value(0)->SetText("G00 X1\nG01 Y2\n");
    window->controls().txtTerm.value(0)->SelectAll();
    // A window built without the editor windows has nothing to route to.
    const QString status = window->controls().lblStat.value(0)->text();
    for (int i = 0; i <= 5; ++i) {
        window->controls().btnToolBar2.value(i)->click();
        EXPECT_EQ(window->controls().lblStat.value(0)->text(), status) << i;
    }
    QStringList calls;
    bool closed = false;
    TerminalRoutes routes;
    routes.openFileInNewWindow = [&](const QString& f) { calls << "new:" + f; };
    routes.openFileIntoWindow = [&] { calls << "open"; };
    routes.saveWindowToFile = [&] { calls << "save"; };
    routes.closeMyFile = [&] { calls << "close"; };
    // Tells the window whether an editor really closed. While it answers false, as after a
    // declined save, the Close button must leave the caption alone.
    routes.windowClosed = [&](int w) { return closed && w == 0; };
    routes.showFindBox = [&](const QString& text, int mode) { calls << QString("find%1:%2").arg(mode).arg(text); };
    routes.printWindowSafely = [&](bool colours) { calls << QString("print:%1").arg(colours); };
    // The callbacks capture this test's locals by reference, while the window belongs to the
    // fixture and outlives them. They may be used only up to the end of the test body.
    window->setRoutes(routes);
    window->setWindowTitle("Lumvo [/nc/a.nc] ");
    for (int i = 0; i <= 5; ++i)
        window->controls().btnToolBar2.value(i)->click();
    // One entry for each button from 0 to 5, in order: New asks for a new window with an empty
    // name, Find passes the selection with mode 0, and Print passes false for colours.
    EXPECT_EQ(calls, (QStringList{"new:", "open", "save", "close", "find0:G00 X1\nG01 Y2\n", "print:0"}));
    EXPECT_EQ(window->windowTitle(), "Lumvo [/nc/a.nc] ");
    // Now window 0 counts as closed, so the same button resets the caption to the bare program
    // title.
    closed = true;
    window->controls().btnToolBar2.value(3)->click();
    EXPECT_EQ(window->windowTitle(), "Lumvo");
}

// ---- file drop on the Send button ----

TEST_F(CommandsTest, DropOnSendButtonSendsOneExistingFile) {
    // Both files exist, so the refusal of two files is due to their number and not to a missing
    // path.
    const QString a = file("nc/A.NC"), b = file("nc/B.NC");
    QStringList sent;
    TerminalRoutes routes;
    routes.sendFileNoWindow = [&sent](const QString& f) { sent << f; };
    window->setRoutes(routes);
    window->wireCommand("btnToolBar(0)", [] {}); // a disabled button takes no drop
    TerminalFileDrop sendDrop(*window);
    const char* const invalid = "Don't Think This Is A Valid Filetype Bud !";
    // One drop with the transfer mode at that moment, the message it should bring and the file it
    // should send. A drop during a send or with the debug terminal open, and a drop of a missing
    // file, are ignored without a message.
    struct Case {
        QList<QUrl> urls;
        QString text;
        int transferMode;
        const char* message; // nullptr: none
        QString sent;        // empty: nothing sent
    };
    const Case cases[] = {
        {{QUrl::fromLocalFile(a)}, {}, -1, nullptr, a},
        {{QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)},
         {},
         -1,
         "You Can't Drag And Send More Than One File At A Time",
         {}},
        {{}, "G00 X10", -1, invalid, {}},
        {{QUrl("https://example.org/O1.NC")}, {}, -1, invalid, {}},
        {{}, {}, -1, invalid, {}},                      // neither text nor files
        {{QUrl::fromLocalFile(a)}, {}, 0, nullptr, {}}, // a send runs
        {{QUrl::fromLocalFile(a)}, {}, 1, nullptr, {}}, // the debug terminal is open
        {{QUrl::fromLocalFile(folder.file("nc/gone.NC"))}, {}, -1, nullptr, {}},
    };
    for (const Case& c : cases) {
        prompts.clear();
        sent.clear();
        programState().transferMode = c.transferMode;
        // Set before each drop, to show that a drop which starts a send switches binary transfer
        // off and a refused one leaves it as it was.
        programState().binaryTransfer = true;
        QMimeData data;
        if (!c.urls.isEmpty())
            data.setUrls(c.urls);
        if (!c.text.isEmpty())
            data.setText(c.text);
        // Gives the drop a format that is neither text nor a file list, which differs from
        // dropping nothing at all.
        if (c.urls.isEmpty() && c.text.isEmpty())
            data.setData("image/png", "x");
        // An answer is queued just for the rows that show a message, so an unexpected prompt has
        // no answer waiting.
        if (c.message)
            prompts.answer(Answer::Ok);
        sendDrop.btnToolBarDrop(0, &data);
        EXPECT_EQ(prompts.texts(), c.message ? QStringList{c.message} : QStringList{}) << c.sent.toStdString();
        EXPECT_EQ(sent, c.sent.isEmpty() ? QStringList{} : QStringList{c.sent});
        EXPECT_EQ(programState().binaryTransfer, c.sent.isEmpty());
    }
    QMimeData one;
    one.setUrls({QUrl::fromLocalFile(a)});
    // Dragged in and dropped as the desktop does it.
    programState().transferMode = -1;
    sent.clear();
    // A widget must accept the drag on entering before the desktop will deliver a drop to it. Here
    // both events are sent by hand, so the acceptance is checked separately.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &one, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->controls().btnToolBar.value(0), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &one, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->controls().btnToolBar.value(0), &drop);
    EXPECT_EQ(sent, QStringList{a});
    // No other button takes drops.
    sent.clear();
    // The handler is given the button's index and acts for 0. The checks below show that button 1
    // is not open to drops in the first place.
    sendDrop.btnToolBarDrop(1, &one);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(window->controls().btnToolBar.value(0)->acceptDrops());
    EXPECT_FALSE(window->controls().btnToolBar.value(1)->acceptDrops());
}

// ---- hot keys ----

TEST_F(CommandsTest, EscStopsEverythingButASendThroughAUsbAdapter) {
    // The row {0, true} is the one where Esc does nothing: a send through a USB adapter. A
    // reception through the same adapter, {2, true}, is stopped like the others.
    struct Case {
        int transferMode;
        bool usb;
        bool stops;
    };
    const Case cases[] = {{-1, false, true}, {-1, true, true}, {0, false, true}, {0, true, false}, {2, true, true}};
    for (const Case& c : cases) {
        programState().transferMode = c.transferMode;
        // Esc sets these flags and does not clear them, so without the reset a row that should not
        // stop would still see the previous row's true.
        programState().stopRequested = false;
        programState().toolCancelled = false;
        port.usb = c.usb;
        key(Qt::Key_Escape);
        EXPECT_EQ(programState().stopRequested, c.stops) << c.transferMode << c.usb;
        EXPECT_EQ(programState().toolCancelled, c.stops) << c.transferMode << c.usb;
    }
}

// Esc is sent first to an open menu, then to the menu bar, and last to the window itself. Only the
// last may reach the hot key that stops the running send.
TEST_F(CommandsTest, EscThatLeavesAMenuLeavesTheSendRunning) {
    window->show();
    window->activateWindow();
    QApplication::processEvents();
    programState().transferMode = 0;
    port.usb = false;
    QMenu* menu = window->menuBar()->actions().first()->menu();
    ASSERT_NE(menu, nullptr);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);

    // Esc to an open menu closes it; Esc to the menu bar (which keeps the focus after the menu closed) leaves it.
    menu->popup(window->mapToGlobal(QPoint(10, 10)));
    QApplication::processEvents();
    QApplication::sendEvent(menu, &esc);
    window->menuBar()->setFocus();
    QApplication::sendEvent(window->menuBar(), &esc);
    EXPECT_FALSE(programState().stopRequested);
    EXPECT_FALSE(programState().toolCancelled);

    // Esc in the window itself still stops the send.
    window->setFocus();
    key(Qt::Key_Escape);
    EXPECT_TRUE(programState().stopRequested);
    // Puts the shared mode back to idle, the state in which the window accepts being closed.
    programState().transferMode = -1;
}

TEST_F(CommandsTest, CtrlTabSelectsTheNextVisibleTabAndWrapsFromTabOne) {
    // The cases count on the editor's own tab at index 0 and on the four added here at 1 to 4.
    QTabWidget* tabs = window->controls().SSTab1;
    for (int i = 1; i <= 4; ++i)
        tabs->addTab(new QWidget, QString("O%1").arg(i));
    struct Case {
        QList<int> hidden;
        int from;
        int to;
    };
    // From tab 4 the search wraps to 1 and passes over 0. Hidden tabs are skipped: with 2 hidden,
    // tab 1 leads to 3; with 1 hidden, tab 4 leads to 2. With all four hidden, tab 0 stays
    // current.
    const Case cases[] = {
        {{}, 0, 1}, {{2}, 1, 3}, {{}, 4, 1}, {{1}, 4, 2}, {{4}, 3, 1}, {{1, 2, 3, 4}, 0, 0},
    };
    for (const Case& c : cases) {
        // Sets every tab on each row, since the previous row may have hidden some. The start tab
        // is selected afterwards, because Qt moves the selection when the current tab gets hidden.
        for (int i = 1; i <= 4; ++i)
            tabs->setTabVisible(i, !c.hidden.contains(i));
        tabs->setCurrentIndex(c.from);
        key(Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(tabs->currentIndex(), c.to) << c.from;
    }
}

TEST_F(CommandsTest, FindKeysAndF1) {
    // Ctrl+F opens the find box in mode 0, with empty text because nothing is selected yet. Ctrl+H
    // uses mode 1 and carries the selection made in between. The plain F leaves no entry, and
    // Shift+F1 asks for the window's help topic.
    QStringList calls;
    TerminalRoutes routes;
    routes.showFindBox = [&](const QString& text, int mode) { calls << QString("find%1:%2").arg(mode).arg(text); };
    window->setRoutes(routes);
    window->setShowHelp([&](const QString& helpWindow, const QString& topic) { calls << helpWindow + ":" + topic; });
    window->controls().txtTerm.value(0)->SetText("G00 X1\n");
    key(Qt::Key_F, Qt::ControlModifier);
    window->controls().txtTerm.value(0)->SelectAll();
    key(Qt::Key_H, Qt::ControlModifier);
    key(Qt::Key_F); // without Ctrl: an ordinary letter
    key(Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(calls, (QStringList{"find0:", "find1:G00 X1\n", "o:frmTerminal.htm"}));
}

// ---- launchers ----

class LauncherTest : public CommandsTest {
protected:
    // Adds the companion folder and the start callback to the base setup, which has to run first
    // because it creates the window that both are given to.
    void SetUp() override {
        CommandsTest::SetUp();
        // An empty file is enough: the launcher checks that the program exists, and the start
        // itself goes to the callback below.
        folder.write("bin/lumvo-ftp", "");
        routes.companionFolder = folder.file("bin");
        routes.startProgram = [this](const QString& program, const QStringList& arguments) {
            // Arguments are joined with "|", so a call that wrongly split its argument in two
            // would show up in the recorded text.
            started << program + " " + arguments.join("|");
            return startSucceeds;
        };
        window->setRoutes(routes);
        launchers.emplace(*window);
        // Machine 2 hidden: the second shown machine is machine 3.
        QVector<QPair<QString, int>> list;
        // Item data 0 hides a machine and -1 shows it.
        for (int n = 1; n <= 64; ++n)
            list.append({QString("Machine%1").arg(n), n == 2 ? 0 : -1});
        setMachineList(window->controls(), list);
        // Fills the visible list from the full one, so it must come after setMachineList(). Index
        // 1 of the result is machine 3, the "3" in the expected FTP arguments.
        seedVisibleCNC(window->controls());
        window->controls().cmbCNCVisible->setCurrentIndex(1);
    }
    // trigger() does nothing on a disabled action, so this also fails to start anything when the
    // item is off.
    void click(const char* item) { window->controls().menuItems.value(item)->trigger(); }
    // The record expected for an FTP start: program path, one blank, then the single argument.
    QString ftp(const QString& argument) const { return folder.file("bin/lumvo-ftp") + " " + argument; }

    TerminalRoutes routes;
    std::optional<TerminalLauncherCommands> launchers;
    QStringList started;
    bool startSucceeds = true;
};

// The argument reads ?file?machine?direction?settings. Receiving gives "?!?3?D?" and the settings
// path: "!" where no file is named, machine 3, direction D. Sub-item 1 does the same with U, and
// sub-item 0 puts the editor's file in place of the "!".
TEST_F(LauncherTest, FtpProgramGetsOneArgumentWithItsFourFields) {
    const QString settings = programState().settingsFile;
    const QString saved = file("nc/O1 A.NC");
    window->controls().txtTerm.value(0)->SetTag(saved);
    click("mnuFTPReceive");
    click("mnuFTPSub(1)");
    click("mnuFTPSub(0)");
    EXPECT_EQ(started, (QStringList{ftp("?!?3?D?" + settings), ftp("?!?3?U?" + settings),
                                    ftp("?" + saved + "?3?U?" + settings)}));
    EXPECT_TRUE(prompts.texts().isEmpty());

    // A window never saved has nothing to upload.
    started.clear();
    window->controls().txtTerm.value(0)->SetTag("");
    click("mnuFTPSub(0)");
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(prompts.texts().isEmpty());
}

// The replay object starts nothing itself; it hands direction and file to the ftpLaunch callback,
// joined here to the real launcher. The machine number comes from the current selection, 3, and
// not from the log.
TEST_F(LauncherTest, TheLogRepeatStartsTheFtpProgramForTheLoggedFileOnTheCurrentMachine) {
    const QString settings = programState().settingsFile;
    const QString logged = file("nc/O7 B.NC");
    TerminalLogReplay replay(*window);
    replay.ftpLaunch = [this](const QString& direction, const QString& file) { launchers->ftpLaunch(direction, file); };
    replay.startFtp("U", logged);
    replay.startFtp("D", logged);
    EXPECT_EQ(started, (QStringList{ftp("?" + logged + "?3?U?" + settings), ftp("?" + logged + "?3?D?" + settings)}));
    // A logged file that has gone starts nothing and says nothing.
    replay.startFtp("U", folder.file("nc/gone.NC"));
    EXPECT_EQ(started.size(), 2);
    EXPECT_TRUE(prompts.texts().isEmpty());
}

// Three ways to fail, each with its own message. "?" separates the fields of the argument, so a
// path that holds one would be split wrongly and is refused before any start.
TEST_F(LauncherTest, FtpStartsThatCannotBeMadeSaySo) {
    window->controls().txtTerm.value(0)->SetTag(file("nc/what?.NC"));
    prompts.answer(Answer::Ok);
    click("mnuFTPSub(0)");
    EXPECT_TRUE(started.isEmpty());
    EXPECT_TRUE(prompts.lastText().startsWith("The FTP Program Cannot Be Given A Path That Holds \"?\""));

    // The start is attempted, and recorded, but reports failure.
    startSucceeds = false;
    prompts.answer(Answer::Ok);
    click("mnuFTPReceive");
    EXPECT_EQ(prompts.lastText(), "Failed To Shell FTP Program");

    // With the program file gone, the launcher stops at its own check and does not call
    // startProgram.
    QFile::remove(folder.file("bin/lumvo-ftp"));
    prompts.answer(Answer::Ok);
    click("mnuFTPReceive");
    EXPECT_EQ(prompts.lastText(), "The FTP Program Is Not Installed : " + folder.file("bin/lumvo-ftp"));
    EXPECT_EQ(started.size(), 1); // only the start that failed was tried
}

// Shows that the answer decides about saving and not about sending: the FTP program starts in all
// three rows, even after No or a save that did not happen.
TEST_F(LauncherTest, ChangedWindowIsSavedFirstOnlyWhenTheOperatorSaysSo) {
    const QString saved = file("nc/O2.NC");
    platform::EditControl* editor = window->controls().txtTerm.value(0);
    int saves = 0;
    bool saveWorks = true;
    routes.saveWindowToFile = [&] {
        ++saves;
        // SetSavePoint() is what marks the editor as unchanged. Skipping it imitates a Save As
        // that the operator cancelled.
        if (saveWorks)
            editor->SetSavePoint();
    };
    // Hands the routes over again, so that the window gets the save callback added here.
    window->setRoutes(routes);
    struct Case {
        Answer answer;
        bool saveWorks;
        int saves;
        bool changedAfter;
    };
    const Case cases[] = {
        {Answer::No, true, 0, true},
        {Answer::Yes, true, 1, false},
        {Answer::Yes, false, 1, true}, // a cancelled Save As keeps the window marked changed
    };
    for (const Case& c : cases) {
        editor->SetText("O2\n");
        editor->SetTag(saved);
        // The edit comes after text and tag are set, since it is what leaves the window marked as
        // changed. CanUndo() reads that mark back after the click.
        editor->ReplaceLine(1, "G00 X10");
        saves = 0;
        saveWorks = c.saveWorks;
        started.clear();
        prompts.answer(c.answer);
        click("mnuFTPSub(0)");
        EXPECT_EQ(prompts.lastText(), "The Data Has Changed In File\n" + saved + "\nSave Changes Before Sending ?");
        EXPECT_EQ(saves, c.saves);
        EXPECT_EQ(editor->CanUndo(), c.changedAfter);
        EXPECT_EQ(started, QStringList{ftp("?" + saved + "?3?U?" + programState().settingsFile)});
    }
}

// With no file in the editor the program starts without arguments, recorded as its path and a
// blank. With a tag, the path is passed as it stands; this test creates no such file.
TEST_F(LauncherTest, DatabaseGetsTheEditorsFileAsItsOnlyArgument) {
    click("mnuDatabse");
    window->controls().txtTerm.value(0)->SetTag("/nc/O3.NC");
    click("mnuDatabse");
    EXPECT_EQ(started, (QStringList{databaseProgram() + " ", databaseProgram() + " /nc/O3.NC"}));
}

} // namespace
