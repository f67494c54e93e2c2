// The browse window offscreen against a real FTP server on 127.0.0.1, with scripted prompts.
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/FolderFileWidgets.h"
#include "ftp/FtpMain.h"
#include "ftp/FtpWindows.h"
#include "ftp/Splitter.h"
#include "ftp/frmSplash.h"
#include "ftp/frmmain.h"
#include "platform/CurlFtpClient.h"
#include "platform/ProgramFolders.h"

#include "support/CutCaptions.h"
#include "support/FtpTestServer.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace lumvo;
using namespace lumvo::ftp;
using test::FtpTestServer;

namespace {

// Reads the rows in the order shown, so the same helper serves both for the contents of a pane and
// for its order after a column click. Index 0 is the file name, 1 the size and 2 the date.
QStringList column(const QTreeWidget* list, int index = 0) {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(index);
    return texts;
}

// The keys of a node's children, sorted (the server names its folders in its own order).
QStringList children(const QTreeWidgetItem* node) {
    QStringList keys;
    for (int i = 0; i < node->childCount(); ++i)
        keys << node->child(i)->data(0, KeyRole).toString();
    keys.sort();
    return keys;
}

// Looks at the direct children only and returns nullptr when none has the key. Keys are full
// remote paths with a closing slash, such as "/PROGS/", so the plain folder name would not match.
QTreeWidgetItem* childNode(QTreeWidgetItem* node, const QString& key) {
    for (int i = 0; i < node->childCount(); ++i)
        if (node->child(i)->data(0, KeyRole).toString() == key)
            return node->child(i);
    return nullptr;
}

// Splitting an empty pane still gives one empty string, so first() and last() have something to
// return even before a line was written.
QStringList infoLines(const frmmain& window) {
    return window.txtInfo->toPlainText().split(QLatin1Char('\n'));
}

// The [ftp] section as the file holds it, from its header to the end.
QByteArray ftpSection(const QString& settings) {
    QFile file(settings);
    // A file that can't be opened gives the same empty result as one without the section, and
    // either then fails the comparison with a fixture that has content.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf("[ftp]");
    return at < 0 ? QByteArray() : bytes.mid(at);
}

// Holds one test server, one client and the windows built on them. A test puts its files in place
// first, then calls open(), which writes the settings, connects and loads the window. What the
// panes show at first therefore depends on what was written before that call.
class BrowseWindow : public testing::Test {
protected:
    void SetUp() override {
        // A prompt the test didn't expect is answered with Ok instead of stopping the run. It is
        // still recorded, so the tests check prompts.seen() or prompts.texts() where the number of
        // messages matters.
        prompts.setDefaultAnswer(platform::Answer::Ok);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // server that didn't start. TearDown still runs and must cope with empty pointers.
        ASSERT_TRUE(server.started());
        local = folder.root() + QStringLiteral("/send");
        QDir().mkpath(local);
        QDir().mkpath(folder.root() + QStringLiteral("/receive"));
        settings = folder.file(QStringLiteral("lumvo-settings.ini"));
    }
    void TearDown() override {
        // The window was built on *program, so it has to go first.
        window.reset();
        program.reset();
        // The program state is shared by the whole process. Without this the next test would begin
        // with the path of a settings file from this test's temporary folder.
        programState().settingsFile.clear();
    }

