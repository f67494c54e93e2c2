// The recent-file lists of the current machine and their menus.
#include "TerminalServices.h"
#include "app/RecentMenus.h"
#include "app/TerminalMachineLists.h"
#include "app/frmTerminal.h"
#include "foundation/EditorWindowsLink.h"
#include "foundation/ProgramState.h"
#include "foundation/RecentFiles.h"
#include "foundation/modIniStorage.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QAction>
#include <QComboBox>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace lumvo;
using platform::Answer;

namespace {

// Stands in for the editor windows and keeps, in order, the paths handed to fileAlreadyOpen(). The
// other calls record nothing, so a path that arrived through one of them would be absent from
// opened.
class OpeningEditors final : public EditorWindowsLink {
public:
    int currentWindow() const override { return 0; }
    platform::ProgramText* currentEditor() override { return nullptr; }
    QString currentFilePath() const override { return {}; }
    bool openFileInNewWindow(const QString&) override { return false; }
    void fileAlreadyOpen(const QString& path) override { opened << path; }
    void fileAlreadyOpen2(const QString&) override {}
    void loadCurrentFromFile(const QString&) override {}
    void hideAllTextBoxes(bool, bool) override {}
    QStringList opened;
};

// Gives each test a fresh terminal window with wired recent menus, and a settings file of its own.
// The tests write lists straight into the settings with store(), which leaves the menus alone; a
// menu changes only when it is refreshed, the machine is switched or Clear is confirmed.
class RecentMenusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program state is global, so file and section are set for each test, and before the
        // window is built, so that nothing in the setup works with those of an earlier test.
        programState().settingsFile = TheIni();
        programState().machineSection = QStringLiteral("Machine1");
        window = std::make_unique<frmTerminal>();
        services.emplace(window.get());
        wireRecentMenus(*window, editors);
        // The received files' items belong to the receive commands; here they only need to be wired.
        for (int n = 1; n <= 4; ++n)
            window->wireCommand(QStringLiteral("mnuRecentReceiveFile(%1)").arg(n), [] {});
    }
    // The services were given the plain window pointer, so they go while the window still exists.
    void TearDown() override { services.reset(); }

    // Writes all four entries of a list each time. value() gives an empty string past the end, so
    // {"/nc/S"} stores "/nc/S" and three empty entries, and nothing from an earlier call remains.
    void store(const char* list, const QStringList& files, const char* section = "Machine1") {
        const QString stem = recentListKey(QString::fromLatin1(list));
        for (int n = 1; n <= 4; ++n)
            SaveSettingX(QString::fromLatin1(section), stem + QString::number(n), files.value(n - 1));
    }
    QAction* item(const QString& name) const { return window->controls().menuItems.value(name); }
    // What the list's four items show: the caption, or "-" for a hidden item; "(Empty)" items are disabled.
    QStringList shown(const char* menu) const {
        QStringList out;
        for (int n = 1; n <= 4; ++n) {
            QAction* a = item(QStringLiteral("%1(%2)").arg(QString::fromLatin1(menu)).arg(n));
            // Hidden is tested first, so a hidden item gives "-" whether or not it is enabled.
            // isVisible() is the action's own flag and needs no open menu.
            out << (!a->isVisible() ? "-" : a->isEnabled() ? a->text() : "[" + a->text() + "]");
        }
        return out;
    }

    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    // Declared before the window, so it is destroyed after the menu items that were wired to it.
    OpeningEditors editors;
    std::unique_ptr<frmTerminal> window;
    std::optional<test::TerminalServices> services;
};

} // namespace

