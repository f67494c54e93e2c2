// The help: F1 and the Help command open a page about the window in use, through the desktop's opener
// (recorded here); the shipped pages cover every window and their links lead to pages that exist.
#include "app/Program.h"
#include "app/SettingsCommands.h"
#include "app/frmLoopBack.h"
#include "app/frmSelectCNC.h"
#include "app/frmSystem.h"
#include "app/frmTerminal.h"
#include "compare/ui/frmComparator.h"
#include "compare/ui/frmFileCompare.h"
#include "compare/ui/frmGetFilesToCompare.h"
#include "compare/ui/frmSeek.h"
#include "foundation/MainWindowLink.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/FrmLogin.h"
#include "foundation/ui/frmButtonSetup.h"
#include "foundation/ui/frmChangePassword.h"
#include "machines/ui/frmAltChars.h"
#include "machines/ui/frmCopyDNC.h"
#include "platform/Desktop.h"
#include "platform/FakeSerialPort.h"
#include "platform/ProgramFolders.h"
#include "seriallink/PortLayer.h"
#include "support/ModalDriver.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace lumvo;

namespace {

// Every page the desktop was asked to open.
struct RecordingOpener {
    // Puts a recorder in place of the desktop's opener, so no real viewer starts; returning true
    // reports the page as opened. The function keeps a pointer to this object, which must
    // therefore stay where it is while installed.
    RecordingOpener() {
        platform::setDocumentOpener([this](const QString& page) {
            opened << page;
            return true;
        });
    }
    // Drops the function that points to this object, so that no later request reaches it after it
    // is gone.
    ~RecordingOpener() { platform::setDocumentOpener({}); }
    QStringList opened;
};

QString shippedPage(const QString& name) {
    return platform::shippedDataFolder() + "/help/" + name;
}

// The windows the table of help topics names, and the main window.
const QStringList topics = {
    "frmTerminal",        "frmSystem",         "frmLogFile",     "frmLoopBack",    "frmWizard",
    "FrmLogin",           "frmChangePassword", "frmButtonSetup", "frmProperties",  "frmAltChars",
    "frmSelectCNC",       "frmCopyDNC",        "frmQueue",       "frmWildcards",   "frmIntelli",
    "frmMerge",           "frmSequence",       "frmReformat",    "frmRestart",     "frmSpeedFeeds",
    "frmFanucSplitFiles", "frmComparator",     "frmSeek",        "frmFileCompare", "frmGetFilesToCompare"};

// Starts the whole program with the desktop's opener recorded, so that a test can ask for help by
// key, command or direct call and compare the exact page paths.
class HelpTest : public ::testing::Test {
protected:
    HelpTest() {
        SaveSettingX("Settings", "RunBefore", "Yes");
        Program::Options options;
        options.port = std::make_unique<platform::FakeSerialPort>();
        options.findProgram = [](const QString&) { return true; };
        program = std::make_unique<Program>(std::move(options));
        program->start(QString());
    }

    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    // Declared before program: the recorder is installed before the program starts and is taken
    // out only after the program has been destroyed.
    RecordingOpener desktop;
    std::unique_ptr<Program> program;
};

TEST_F(HelpTest, F1AloneOpensTheWindowsPage) {
    const struct {
        int key;
        int shift;
        bool opens;
    } cases[] = {{112, 0, true}, {112, 1, false}, {112, 2, false}, {112, 4, false}, {113, 0, false}, {13, 0, false}};
    for (const auto& c : cases) {
        // Emptied for each case, so a page opened by an earlier one cannot stand in for this one.
        desktop.opened.clear();
        mainWindowLink()->handleHelpKey("frmSystem", c.key, c.shift, "o");
        EXPECT_EQ(desktop.opened, c.opens ? QStringList{shippedPage("frmSystem.htm")} : QStringList{})
            << c.key << " " << c.shift;
    }
}

TEST_F(HelpTest, TheHelpCommandAndTheMainWindowsF1OpenTheMainWindowsPage) {
    program->terminal().controls().menuItems.value("mnuAboutHeader")->trigger();
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // Sent straight to the main window, so the result does not depend on which control has the
    // focus. Each of the two routes must add one entry, hence the same page twice.
    QApplication::sendEvent(&program->terminal(), &f1);
    EXPECT_EQ(desktop.opened, (QStringList{shippedPage("frmTerminal.htm"), shippedPage("frmTerminal.htm")}));
}

TEST(HelpCommand, AsksForTheMainWindowsTopicInHelpWindowO) {
    test::TempProgramFolder folder;
    // A bare window without a Program: the command is wired by hand to a link that only records,
    // which tests the request itself apart from the choice of a page.
    frmTerminal window;
    QStringList asked;
    SettingsCommandLinks links;
    // Notes the help window and the topic as one string, so a single comparison covers both values
    // and the number of requests.
    links.showHelp = [&asked](const QString& type, const QString& topic) { asked << type + ":" + topic; };
    wireSettingsCommands(window, links);
    window.controls().menuItems.value("mnuAboutHeader")->trigger();
    EXPECT_EQ(asked, QStringList{"o:frmTerminal.htm"});
}

TEST_F(HelpTest, ALocalHelpPageWinsAndATopicWithoutAPageOpensTheContents) {
    EXPECT_EQ(helpPageFor("frmNoSuchWindow.htm"), shippedPage("contents.htm"));
    // A topic that climbs out of the help folder is treated like an unknown one and gets the
    // contents page, so a topic cannot open a file elsewhere.
    EXPECT_EQ(helpPageFor("../lumvo-settings.ini"), shippedPage("contents.htm"));
    // Once this page is in the program folder it is opened for every topic tried, the one with a
    // shipped page as well as the unknown one.
    folder.write("help.help.htm", "<html></html>");
    for (const QString& topic : {QStringLiteral("frmSystem.htm"), QStringLiteral("frmNoSuchWindow.htm")}) {
        desktop.opened.clear();
        showHelp("o", topic);
        EXPECT_EQ(desktop.opened, QStringList{folder.file("help.help.htm")}) << qPrintable(topic);
    }
}

TEST_F(HelpTest, EveryWindowHasAPageAndEveryLinkLeadsToAPage) {
    for (const QString& topic : topics)
        EXPECT_TRUE(QFileInfo(shippedPage(topic + ".htm")).isFile()) << qPrintable(topic);

    // Captures what stands between the double quotes of an href, so links must be written in that
    // form to be checked.
    const QRegularExpression link(QStringLiteral("href=\"([^\"]*)\""));
    // Without a flag for subfolders the iterator reads the help folder itself and goes no deeper.
    QDirIterator pages(platform::shippedDataFolder() + "/help", {"*.htm"}, QDir::Files);
    int linked = 0;
    while (pages.hasNext()) {
        const QString page = pages.next();
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch& m : link.globalMatch(text)) {
            const QString target = m.captured(1);
            // Pages, not anchors: the desktop's opener drops them from file addresses.
            EXPECT_FALSE(target.contains('#')) << qPrintable(page) << " " << qPrintable(target);
            // Links are resolved against the folder of the page that holds them, as a browser
            // would do. A web address would fail here, because no file has that path.
            EXPECT_TRUE(QFileInfo(QFileInfo(page).absolutePath() + "/" + target).isFile())
                << qPrintable(page) << " links to " << qPrintable(target);
            ++linked;
        }
    }
    // Keeps the loop from passing on an empty or nearly empty folder: with 25 topics there must be
    // at least 26 links.
    EXPECT_GT(linked, topics.size());
    // The help is read where it is shipped; the program folder gets no copy.
    EXPECT_FALSE(QFileInfo::exists(folder.home() + "/help"));
}