    // Machine 1 of the given settings file, reaching the test server.
    void machine(const QString& settingsFile, const QString& initialFolder) {
        // Set before the first save, so that the keys below go into the file that the command line
        // names later.
        programState().settingsFile = settingsFile;
        const QString section = QStringLiteral("Machine1");
        SaveSettingX(section, QStringLiteral("ftp"), QStringLiteral("127.0.0.1"));
        SaveSettingX(section, QStringLiteral("port"), server.port());
        SaveSettingX(section, QStringLiteral("username"), server.options().user);
        SaveSettingX(section, QStringLiteral("password"), server.options().password);
        SaveSettingX(section, QStringLiteral("initialfolder"), initialFolder);
        // The extension becomes the first entry of the filter box, "*.NC", which is why files with
        // other endings stay out of the lists until a test changes the filter.
        SaveSettingX(section, QStringLiteral("SendExtension1"), QStringLiteral("NC"));
        SaveSettingX(section, QStringLiteral("ReceiveExtension1"), QStringLiteral("NC"));
        // Takes the value of local at this moment. A test that wants another send folder has to
        // change local before it calls open().
        SaveSettingX(section, QStringLiteral("SendDirectory"), local);
        SaveSettingX(section, QStringLiteral("ReceiveDirectory"), folder.root() + QStringLiteral("/receive"));
    }

    // Fills the file with the letter x, so a test knows both its exact size and the bytes that
    // must arrive on the server.
    void writeLocal(const QString& name, qsizetype size) const {
        QFile file(local + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
    }

    // Connects and loads the browse window as the connect window does, then shows it.
    void open(char direction, const QString& initialFolder = QStringLiteral("/"), QString settingsFile = {}) {
        if (settingsFile.isEmpty())
            settingsFile = settings;
        // Written before connecting, since connectToCnc needs the address, port, user and password
        // of this machine.
        machine(settingsFile, initialFolder);
        // The fields are separated by question marks. Each arg() call fills the lowest marker
        // still left, so 'U' and settings.ini give "?!?1?U?settings.ini".
        const ParsedCommandLine parsed =
            parseFtpCommandLine(QStringLiteral("?!?1?%1?%2").arg(QChar::fromLatin1(direction)).arg(settingsFile));
        ASSERT_EQ(parsed.outcome, ParsedCommandLine::Outcome::Run);
        FtpProgramValues values = parsed.values;
        values.fileFilter = fileFilterFor(values);
        program = std::make_unique<FtpProgram>(values, client);
        program->progressStartDelayMs = 0;
        ASSERT_TRUE(program->connectToCnc());
        reopen();
    }

    // A fresh browse window on the same connection (the previous one unloaded).
    void reopen() {
        // The old window is destroyed before the new one is built, so two browse windows never
        // exist on the same program at once and the new one loads whatever layout the settings
        // hold by then.
        window.reset();
        window = std::make_unique<frmmain>(*program);
        // A plain pointer that doesn't own the window. It has to be set again for each new window,
        // and before Form_Load, so that the program doesn't refer to the one just destroyed while
        // the new one loads.
        program->browse = window.get();
        window->Form_Load();
        window->showConnected();
        window->show();
    }

    // The order of these members matters, because C++ destroys them in reverse: the window goes
    // before the program, the program before the client, and the temporary folder last, after
    // everything that may still use files in it.
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    FtpTestServer server;
    platform::CurlFtpClient client;
    std::unique_ptr<FtpProgram> program;
    std::unique_ptr<frmmain> window;
    QString settings;
    QString local;
};

} // namespace

// The name of the settings file picks the edition and the direction letter picks the rest. Each
// case gets the same send and receive folders in its settings, yet with shop.ini the window is
// expected to stay in the program folder.
TEST_F(BrowseWindow, EditionAndDirectionChooseCaptionFolderAndButtons) {
    struct Case {
        const char* settingsName;
        char direction;
        const char* caption;
        const char* folder; // "send", "receive" or "" for the program folder
        bool send, receive;
        // At 15 twips to the pixel, 1635 is 109 pixels, 1575 is 105 and 60 is 4. When sending, the
        // hidden Receive button and Quit share one position; when receiving, Receive stands at the
        // left with Quit beside it.
        int receiveLeft, quitLeft; // twips
    };
    const Case cases[] = {
        {"lumvo-settings.ini", 'U', "Lumvo FTP File Transfer System", "send", true, false, 1635, 1635},
        {"lumvo-settings.ini", 'D', "ftp", "receive", false, true, 60, 1575},
        {"TOLVAN.ini", 'U', "Lumvo FTP File Transfer System", "send", true, false, 1635, 1635},
        {"shop.ini", 'U', "FTP File Transfer System", "", true, false, 1635, 1635},
        {"shop.ini", 'D', "ftp", "", false, true, 60, 1575},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.settingsName) + " " + c.direction);
        open(c.direction, QStringLiteral("/"), folder.root() + QLatin1Char('/') + QString::fromLatin1(c.settingsName));
        EXPECT_EQ(window->windowTitle(), QString::fromLatin1(c.caption));
        // The first character of an empty string is the terminating zero, so "" selects the
        // program folder.
        const QString expected =
            *c.folder ? folder.root() + QLatin1Char('/') + QString::fromLatin1(c.folder) : platform::programFolder();
        EXPECT_EQ(window->Dir1->currentFolder(), expected);
        // localFolder() ends in a slash so that a file name can be appended directly, while the
        // folder list reports the path without one.
        EXPECT_EQ(window->localFolder(), expected + QLatin1Char('/'));
        // isVisible() is true only when the window itself is on screen too, so these checks depend
        // on the show() at the end of reopen().
        EXPECT_EQ(window->btnToolBar[0]->isVisible(), c.send);
        EXPECT_EQ(window->btnToolBar[1]->isVisible(), c.receive);
        EXPECT_TRUE(window->btnToolBar[2]->isVisible());
        EXPECT_EQ(window->btnToolBar[1]->x(), twipsToPixels(c.receiveLeft));
        EXPECT_EQ(window->btnToolBar[2]->x(), twipsToPixels(c.quitLeft));
        EXPECT_EQ(window->statusBarText(2), QStringLiteral("On-line"));
        // The client is shared by all the cases, so the connection is ended before the next open()
        // logs on again.
        client.disconnect();
    }
}