TEST_F(RecentMenusTest, AFileGoesOnTopUnlessItIsListedAlready) {
    struct Case {
        const char* what;
        QStringList before;
        QStringList added;
        QStringList after;
    };
    // In the third case entries move down from the bottom: C is copied from 3 to 4, the empty
    // entry 2 is not copied over 3, A goes from 1 to 2, and N takes 1. C therefore ends up listed
    // twice. In the second case /nc/1 drops off the end when /nc/5 is added.
    const Case cases[] = {
        {"a listed file keeps its place", {"/nc/A", "/nc/B", "", ""}, {"/nc/B"}, {"/nc/A", "/nc/B", "", ""}},
        {"five files keep the last four, newest first",
         {},
         {"/nc/1", "/nc/2", "/nc/3", "/nc/4", "/nc/5"},
         {"/nc/5", "/nc/4", "/nc/3", "/nc/2"}},
        {"an empty entry is skipped, the one below it keeps its value",
         {"/nc/A", "", "/nc/C", ""},
         {"/nc/N"},
         {"/nc/N", "/nc/A", "/nc/C", "/nc/C"}},
        {"a name differing only in case is another file",
         {"/nc/o1.nc", "", "", ""},
         {"/nc/O1.NC"},
         {"/nc/O1.NC", "/nc/o1.nc", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The three lists follow the same rules; store() rewrites the whole list first, so no case
        // depends on the one before it.
        for (const char* list : {"send", "receive", "open"}) {
            store(list, c.before);
            for (const QString& file : c.added)
                addRecentFile(file, QString::fromLatin1(list));
            EXPECT_EQ(recentFiles(QString::fromLatin1(list)), c.after) << list;
        }
    }
    // The list is called "open", so "opened" matches none: the add leaves the stored entries
    // unchanged, and the item still reads "(Empty)" although /nc/A is stored.
    store("open", {"/nc/A", "", "", ""});
    addRecentFile("/nc/X", "opened");
    refreshRecentMenu(*window, "opened");
    EXPECT_EQ(recentFiles("open"), (QStringList{"/nc/A", "", "", ""}));
    EXPECT_EQ(item("mnuRecentFile(1)")->text(), "(Empty)") << "another list name refreshes nothing";
}

TEST_F(RecentMenusTest, ItemsShowOnceTheyHeldAFileAndClearOnlyWithAFile) {
    refreshRecentMenu(*window, "open");
    // The first item is visible even for an empty list, so the menu has something to show.
    EXPECT_EQ(shown("mnuRecentFile"), (QStringList{"[(Empty)]", "-", "-", "-"}));
    EXPECT_FALSE(item("mnuClear")->isEnabled());

    store("open", {"/nc/A", "/nc/B", "/nc/C", ""});
    refreshRecentMenu(*window, "open");
    EXPECT_EQ(shown("mnuRecentFile"), (QStringList{"/nc/A", "/nc/B", "/nc/C", "-"}));
    EXPECT_TRUE(item("mnuClear")->isEnabled());

    // Items 1 and 2 lose their files but stay visible, now disabled, because they were shown
    // before. Item 4 has not held a file yet and remains hidden.
    store("open", {"", "", "/nc/C", ""});
    refreshRecentMenu(*window, "open");
    EXPECT_EQ(shown("mnuRecentFile"), (QStringList{"[(Empty)]", "[(Empty)]", "/nc/C", "-"}));
    EXPECT_TRUE(item("mnuClear")->isEnabled()) << "any entry enables Clear, not only the first";

    store("receive", {"", "/nc/R2", "", ""});
    refreshRecentMenu(*window, "receive");
    // Item 1 is visible without ever having held a file; items 3 and 4 have to hold one first.
    EXPECT_EQ(shown("mnuRecentReceiveFile"), (QStringList{"[(Empty)]", "/nc/R2", "-", "-"}));
}

TEST_F(RecentMenusTest, AnotherMachineShowsItsOwnLists) {
    QVector<QPair<QString, int>> machines;
    // Only the first two of the 64 machines are marked visible (-1), so combo box index 0 is
    // Machine1 and index 1 is Machine2.
    for (int n = 1; n <= 64; ++n)
        machines.append({QStringLiteral("CNC %1").arg(n), n <= 2 ? -1 : 0});
    setMachineList(window->controls(), machines);
    seedVisibleCNC(window->controls());
    store("open", {"/nc/one.nc"}, "Machine1");
    store("receive", {"/nc/r1.nc"}, "Machine1");
    store("open", {"/nc/two.nc", "/nc/two-b.nc"}, "Machine2");
    // Stores four empty entries, so the switch has to replace what the receive menu showed with
    // "(Empty)".
    store("receive", {}, "Machine2");
    // Changing the selection is all the test does here: the section and both menus must follow
    // without a call to refreshRecentMenu().
    window->controls().cmbCNCVisible->setCurrentIndex(1);
    EXPECT_EQ(programState().machineSection, "Machine2");
    EXPECT_EQ(shown("mnuRecentFile"), (QStringList{"/nc/two.nc", "/nc/two-b.nc", "-", "-"}));
    EXPECT_EQ(shown("mnuRecentReceiveFile"), (QStringList{"[(Empty)]", "-", "-", "-"}));
    window->controls().cmbCNCVisible->setCurrentIndex(0);
    EXPECT_EQ(programState().machineSection, "Machine1");
    // Item 2 held /nc/two-b.nc under Machine2, so it stays visible as "(Empty)" here: having been
    // shown belongs to the menu item, not to the machine.
    EXPECT_EQ(shown("mnuRecentFile"), (QStringList{"/nc/one.nc", "[(Empty)]", "-", "-"}));
    EXPECT_EQ(shown("mnuRecentReceiveFile"), (QStringList{"/nc/r1.nc", "-", "-", "-"}));
}

TEST_F(RecentMenusTest, ClearAsksFirstThenEmptiesAndHidesTheOpenedList) {
    store("open", {"/nc/A", "/nc/B", "/nc/C", "/nc/D"});
    store("send", {"/nc/S"});
    refreshRecentMenu(*window, "open");

    // The answer is queued first because the question is asked while trigger() is still running.
    prompts.answer(Answer::No);
    item("mnuClear")->trigger();
    EXPECT_EQ(prompts.lastText(), "Sure You Want To Clear List..?");
    EXPECT_EQ(recentFiles("open"), (QStringList{"/nc/A", "/nc/B", "/nc/C", "/nc/D"}));

    prompts.answer(Answer::Yes);
    item("mnuClear")->trigger();
    EXPECT_EQ(recentFiles("open"), (QStringList{"", "", "", ""}));
    // Clearing hides items 2 to 4 again, whereas a refresh after their entries became empty would
    // leave them visible and disabled.
    EXPECT_EQ(shown("mnuRecentFile"), (QStringList{"[(Empty)]", "-", "-", "-"}));
    EXPECT_FALSE(item("mnuClear")->isEnabled());
    EXPECT_EQ(recentFiles("send"), (QStringList{"/nc/S", "", "", ""})) << "only the opened list is cleared";
}

TEST_F(RecentMenusTest, AnOpenedFileItemOpensItsFileAsListed) {
    // Qt takes a single & in an action's text as the mark of a shortcut letter, so this name shows
    // that the path reaches the editors with its & intact, whatever the caption needs.
    store("open", {"/nc/A&B.nc", "/nc/two.nc"});
    refreshRecentMenu(*window, "open");
    item("mnuRecentFile(1)")->trigger();
    item("mnuRecentFile(2)")->trigger();
    EXPECT_EQ(editors.opened, (QStringList{"/nc/A&B.nc", "/nc/two.nc"}));
}