TEST(HelpKeys, EachWindowBuiltSoFarAsksForItsOwnTopic) {
    test::TempProgramFolder folder;
    test::VirtualClock clock;
    test::ScriptedPrompts prompts;
    // Answers whatever a window may ask while it is built or handles the key, so no case has to
    // queue its own answers.
    prompts.setDefaultAnswer(platform::Answer::Ok);
    // Stands in for the running program's main window and notes each help key passed to it.
    test::RecordingMainWindow main;
    frmTerminal terminal;
    platform::FakeSerialPort port;
    PortLayer layer(port);
    // Pairs each topic with a function that builds its window. Nothing is built until the loop
    // calls it, and each window is destroyed before the next one is made. The functions that
    // capture by reference use the port, layer and terminal above, which outlive them.
    const std::vector<std::pair<QString, std::function<std::unique_ptr<QWidget>()>>> windows = {
        {"frmSystem", [] { return std::make_unique<frmSystem>(SystemDialogLinks{}); }},
        {"frmLoopBack",
         [&] { return std::make_unique<frmLoopBack>(port, layer, std::make_unique<platform::FakeSerialPort>()); }},
        {"FrmLogin", [] { return std::make_unique<FrmLogin>(); }},
        {"frmChangePassword", [] { return std::make_unique<frmChangePassword>(); }},
        {"frmButtonSetup", [] { return std::make_unique<frmButtonSetup>(); }},
        {"frmAltChars", [] { return std::make_unique<frmAltChars>(); }},
        {"frmSelectCNC", [&] { return std::make_unique<frmSelectCNC>(&terminal); }},
        {"frmCopyDNC", [] { return std::make_unique<frmCopyDNC>(); }},
        {"frmComparator", [] { return std::make_unique<compare::frmComparator>(); }},
        {"frmSeek", [] { return std::make_unique<compare::frmSeek>(compare::SeekLinks{}, compare::frmSeek::Edit); }},
        {"frmFileCompare", [] { return std::make_unique<compare::frmFileCompare>(); }},
        {"frmGetFilesToCompare", [] { return std::make_unique<compare::frmGetFilesToCompare>(); }},
    };
    for (const auto& [name, make] : windows) {
        SCOPED_TRACE(name.toStdString());
        // Cleared before the window is made, so the list holds nothing from the window before it.
        main.helpKeys.clear();
        std::unique_ptr<QWidget> window = make();
        // From a button inside the window: the window sees the key before its controls do.
        QWidget* inside = window->findChild<QPushButton*>();
        // A window without any push button gets the key directly.
        test::typeKey(inside ? inside : window.get(), Qt::Key_F1);
        // Stops here when nothing was recorded, since the loop below would pass over an empty list
        // without a single check.
        ASSERT_FALSE(main.helpKeys.isEmpty());
        for (const auto& key : main.helpKeys) {
            // The name must match exactly, the capital F of FrmLogin included, because the topic
            // is built from it.
            EXPECT_EQ(key.windowName, name);
            EXPECT_EQ(key.keyCode, 112);
            EXPECT_EQ(key.helpWindow, "o");
        }
    }
}

} // namespace