TEST_F(BrowseWindow, ALocalFolderWithFilesSelectsTheFirstAndAnEmptyOneDisablesSend) {
    QDir().mkpath(local + QStringLiteral("/empty"));
    // The names are chosen to show that case is ignored. By character code "B.NC" (66) would come
    // before "a.nc" (97), but the pane must list a.nc first, and the "*.NC" filter must accept the
    // lower-case ending.
    writeLocal(QStringLiteral("B.NC"), 3);
    writeLocal(QStringLiteral("a.nc"), 4);
    writeLocal(QStringLiteral("NOTES.TXT"), 5);
    open('U');
    EXPECT_EQ(column(window->ListView1), QStringList({QStringLiteral("a.nc"), QStringLiteral("B.NC")}));
    EXPECT_EQ(window->ListView1->topLevelItem(0)->data(0, ImageRole).toInt(), fileIconIndex);
    EXPECT_EQ(window->selectedLocalFiles().size(), 1);
    EXPECT_EQ(window->selectedLocalFiles()[0].name, QByteArray("a.nc"));
    EXPECT_EQ(window->selectedLocalFiles()[0].size, 4);
    EXPECT_TRUE(window->btnToolBar[0]->isEnabled());

    // The folder "empty" has no file to select, so Send must go grey. Going back to the first
    // folder below must select a file and enable the button again without any click.
    ASSERT_TRUE(window->Dir1->showFolder(local + QStringLiteral("/empty")));
    EXPECT_EQ(window->ListView1->topLevelItemCount(), 0);
    EXPECT_TRUE(window->selectedLocalFiles().isEmpty());
    EXPECT_FALSE(window->btnToolBar[0]->isEnabled());

    ASSERT_TRUE(window->Dir1->showFolder(local));
    EXPECT_EQ(window->selectedLocalFiles().size(), 1);
    EXPECT_TRUE(window->btnToolBar[0]->isEnabled());
    EXPECT_EQ(window->statusBarText(1), QStringLiteral("Ready..."));
}

TEST_F(BrowseWindow, BothFileListsShowTheirWholeNamesSizesAndDatesAtEveryDesktopFontSize) {
    writeLocal(QStringLiteral("O1000-FLANGE-SECOND-OPERATION.NC"), 991234);
    // Opened for reading and writing because Qt empties a file that is opened for writing alone,
    // and the size set above would be lost. The file has to be open for setFileTime to work.
    QFile written(local + QStringLiteral("/O1000-FLANGE-SECOND-OPERATION.NC"));
    ASSERT_TRUE(written.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        written.setFileTime(QDateTime(QDate(2026, 12, 17), QTime(22, 29, 38)), QFileDevice::FileModificationTime));
    written.close();
    server.write(QStringLiteral("O2000-FLANGE-SECOND-OPERATION.NC"), QByteArray(1234567, 'y'));
    test::atDesktopFontSizes([&](int) {
        open('U');
        for (QTreeWidget* list : {window->ListView1, window->ListView2}) {
            ASSERT_EQ(list->topLevelItemCount(), 1) << list->objectName().toStdString();
            for (int column = 0; column < 3; ++column) {
                // Kept before the next call, which overwrites the width. The test then compares
                // the width the window chose with the width the column needs at this font size.
                const int shown = list->header()->sectionSize(column);
                list->resizeColumnToContents(column); // as wide as its contents and its heading ask
                EXPECT_GE(shown, list->header()->sectionSize(column))
                    << list->objectName().toStdString() << " column " << column << ": "
                    << list->topLevelItem(0)->text(column).toStdString();
            }
        }
    });
}

TEST_F(BrowseWindow, AConfiguredFolderThatDoesNotExistLeavesTheFolderListWhereItWas) {
    // Changed after SetUp made the usual folder and before open() writes the settings, so
    // SendDirectory names a folder that was never created.
    local = folder.root() + QStringLiteral("/no-such-folder");
    open('U');
    EXPECT_EQ(window->Dir1->currentFolder(), platform::programFolder());
}

TEST_F(BrowseWindow, AStartingPointThatCannotBeReadReturnsToTheProgramFolder) {
    open('U');
    // The second starting point is a path that doesn't exist, as when a drive has been pulled out.
    // Its selection must give one message, put both lists back, and leave the pane enabled.
    window->Drive1->setPoints({QStringLiteral("/"), folder.root() + QStringLiteral("/unplugged")});
    window->Drive1->setCurrentIndex(1);
    window->Drive1_Change();
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_EQ(prompts.seen()[0].icon, platform::Icon::Exclamation);
    EXPECT_TRUE(prompts.lastText().contains(QStringLiteral("/unplugged")));
    EXPECT_EQ(window->Dir1->currentFolder(), platform::programFolder());
    EXPECT_EQ(window->Drive1->currentPoint(), QStringLiteral("/"));
    EXPECT_TRUE(window->Picture1->isEnabled());
}

// One toggle serves every column and flips at each click. While it is clear, names sort descending
// and sizes ascending; while it is set, sizes sort descending. The first click, on the names,
// therefore makes the first click on Size give the largest first.
TEST_F(BrowseWindow, SizesSortAsNumbersAndTheSharedToggleTurnsEveryClick) {
    writeLocal(QStringLiteral("A.NC"), 900);
    writeLocal(QStringLiteral("B.NC"), 10000);
    writeLocal(QStringLiteral("C.NC"), 25);
    open('U');
    window->ListView_ColumnClick(window->ListView1, 0); // the first click of all: names descending
    EXPECT_EQ(column(window->ListView1), QStringList({"C.NC", "B.NC", "A.NC"}));
    window->ListView_ColumnClick(window->ListView1, 1);
    EXPECT_EQ(column(window->ListView1, 1), QStringList({"10000", "900", "25"}));
    window->ListView_ColumnClick(window->ListView1, 1);
    // Sorted as text the ascending order would be 10000, 25, 900, so this order proves that the
    // sizes are compared as numbers.
    EXPECT_EQ(column(window->ListView1, 1), QStringList({"25", "900", "10000"}));
    window->ListView_ColumnClick(window->ListView1, 1);
    EXPECT_EQ(column(window->ListView1, 1), QStringList({"10000", "900", "25"}));

    reopen(); // a new window starts with the toggle clear: Size sorts ascending first
    window->ListView_ColumnClick(window->ListView1, 1);
    EXPECT_EQ(column(window->ListView1, 1), QStringList({"25", "900", "10000"}));
}

TEST_F(BrowseWindow, DatesSortAsDatesOfTheLocaleInTheirOwnFormat) {
    // A default-constructed QLocale is a copy of the current default, kept here to be put back at
    // the end.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); // short dates "M/d/yy"
    struct File {
        const char* name;
        QDate date;
    };
    // Older than half a year: the server lists their dates with the year.
    for (const File& f : {File{"OCT.NC", {2024, 10, 2}}, File{"SEP.NC", {2024, 9, 30}}, File{"FEB.NC", {2025, 2, 1}}}) {
        const QString name = QString::fromLatin1(f.name);
        server.write(name, "x");
        QFile file(server.root() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Noon in UTC keeps the calendar day the same in time zones up to eleven hours either
        // side. The hour itself is lost, because a listing that gives the year gives no time,
        // hence the 00:00 expected below.
        ASSERT_TRUE(file.setFileTime(QDateTime(f.date, QTime(12, 0), Qt::UTC), QFileDevice::FileModificationTime));
    }
    open('D');
    window->ListView_ColumnClick(window->ListView2, 2);
    // As text "10/2/24" would come first and "9/30/24" last. The expected order runs from
    // September 2024 to February 2025, which only a comparison of real dates gives.
    EXPECT_EQ(column(window->ListView2, 2), QStringList({"9/30/24 00:00", "10/2/24 00:00", "2/1/25 00:00"}));
    window->ListView_ColumnClick(window->ListView2, 2);
    EXPECT_EQ(column(window->ListView2), QStringList({"FEB.NC", "OCT.NC", "SEP.NC"}));
    // The default locale belongs to the whole process and would otherwise change the date texts in
    // later tests.
    QLocale::setDefault(previous);
}

TEST_F(BrowseWindow, TheTreeHoldsTheRemoteFoldersAndAnOpenedOneIsListedAfresh) {
    server.write(QStringLiteral("TOP.NC"), "t");
    server.write(QStringLiteral("PROGS/O1.NC"), "1");
    // A file inside is what makes the folder exist on the server. The name "keep" has no NC
    // ending, so it stays out of the file list.
    server.write(QStringLiteral("PROGS/OLD/keep"), "");
    server.write(QStringLiteral("SUB/keep"), "");
    open('D');
    QTreeWidgetItem* root = window->TView1->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral(".."));
    EXPECT_EQ(root->data(0, KeyRole).toString(), QStringLiteral("/"));
    EXPECT_EQ(root->data(0, ImageRole).toInt(), openFolderImage);
    // The test server keeps a folder "locked" of its own.
    EXPECT_EQ(children(root),
              QStringList({QStringLiteral("/PROGS/"), QStringLiteral("/SUB/"), QStringLiteral("/locked/")}));
    QTreeWidgetItem* progs = childNode(root, QStringLiteral("/PROGS/"));
    ASSERT_NE(progs, nullptr);
    EXPECT_EQ(progs->data(0, ImageRole).toInt(), folderImage);
    EXPECT_EQ(column(window->ListView2), QStringList{QStringLiteral("TOP.NC")});
    // Nothing is selected in the machine pane after loading, in contrast to the computer pane of a
    // send window, which selects its first file.
    EXPECT_TRUE(window->selectedRemoteFiles().isEmpty());

    // The double-click handler takes no argument and works on the current item, so the item has to
    // be made current first.
    window->TView1->setCurrentItem(progs);
    window->TView1_DblClick();
    EXPECT_EQ(program->remoteFolder, QByteArray("/PROGS/"));
    EXPECT_EQ(children(progs), QStringList{QStringLiteral("/PROGS/OLD/")});
    EXPECT_EQ(progs->data(0, SelectedImageRole).toInt(), openFolderImage);
    EXPECT_EQ(column(window->ListView2), QStringList{QStringLiteral("O1.NC")});

    // The server changes behind the window's back. The second double-click on the same node must
    // replace its children: "/PROGS/OLD/" has to vanish, not merely be joined by "/PROGS/NEW/".
    QDir(server.root() + QStringLiteral("/PROGS/OLD")).removeRecursively();
    server.write(QStringLiteral("PROGS/NEW/keep"), "");
    window->TView1_DblClick();
    EXPECT_EQ(children(progs), QStringList{QStringLiteral("/PROGS/NEW/")});
    EXPECT_EQ(infoLines(*window).last(), QStringLiteral(" > Data transfer completed succesfully."));
    EXPECT_TRUE(infoLines(*window).contains(QStringLiteral(" > Opening folder: \"/PROGS/*.NC\"")));
}

TEST_F(BrowseWindow, AfterTheInitialFolderWasNotFoundTheRootListsTheFolderTransfersUse) {
    server.write(QStringLiteral("ROOT.NC"), "r");
    server.write(QStringLiteral("PROGS/INNER.NC"), "i");
    open('D', QStringLiteral("PROGS")); // relative: the server's answer "/PROGS" does not match
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Couldn't Find Initial Folder")});
    EXPECT_EQ(program->remoteFolder, QByteArray("/"));
    EXPECT_EQ(column(window->ListView2), QStringList{QStringLiteral("ROOT.NC")});

    // Goes into a subfolder and back to the root. Both the path used for transfers and the list
    // must return to "/", so that the files shown are the ones a transfer would fetch.
    window->TView1->setCurrentItem(childNode(window->TView1->topLevelItem(0), QStringLiteral("/PROGS/")));
    window->TView1_DblClick();
    window->TView1->setCurrentItem(window->TView1->topLevelItem(0));
    window->TView1_DblClick();
    EXPECT_EQ(program->remoteFolder, QByteArray("/"));
    EXPECT_EQ(column(window->ListView2), QStringList{QStringLiteral("ROOT.NC")});
}

TEST_F(BrowseWindow, AFilterChangeListsBothPanesAgainAndACancelledRunStopsTheRefresh) {
    writeLocal(QStringLiteral("L.NC"), 1);
    writeLocal(QStringLiteral("L.TXT"), 1);
    server.write(QStringLiteral("R.NC"), "r");
    server.write(QStringLiteral("R.TXT"), "r");
    open('U');
    EXPECT_EQ(window->Combo1->count(), 3);
    EXPECT_EQ(window->Combo1->itemText(0), QStringLiteral("*.NC"));
    EXPECT_EQ(column(window->ListView1), QStringList{QStringLiteral("L.NC")});
    EXPECT_EQ(column(window->ListView2), QStringList{QStringLiteral("R.NC")});

    // Index 1 is "*.TXT" and index 2 a filter that takes both files. The handler is called by hand
    // after the selection.
    window->Combo1->setCurrentIndex(1);
    window->Combo1_Click();
    EXPECT_EQ(window->fileFilter, QStringLiteral("*.TXT"));
    EXPECT_EQ(column(window->ListView1), QStringList{QStringLiteral("L.TXT")});
    EXPECT_EQ(column(window->ListView2), QStringList{QStringLiteral("R.TXT")});

    program->cancelRequested = true; // as a cancelled transfer run leaves it
    const QString before = window->txtInfo->toPlainText();
    window->Combo1->setCurrentIndex(2);
    window->Combo1_Click();
    // The computer pane follows the new filter even after a cancelled run. The machine pane keeps
    // R.TXT from the filter before, and the unchanged information text shows that no new listing
    // was reported.
    EXPECT_EQ(column(window->ListView1), QStringList({QStringLiteral("L.NC"), QStringLiteral("L.TXT")}));
    EXPECT_EQ(column(window->ListView2), QStringList{QStringLiteral("R.TXT")});
    EXPECT_EQ(window->txtInfo->toPlainText(), before);
}

TEST_F(BrowseWindow, SendAndReceiveRouteToTheTransfersAndListThePanesAgain) {
    writeLocal(QStringLiteral("UP.NC"), 7);
    open('U');
    // Button 0 sends. UP.NC needs no click beforehand, because the first local file is selected
    // when the window loads.
    window->btnToolBar_Click(0);
    EXPECT_EQ(server.read(QStringLiteral("UP.NC")), QByteArray(7, 'x'));
    EXPECT_EQ(column(window->ListView2), QStringList{QStringLiteral("UP.NC")}); // the machine pane listed again
    window->ListView2_DblClick();                                               // the other direction: nothing
    // A single message shows that the double-click in the machine pane started no second transfer.
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Files Transferred Successfully")});
    client.disconnect();

    server.write(QStringLiteral("DOWN.NC"), "down");
    open('D');
    // The server now holds UP.NC from the first half as well. The list is sorted by name, so row 0
    // is DOWN.NC, and it has to be selected here because a receive window selects nothing by
    // itself.
    window->ListView2->topLevelItem(0)->setSelected(true); // DOWN.NC before UP.NC
    window->ListView2_DblClick();
    QFile received(folder.root() + QStringLiteral("/receive/DOWN.NC"));
    ASSERT_TRUE(received.open(QIODevice::ReadOnly));
    EXPECT_EQ(received.readAll(), QByteArray("down"));
    EXPECT_EQ(column(window->ListView1), QStringList{QStringLiteral("DOWN.NC")}); // the computer pane listed again
}

TEST_F(BrowseWindow, QuitSaysDisconnectedAtTheEndAndWritesTheLayoutKeysInOrder) {
    open('U');
    QTextCursor caret(window->txtInfo->document());
    // With the caret in the first line, text inserted at the caret would split "Connected : Please
    // Wait...". The first and last lines checked below show that the closing message goes to the
    // end wherever the caret stands.
    caret.setPosition(3); // the operator clicked into the first line
    window->txtInfo->setTextCursor(caret);
    window->resize(660, 500); // 9900 x 7500 twips
    window->ListView2->header()->resizeSection(1, 100);
    window->btnToolBar_Click(2);
    EXPECT_TRUE(window->isUnloaded());
    EXPECT_FALSE(program->connected());
    EXPECT_EQ(infoLines(*window).first(), QStringLiteral("Connected : Please Wait..."));
    EXPECT_EQ(infoLines(*window).last(), QStringLiteral(" > Server disconnected."));
    // Compares bytes, so the order of the keys, their spelling and the line ends all count, not
    // just the values.
    EXPECT_EQ(ftpSection(settings), test::fixture(QStringLiteral("frmmain/ftp-section-after-quit.ini")));
}

TEST_F(BrowseWindow, TheWindowComesBackAsItWasClosed) {
    open('U');
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // With no saved layout the window takes the screen less 340 twips each way. On a screen 800
    // pixels wide that is 12000 - 340 = 11660 twips, a little over 777 pixels.
    EXPECT_EQ(window->size(),
              QSize(twipsToPixels(screen.width() * 15 - 340), twipsToPixels(screen.height() * 15 - 340)));
    window->showMaximized();
    window->close();
    EXPECT_EQ(GetSettingX(QStringLiteral("ftp"), QStringLiteral("FTPFormState"), QString()), QStringLiteral("2"));
    reopen();
    EXPECT_TRUE(window->isMaximized());
    // A window closed while minimized must not come back minimized, nor maximized from the time
    // before. It opens in the plain size of 660 by 500 pixels.
    window->showMinimized();
    window->close();
    reopen();
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(window->size(), QSize(660, 500)); // 9900 x 7500
}

TEST_F(BrowseWindow, ADirectRunKeepsTheWindowHiddenAndWritesTheInitialLayout) {
    writeLocal(QStringLiteral("O7.NC"), 12);
    machine(settings, QStringLiteral("/"));
    // Cleared so that the run has to take the settings file from its command line and not from
    // what machine() left behind.
    programState().settingsFile.clear();
    FtpProgramParts parts;
    parts.progressStartDelayMs = 0;
    parts.windows = runFtpWindows;
    // The first field names a file where open() passes "!", so the run sends that file itself.
    // This test never calls open(), so the fixture's own program and window stay empty.
    EXPECT_EQ(runFtpProgram({QStringLiteral("?%1/O7.NC?1?U?%2?1").arg(local, settings)}, parts), 0);
    EXPECT_EQ(server.read(QStringLiteral("O7.NC")), QByteArray(12, 'x'));
    EXPECT_EQ(ftpSection(settings), test::fixture(QStringLiteral("frmmain/ftp-section-direct.ini")));
}

TEST_F(BrowseWindow, TheConnectWindowNamesTheServerThenTheStateOrClosesOnAFailure) {
    for (const bool reachable : {true, false}) {
        SCOPED_TRACE(reachable ? "reachable" : "refused");
        // The prompts of the first pass would otherwise be counted in the second.
        prompts.clear();
        machine(settings, QStringLiteral("/"));
        // The server keeps running; the failure comes from a login it refuses. machine() has just
        // written the right password, so this has to come after it.
        if (!reachable)
            SaveSettingX(QStringLiteral("Machine1"), QStringLiteral("password"), QStringLiteral("wrong"));
        const ParsedCommandLine parsed = parseFtpCommandLine(QStringLiteral("?!?1?U?%1").arg(settings));
        FtpProgramValues values = parsed.values;
        values.fileFilter = fileFilterFor(values);
        FtpProgram connecting(values, client);
        // Declared after the program it works on, so it is destroyed first at the end of each
        // pass.
        frmSplash splash(connecting);
        EXPECT_EQ(splash.connectToCnc(), reachable);
        EXPECT_EQ(splash.windowTitle(), QStringLiteral("ftp"));
        EXPECT_TRUE(splash.windowFlags() & Qt::Tool); // no task-bar entry
        EXPECT_FALSE(splash.windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_EQ(splash.Label1->text(), QStringLiteral("Logging Onto Server"));
        if (reachable) {
            EXPECT_EQ(splash.Label2->text(), QStringLiteral("127.0.0.1"));
            splash.showConnected();
            EXPECT_EQ(splash.Label2->text(), QStringLiteral("Connected OK : Loading Files"));
            EXPECT_TRUE(prompts.texts().isEmpty());
            EXPECT_NE(QApplication::overrideCursor(), nullptr); // the hourglass until the browse window shows
            // Takes the hourglass away, as the browse window would. On a failure nothing here does
            // so, and the check below the branches then proves that connectToCnc put the pointer
            // back itself.
            normalPointer();
        } else {
            EXPECT_FALSE(splash.isVisible());
            ASSERT_EQ(prompts.seen().size(), 1u);
            EXPECT_EQ(prompts.seen()[0].text, QStringLiteral("Can't Connect To CNC Server"));
            EXPECT_EQ(prompts.seen()[0].icon, platform::Icon::Exclamation);
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        client.disconnect();
    }
}
