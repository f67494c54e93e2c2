// The editor window table on a plain window offscreen: opening, naming, switching and closing windows, the
// save prompts and saves, the NUL question, the edit commands and the events of the editing controls.
#include "editor/ui/EditorWindowHost.h"
#include "editor/ui/EditorWindows.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/ui/EditControl.h"
#include "support/ModalDriver.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <Qsci/qsciscintillabase.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace lumvo;
using platform::Answer;
using platform::EditControl;

namespace {

// A window with a tab strip and the first editing control, as the main window has them.
class TestHost final : public EditorWindowHost {
public:
    // Tab 0 and control 0 exist before the window table is loaded. Tab index and control index
    // name the same window throughout; the tab pages are empty, as the controls sit on the window
    // itself.
    TestHost() {
        tabs = new QTabWidget(&window);
        tabs->addTab(new QWidget, QStringLiteral("Untitled1"));
        controls << new EditControl(&window);
        window.resize(600, 400);
    }
    QTabWidget* tabStrip() override { return tabs; }
    // value() gives null for an index beyond the list, and an unloaded window has a null entry, so
    // both cases look the same to the caller.
    EditControl* editorControl(int index) const override { return controls.value(index); }
    // The list grows with null entries up to the wanted index, so a control lands at its window's
    // number even if lower ones were not loaded.
    EditControl* loadEditorControl(int index) override {
        if (controls.size() <= index)
            controls.resize(index + 1);
        controls[index] = new EditControl(&window);
        return controls[index];
    }
    // The entry is set to null and stays in the list, so the windows after it keep their indexes
    // and nobody reads the deleted control.
    void unloadEditorControl(int index) override {
        delete controls[index];
        controls[index] = nullptr;
    }
    // Captions are recorded in order. A named window leaves its control's tag and the state
    // without a file leaves "(no file)", which lets the tests look for either.
    void setCaption(int index) override { captions << controls[index]->Tag(); }
    void showNoFileCaption() override { captions << QStringLiteral("(no file)"); }
    void showEditorArea() override {}
    bool capitalsOn() const override { return capitals; }
    void addRecentOpened(const QString& file) override { recent << file; }

    QWidget window;
    QTabWidget* tabs;
    QVector<EditControl*> controls;
    bool capitals = false;
    QStringList captions;
    QStringList recent;
};

// The events go straight to the widget and are handled before sendEvent returns, so no keyboard
// focus or event loop is needed. The text is what gets typed; the key code and modifiers are what
// the key handling sees.
void typeKey(EditControl& edit, int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(edit.widget(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(edit.widget(), &release);
}

// Members are built in this order and destroyed in reverse, so the window table goes before the
// host it refers to, and the program folder and prompts outlive both.
class EditorWindowsTest : public ::testing::Test {
protected:
    EditorWindowsTest() {
        editors.Form_Load();
        host.window.show();
    }
    QString write(const QString& name, const QByteArray& bytes) {
        folder.write(name, bytes);
        return folder.file(name);
    }
    // A closed or replaced window leaves its tab in the strip, merely hidden, so the plain tab
    // count says nothing about what the operator sees.
    QStringList visibleTabs() const {
        QStringList names;
        for (int i = 0; i < host.tabs->count(); ++i) {
            if (host.tabs->isTabVisible(i))
                names << host.tabs->tabText(i);
        }
        return names;
    }
    // The reference is good until the current window closes, which deletes its control; the tests
    // ask for it afresh after a switch.
    EditControl& current() { return *editors.currentControl(); }

    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow mainWindow;
    TestHost host;
    EditorWindows editors{host};
};

// ---- the table ----

TEST_F(EditorWindowsTest, PlaceholderNumbersCountClosedTabsSoNoneIsHandedOutTwice) {
    editors.openFileInNewWindow({});
    editors.openFileInNewWindow({});
    EXPECT_EQ(visibleTabs(), (QStringList{"Untitled1", "Untitled2", "Untitled3"}));
    EXPECT_EQ(editors.currentWindow(), 2);
    EXPECT_EQ(editors.currentFilePath(), "Untitled3");
    EXPECT_EQ(current().Tag(), "Untitled3");

    // Window 2 closes, but its slot and hidden tab stay. The next placeholder counts four tabs and
    // becomes Untitled4, though only three are visible.
    ASSERT_TRUE(editors.closeMyFile());
    EXPECT_TRUE(editors.editorSlots()[2].closed);
    EXPECT_EQ(host.controls[2], nullptr);
    editors.openFileInNewWindow({});
    EXPECT_EQ(visibleTabs(), (QStringList{"Untitled1", "Untitled2", "Untitled4"}));
    EXPECT_EQ(editors.editorSlots().size(), 4); // the table only grows
    // Windows 0, 1 and 3 are open, yet the count is 2 and the first visible tab is 1: both leave
    // out the first window.
    EXPECT_EQ(editors.countOpenWindows(), 2);
    EXPECT_EQ(editors.findFirstVisibleTab(), 1);
    EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(EditorWindowsTest, FirstFileTakesThePlaceOfTheEmptyFirstWindowWhichComesBackWhenItCloses) {
    const QString file = write("part.nc", "O1000\nG01 X1.\n");
    // The empty first window is hidden but not closed when a file arrives. Closing the file then
    // uncovers it, so there is a window to work in even with no file open.
    ASSERT_TRUE(editors.openFileInNewWindow(file));
    EXPECT_EQ(visibleTabs(), QStringList{"part.nc"});
    EXPECT_FALSE(editors.editorSlots()[0].closed); // hidden, still in use
    EXPECT_EQ(editors.currentWindow(), 1);
    EXPECT_EQ(current().Text(), "O1000\nG01 X1.\n");
    EXPECT_EQ(host.recent, QStringList{file});

    ASSERT_TRUE(editors.closeMyFile());
    EXPECT_EQ(visibleTabs(), QStringList{"Untitled1"});
    EXPECT_EQ(editors.currentWindow(), 0);
    EXPECT_TRUE(host.controls[0]->widget()->isVisible());

    // Closed while another window is open, the first window comes back empty and unnamed.
    host.controls[0]->SetText("G02\n");
    editors.openFileInNewWindow({});
    // Changing the tab strip's index is enough to make that window current. The typed key then
    // marks it changed, so the close asks and the answer No drops the text.
    host.tabs->setCurrentIndex(0);
    typeKey(*host.controls[0], Qt::Key_X, "X");
    prompts.answer(Answer::No);
    ASSERT_TRUE(editors.closeMyFile());
    EXPECT_EQ(visibleTabs(), QStringList{"Untitled2"});
    // With Untitled2 gone no other window is left, so the closed first window is shown again. Its
    // control was kept, but its text and path were cleared.
    ASSERT_TRUE(editors.closeMyFile());
    EXPECT_EQ(visibleTabs(), QStringList{"Untitled1"});
    EXPECT_EQ(host.controls[0]->Text(), "");
    EXPECT_EQ(editors.editorSlots()[0].filePath, "");
    EXPECT_TRUE(host.captions.contains("(no file)"));
}

TEST_F(EditorWindowsTest, ClosingTheLastOtherWindowKeepsTheTextOfAFirstWindowStillInUse) {
    host.controls[0]->SetText("G03 X5.\n");
    editors.openFileInNewWindow({});
    // The first window was not closed here, so coming back to it must leave its text and its
    // placeholder path alone, unlike after a close of its own.
    ASSERT_TRUE(editors.closeMyFile());
    EXPECT_EQ(editors.currentWindow(), 0);
    EXPECT_EQ(host.controls[0]->Text(), "G03 X5.\n");
    EXPECT_EQ(editors.editorSlots()[0].filePath, "Untitled1");
}

TEST_F(EditorWindowsTest, AnOpenFileIsFoundByItsExactPathAndTheSecondFormReloadsIt) {
    const QString file = write("a.nc", "G01\n");
    const QString otherCase = write("A.nc", "G02\n");
    editors.openFileInNewWindow(file);
    editors.openFileInNewWindow({});
    ASSERT_EQ(editors.currentWindow(), 2);

    current().SetText("changed\n");
    // The path is already in the table, so this only switches to window 1; the slot count stays at
    // three.
    editors.fileAlreadyOpen(file);
    EXPECT_EQ(editors.currentWindow(), 1);
    EXPECT_EQ(editors.editorSlots().size(), 3);
    EXPECT_EQ(current().Text(), "G01\n");

    // File names differ by case on this system: that is another file.
    editors.fileAlreadyOpen(otherCase);
    // The four slots are now the first window, a.nc, the unnamed window and A.nc, which is why the
    // new file sits at index 3.
    EXPECT_EQ(editors.currentWindow(), 3);
    EXPECT_EQ(current().Text(), "G02\n");

    folder.write("a.nc", "G01 X9.\n");
    // The file on disk has changed, but the first form just shows the window with its old text.
    // The second form reads the file again into the same window, without adding a slot.
    editors.fileAlreadyOpen(file);
    EXPECT_EQ(host.controls[1]->Text(), "G01\n");
    editors.fileAlreadyOpen2(file);
    EXPECT_EQ(editors.currentWindow(), 1);
    EXPECT_EQ(host.controls[1]->Text(), "G01 X9.\n");
    EXPECT_EQ(editors.editorSlots().size(), 4);

    // A file replaced under its window (the synchroniser's update) is loaded again there only.
    folder.write("A.nc", "G03\n");
    host.controls[3]->SetText("edited\n");
    // The reload drops the edited text, clears the changed state and leaves window 1 current,
    // although the reloaded window is number 3.
    editors.reloadWindowsShowing(otherCase);
    EXPECT_EQ(host.controls[3]->Text(), "G03\n");
    EXPECT_FALSE(editors.isModified(3));
    EXPECT_EQ(host.controls[1]->Text(), "G01 X9.\n");
    EXPECT_EQ(editors.currentWindow(), 1);
}

TEST_F(EditorWindowsTest, OpenCommandOpensEveryChosenFileInTheDialogsOrder) {
    write("b.nc", "B\n");
    write("c.nc", "C\n");
    // The dialog's answer is one string: the folder, then the file names, with NUL between them.
    // The names are opened in that order, so c.nc gets the first tab and b.nc, opened last, is
    // current.
    mainWindow.fileDialogAnswers << folder.home() + QChar(0) + "c.nc" + QChar(0) + "b.nc";
    editors.openFileIntoWindow();
    ASSERT_EQ(mainWindow.fileDialogs.size(), 1);
    EXPECT_EQ(mainWindow.fileDialogs[0].purpose, "*");
    EXPECT_EQ(mainWindow.fileDialogs[0].title, "Open CNC File");
    EXPECT_EQ(visibleTabs(), (QStringList{"c.nc", "b.nc"}));
    EXPECT_EQ(current().Text(), "B\n");
}

TEST_F(EditorWindowsTest, MissingAndZeroLengthFilesOpenNothing) {
    // A missing file fails without a word, while a file of zero length brings the offer to delete
    // it. Either way the result is false and neither the table nor the tab strip grows.
    EXPECT_FALSE(editors.openFileInNewWindow(folder.file("none.nc")));
    EXPECT_TRUE(prompts.seen().empty());

    const QString empty = write("empty.nc", "");
    prompts.answer(Answer::No);
    EXPECT_FALSE(editors.openFileInNewWindow(empty));
    EXPECT_EQ(prompts.lastText(), "The File " + empty + " Is Zero Length\nDo You Want To Delete It?");
    EXPECT_TRUE(QFileInfo::exists(empty));
    prompts.answer(Answer::Yes);
    EXPECT_FALSE(editors.openFileInNewWindow(empty));
    EXPECT_FALSE(QFileInfo::exists(empty));
    EXPECT_EQ(editors.editorSlots().size(), 1);
    EXPECT_EQ(host.tabs->count(), 1);
}

// ---- close prompts ----

TEST_F(EditorWindowsTest, ClosingAChangedWindowAsksAndCancelNoAndYesDoWhatTheySay) {
    const QString file = write("part.nc", "G01\n");
    editors.openFileInNewWindow(file);
    // The caret is at the start of the loaded text, so the typed key gives "XG01" and marks the
    // window changed.
    typeKey(current(), Qt::Key_X, "X");
    ASSERT_TRUE(editors.isModified(1));
    const QString question = "The text in [" + file + "] has changed.\nDo you want to save the changes?";

    // Cancel makes the close return false and leaves the window open with its text, so a caller
    // closing several windows can stop there.
    prompts.answer(Answer::Cancel);
    EXPECT_FALSE(editors.closeMyFile());
    EXPECT_EQ(prompts.lastText(), question);
    EXPECT_FALSE(editors.editorSlots()[1].closed);
    EXPECT_EQ(current().Text(), "XG01\n");

    // The window already has a file, so Yes writes to it without asking for a name. The later No
    // leaves that saved text on disk.
    prompts.answer(Answer::Yes);
    EXPECT_TRUE(editors.closeMyFile());
    EXPECT_EQ(folder.read("part.nc"), "XG01\n");
    EXPECT_TRUE(editors.editorSlots()[1].closed);

    editors.openFileInNewWindow(file);
    typeKey(current(), Qt::Key_Y, "Y");
    prompts.answer(Answer::No);
    EXPECT_TRUE(editors.closeMyFile());
    EXPECT_EQ(folder.read("part.nc"), "XG01\n");
}

TEST_F(EditorWindowsTest, AWindowWithoutAFileIsAskedForOneAndCancellingKeepsIt) {
    editors.openFileInNewWindow({});
    typeKey(current(), Qt::Key_G, "G");
    prompts.answer(Answer::Yes);
    // An empty file list stands for a cancelled file dialog. Yes to saving followed by no file
    // name must count as a cancelled close, or the typed text would be lost.
    prompts.answerFiles({});
    EXPECT_FALSE(editors.closeMyFile());
    EXPECT_EQ(prompts.fileRequests.back().fileName, "Untitled2.TXT");
    EXPECT_FALSE(editors.editorSlots()[1].closed);

    prompts.answer(Answer::Yes);
    prompts.answerFiles({folder.file("new.nc")});
    EXPECT_TRUE(editors.closeMyFile());
    EXPECT_EQ(folder.read("new.nc"), "G");
}

TEST_F(EditorWindowsTest, MergeWindowAsksToSaveAndACancelledSaveAsKeepsIt) {
    const QString merged = write("merge.$$$", "N1 G01\n");
    // A file with this name opens as a merge result: the tab reads Merge1, the window counts as
    // changed from the start, and the file stays out of the recent list.
    editors.openFileInNewWindow(merged);
    EXPECT_EQ(host.tabs->tabText(1), "Merge1");
    EXPECT_TRUE(editors.editorSlots()[1].isMerge);
    EXPECT_TRUE(editors.isModified(1));
    EXPECT_TRUE(host.recent.isEmpty());

    prompts.answer(Answer::Yes);
    prompts.answerFiles({});
    EXPECT_FALSE(editors.closeMyFile());
    EXPECT_EQ(prompts.texts().first(), "Do You Want To Save The Merged File?");
    EXPECT_FALSE(editors.editorSlots()[1].closed);

    // Saved once, it is an ordinary window bound to its file that still counts as changed.
    prompts.answerFiles({folder.file("joined.nc")});
    editors.saveWindowToFile();
    EXPECT_EQ(prompts.fileRequests.back().fileName, "Merge1.TXT");
    EXPECT_EQ(folder.read("joined.nc"), "N1 G01\n");
    EXPECT_FALSE(editors.editorSlots()[1].isMerge);
    EXPECT_EQ(host.tabs->tabText(1), "joined.nc");
    EXPECT_TRUE(editors.isModified(1));

    // Since the window still counts as changed after its save, the close asks once more and needs
    // an answer here.
    prompts.answer(Answer::No);
    EXPECT_TRUE(editors.closeMyFile());
}

TEST_F(EditorWindowsTest, WithTheEditorLockOnWindowsCloseWithoutAnyQuestion) {
    editors.openFileInNewWindow({});
    typeKey(current(), Qt::Key_G, "G");
    // The lock is the read-only state of the first window's control, and it holds for the other
    // windows too. Window 1 closes with its typed "G" unsaved and no question asked.
    host.controls[0]->SetReadOnly(true);
    EXPECT_TRUE(editors.closeMyFile());
    EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(EditorWindowsTest, UndoBackToTheLoadedTextClearsTheChangedFlagSoClosingAsksNothing) {
    editors.openFileInNewWindow(write("part.nc", "G01\n"));
    typeKey(current(), Qt::Key_A, "a");
    typeKey(current(), Qt::Key_B, "b");
    ASSERT_TRUE(editors.isModified(1));
    editors.mnuUndoProc();
    editors.mnuUndoProc();
    EXPECT_EQ(current().Text(), "G01\n");
    EXPECT_FALSE(editors.isModified(1));
    // The changed state follows the text in both directions: redo sets it again, and one more undo
    // clears it before the close.
    editors.mnuRedoProc();
    EXPECT_TRUE(editors.isModified(1));
    editors.mnuUndoProc();
    EXPECT_TRUE(editors.closeMyFile());
    EXPECT_TRUE(prompts.seen().empty());
}

// ---- saving ----

TEST_F(EditorWindowsTest, SaveOfANewWindowAsksOnceThenWritesDirectly) {
    // With a send extension set, the suggested name comes without one and the filter carries it.
    // The tests without this setting see a name ending in .TXT.
    SaveSettingX("Machine1", "SendExtension1", "NC");
    editors.openFileInNewWindow({});
    typeKey(current(), Qt::Key_G, "G");
    const QString path = folder.file("first.nc");
    // One answer is queued for two saves. The count of file requests stays at one after the second
    // save, which shows that it went straight to the bound file.
    prompts.answerFiles({path});
    editors.saveWindowToFile();
    ASSERT_EQ(prompts.fileRequests.size(), 1u);
    EXPECT_EQ(prompts.fileRequests[0].title, "Save As ");
    EXPECT_EQ(prompts.fileRequests[0].fileName, "Untitled2");
    EXPECT_TRUE(prompts.fileRequests[0].filter.contains("(*.NC *.nc)"));
    EXPECT_EQ(folder.read("first.nc"), "G");
    EXPECT_EQ(host.tabs->tabText(1), "first.nc");
    EXPECT_EQ(editors.currentFilePath(), path);
    EXPECT_EQ(host.captions.last(), path);
    EXPECT_EQ(host.recent, QStringList{path});
    EXPECT_FALSE(editors.isModified(1));
    // The menus are disabled and enabled again around the save, so the two calls must come as a
    // pair; a lone first call would leave them disabled.
    EXPECT_EQ(mainWindow.calls, (QStringList{"disableMenus(true)", "disableMenus(false)"}));

    typeKey(current(), Qt::Key_1, "1");
    editors.saveWindowToFile();
    EXPECT_EQ(prompts.fileRequests.size(), 1u);
    EXPECT_EQ(folder.read("first.nc"), "G1");

    // Found again by its new path.
    editors.openFileInNewWindow({});
    // The save must also change the path in the table; otherwise this would open a second window
    // on the same file.
    editors.fileAlreadyOpen(path);
    EXPECT_EQ(editors.currentWindow(), 1);
}

TEST_F(EditorWindowsTest, TheFirstWindowAlwaysAsksAndOverwriteNoChangesNothing) {
    const QString existing = write("old.nc", "OLD\n");
    host.controls[0]->SetText("NEW\n");
    prompts.answerFiles({existing});
    prompts.answer(Answer::No);
    editors.saveWindowToFile();
    EXPECT_EQ(prompts.lastText(), "The File " + existing + " Already Exists...\nDo You Want To Overwrite It...?");
    // The file dialog's own overwrite question is off because the program asks with its own text;
    // with both on, the operator would be asked twice.
    EXPECT_FALSE(prompts.fileRequests[0].confirmOverwrite);
    EXPECT_EQ(folder.read("old.nc"), "OLD\n");
    EXPECT_EQ(host.tabs->tabText(0), "Untitled1");

    prompts.answerFiles({existing});
    prompts.answer(Answer::Yes);
    editors.saveWindowToFile();
    EXPECT_EQ(folder.read("old.nc"), "NEW\n");
    EXPECT_EQ(host.tabs->tabText(0), "old.nc");
    // The first window asks for a name even after it has been bound to old.nc, which is now the
    // suggestion. The third request is cancelled, so nothing more is written.
    prompts.answerFiles({});
    editors.saveWindowToFile();
    EXPECT_EQ(prompts.fileRequests.size(), 3u);
    EXPECT_EQ(prompts.fileRequests[2].fileName, "old.nc");
}

TEST_F(EditorWindowsTest, EmptyWindowsAreNeverSaved) {
    // Both commands stop before the file dialog when the window has no text, each with its own
    // message, so an empty window cannot overwrite a file with nothing.
    editors.saveWindowToFile();
    EXPECT_EQ(prompts.lastText(), "Nothing In The File To Save");
    editors.mnuSaveAs();
    EXPECT_EQ(prompts.lastText(), "Zero Length File");
    EXPECT_TRUE(prompts.fileRequests.empty());
}

TEST_F(EditorWindowsTest, SaveAsBindsTheWindowToTheNewFile) {
    editors.openFileInNewWindow(write("a.nc", "G01\n"));
    typeKey(current(), Qt::Key_X, "X");
    // Save As suggests the current name and folder, then binds the window to the chosen file. The
    // edit goes to b.nc alone, and a.nc keeps what it had.
    prompts.answerFiles({folder.file("b.nc")});
    editors.mnuSaveAs();
    EXPECT_EQ(prompts.fileRequests[0].fileName, "a.nc");
    EXPECT_EQ(prompts.fileRequests[0].folder, folder.home());
    EXPECT_EQ(folder.read("b.nc"), "XG01\n");
    EXPECT_EQ(folder.read("a.nc"), "G01\n");
    EXPECT_EQ(editors.currentFilePath(), folder.file("b.nc"));
    EXPECT_EQ(host.tabs->tabText(1), "b.nc");
    EXPECT_FALSE(editors.isModified(1));
}

TEST_F(EditorWindowsTest, AFailedSaveIsReportedKeepsTheOldFileAndTheWindowChanged) {
    const QString file = write("locked.nc", "G01\n");
    editors.openFileInNewWindow(file);
    typeKey(current(), Qt::Key_X, "X");
    ::chmod(QFile::encodeName(file).constData(), 0444);
    // Mode 0444 makes the write fail for an ordinary user; root is not held back by file modes.
    // The message is compared up to its first line break, and the rest is left open.
    editors.saveWindowToFile();
    EXPECT_TRUE(prompts.lastText().startsWith("The File " + file + " Could Not Be Saved\n"));
    EXPECT_EQ(folder.read("locked.nc"), "G01\n");
    EXPECT_TRUE(editors.isModified(1));

    // Yes to saving runs into the same failure, so the close must report false and keep the
    // window, which holds the only copy of the edit.
    prompts.answer(Answer::Yes);
    EXPECT_FALSE(editors.closeMyFile()); // the text is not thrown away after a failed save
    EXPECT_FALSE(editors.editorSlots()[1].closed);
}

// A program holding every byte value, with CR LF, lone CR and lone LF line ends, comes back byte for byte
// except for the one line the operator changed.
TEST_F(EditorWindowsTest, EveryByteSurvivesOpenEditAndSaveExceptTheEditedLine) {
    const QByteArray original = test::fixture("EditorWindows/all_bytes.nc");
    ASSERT_EQ(original.size(), 294); // every byte value once, among NC lines
    const QString file = write("all.nc", original);
    editors.openFileInNewWindow(file);
    EditControl& editor = current();
    ASSERT_EQ(editor.Text(), original);
    ASSERT_EQ(editor.GetLine(3), "N20 Y2.");
    // Lines count from 1 and columns from 0, so this puts the caret before the N of the third
    // line. Selecting nothing makes the slash an insertion.
    editor.SetSelection(3, 0, 3, 0);
    typeKey(editor, Qt::Key_Slash, "/");
    editors.saveWindowToFile();

    QByteArray expected = original;
    // The expected bytes are the original plus one slash, 295 in all. A line end changed by the
    // editor or a byte converted on the way would break the comparison.
    expected.insert(original.indexOf("N20 Y2."), '/');
    EXPECT_EQ(folder.read("all.nc"), expected);
}

// ---- NUL characters ----

class NulQuestionTest : public EditorWindowsTest {
protected:
    NulQuestionTest() {
        SaveSettingX("Settings", "WarnNulls", "1");
        // The length is given because a plain literal would end at its first NUL and leave just
        // "O1". The eight bytes are O, 1, two NULs, G, 0, 1 and the line feed.
        withNul = QByteArray("O1\0\0G01\n", 8);
    }
    // Answers the question with the option (or leaves the selection) and OK or Cancel.
    void answer(int option, bool ok) {
        // The step is queued before the file is opened, since the modal dialog holds up the
        // opening call until something presses one of its buttons.
        driver.then([option, ok](QWidget* dialog) {
            EXPECT_EQ(dialog->objectName(), "frmAskDeleteNulls");
            EXPECT_EQ(dialog->windowTitle(), "File Contains Nulls - Options");
            if (option >= 0)
                dialog->findChild<QRadioButton*>(QStringLiteral("optLoad(%1)").arg(option))->click();
            dialog->findChild<QPushButton*>(ok ? "Command1(0)" : "Command1(1)")->click();
        });
    }
    // Opens a file with NULs, notes which option the dialog came up with, then picks another and
    // accepts it. That pick is what the next call should find. The result is -1 if no option was
    // checked.
    int checkedOption(int next) {
        int seen = -1;
        // The step may hold a reference to the local variable because it runs while
        // openFileInNewWindow is still waiting on the dialog, before this method returns.
        driver.then([&seen, next](QWidget* dialog) {
            for (int i = 0; i < 3; ++i) {
                if (dialog->findChild<QRadioButton*>(QStringLiteral("optLoad(%1)").arg(i))->isChecked())
                    seen = i;
            }
            dialog->findChild<QRadioButton*>(QStringLiteral("optLoad(%1)").arg(next))->click();
            dialog->findChild<QPushButton*>("Command1(0)")->click();
        });
        editors.openFileInNewWindow(write("probe.nc", withNul));
        return seen;
    }
    test::ModalDriver driver;
    QByteArray withNul;
};

TEST_F(NulQuestionTest, TheThreeAnswersSkipStripOrOpenAsIs) {
    struct Case {
        int option;
        bool ok;
        bool opened;
        QByteArray onDisk;
    } cases[] = {
        {0, true, false, QByteArray("O1\0\0G01\n", 8)},
        {1, true, true, "O1G01\n"},
        {2, true, true, QByteArray("O1\0\0G01\n", 8)},
        {2, false, false, QByteArray("O1\0\0G01\n", 8)}, // Cancel never loads
    };
    // The file is written afresh for each case, because the strip answer changes it on disk as
    // well as in the window.
    for (const Case& c : cases) {
        const QString file = write("nul.nc", withNul);
        answer(c.option, c.ok);
        EXPECT_EQ(editors.openFileInNewWindow(file), c.opened) << c.option << c.ok;
        EXPECT_EQ(folder.read("nul.nc"), c.onDisk) << c.option;
        EXPECT_EQ(GetSettingX("Warnings", "nullOpt", ""), QString::number(c.option));
        if (c.opened) {
            // The window must hold exactly what is on disk, so one expected value serves both:
            // "O1G01" after stripping, the NULs included when opened as is.
            EXPECT_EQ(current().Text(), c.onDisk) << c.option;
            editors.closeMyFile();
        }
    }
    // A step left over would mean that a case passed without its dialog ever coming up.
    EXPECT_TRUE(driver.allStepsDone());
}

TEST_F(NulQuestionTest, TheDialogOpensWithTheLastChoiceAndStartsAtOne) {
    // Option 1 is the choice when nothing was stored. The first call sees 1 and picks 2, the
    // second sees 2 and picks 0, and the third sees 0, so a stored zero is not mistaken for a
    // missing value.
    EXPECT_EQ(checkedOption(2), 1);
    EXPECT_EQ(checkedOption(0), 2);
    EXPECT_EQ(checkedOption(0), 0);
}

TEST_F(NulQuestionTest, OnlyTheFirstThousandBytesAreLookedAtAndOnlyWhenAskedFor) {
    // The NUL is at offset 1000, just behind the first thousand bytes, so no question comes. In
    // the second file it is at offset 2, and there the setting alone keeps the dialog away.
    QByteArray late(1000, 'X');
    late += '\0';
    EXPECT_TRUE(editors.openFileInNewWindow(write("late.nc", late)));
    SaveSettingX("Settings", "WarnNulls", "0");
    EXPECT_TRUE(editors.openFileInNewWindow(write("early.nc", withNul)));
    EXPECT_EQ(driver.dialogsSeen(), 0);
}

// ---- edit commands ----

TEST_F(EditorWindowsTest, CutAndPasteDoNothingUnderTheEditorLockWhateverWindowIsCurrent) {
    editors.openFileInNewWindow(write("a.nc", "G01 X1.\n"));
    // The lock sits on window 0 while window 1 is current. Cut must spare both the selected text
    // and the clipboard, since a cut that only failed to delete would still replace the operator's
    // copy.
    host.controls[0]->SetReadOnly(true);
    QApplication::clipboard()->setText("kept");
    current().SelectAll();
    editors.mnuCutProc();
    editors.mnuPasteProc();
    EXPECT_EQ(current().Text(), "G01 X1.\n");
    EXPECT_EQ(QApplication::clipboard()->text(), "kept");
    EXPECT_FALSE(editors.isModified(1));

    host.controls[0]->SetReadOnly(false);
    // The selection made under the lock is still there, so the same command now takes the whole
    // text and marks the window changed.
    editors.mnuCutProc();
    EXPECT_EQ(current().Text(), "");
    EXPECT_EQ(QApplication::clipboard()->text(), "G01 X1.\n");
    EXPECT_TRUE(editors.editorSlots()[1].modified);
}

TEST_F(EditorWindowsTest, CapitalLettersAreTypedAndPastedWhenTheOptionIsOn) {
    // The conversion covers a to z and nothing else. The backquote and the brace are the
    // characters just before a and just after z, and 0xE9 shows that an accented letter stays as
    // it is.
    EXPECT_EQ(CapitalsOnly('a'), 'A');
    EXPECT_EQ(CapitalsOnly('z'), 'Z');
    EXPECT_EQ(CapitalsOnly('`'), '`');
    EXPECT_EQ(CapitalsOnly('{'), '{');
    EXPECT_EQ(CapitalsOnly(0xE9), 0xE9);

    editors.openFileInNewWindow({});
    host.capitals = true;
    typeKey(current(), Qt::Key_G, "g");
    QApplication::clipboard()->setText("x1.");
    // The paste puts the capitals into the clipboard too: "x1." is there as "X1." afterwards, and
    // the window reads "GX1." after the typed g.
    editors.mnuPasteProc();
    EXPECT_EQ(current().Text(), "GX1.");
    EXPECT_EQ(QApplication::clipboard()->text(), "X1.");
    EXPECT_TRUE(editors.isModified(1));
}

TEST_F(EditorWindowsTest, PasteRefusesAClipboardWithoutText) {
    QApplication::clipboard()->clear();
    editors.mnuPasteProc();
    EXPECT_EQ(prompts.lastText(), "The Data On The ClipBoard Is Not Text");
}

TEST_F(EditorWindowsTest, AToolResultReplacesTheTextAsOneUndoStepAndLeavesTheClipboard) {
    editors.openFileInNewWindow(write("a.nc", "n10 g01\n"));
    QApplication::clipboard()->setText("operator's copy");
    const QString result = write("tool.tmp", "N10 G01\n");
    // The first argument says whether the tool was cancelled. False loads the result as one
    // undoable replacement, so a single undo restores the old text and its unchanged state.
    ASSERT_TRUE(editors.loadWindowFromFile(false, result));
    EXPECT_EQ(current().Text(), "N10 G01\n");
    EXPECT_EQ(QApplication::clipboard()->text(), "operator's copy");
    EXPECT_TRUE(editors.isModified(1));
    editors.mnuUndoProc();
    EXPECT_EQ(current().Text(), "n10 g01\n");
    EXPECT_FALSE(editors.isModified(1));

    EXPECT_TRUE(editors.loadWindowFromFile(true, result)); // a cancelled tool changes nothing
    EXPECT_EQ(current().Text(), "n10 g01\n");
    QString error;
    // A result file that cannot be read returns false with a reason, unlike a cancelled tool,
    // which returns true and leaves the text alone.
    EXPECT_FALSE(editors.loadWindowFromFile(false, folder.file("gone.tmp"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// ---- events ----

TEST_F(EditorWindowsTest, KeysMarkTheWindowChangedAndCtrlVAloneIsSeenAsThePasteKey) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool marks;
    } cases[] = {
        {Qt::Key_A, Qt::NoModifier, "a", true},          {Qt::Key_Delete, Qt::NoModifier, "", true},
        {Qt::Key_Insert, Qt::ShiftModifier, "", true},   {Qt::Key_X, Qt::ControlModifier, "\x18", true},
        {Qt::Key_C, Qt::ControlModifier, "\x03", false}, {Qt::Key_Left, Qt::NoModifier, "", false},
    };
    // The cases that mark the window would ask on closing, so No is the standing answer; each case
    // then starts with a newly loaded window.
    prompts.setDefaultAnswer(Answer::No);
    for (const Case& c : cases) {
        editors.openFileInNewWindow(write("k.nc", "G01\n"));
        typeKey(current(), c.key, c.text, c.modifiers);
        EXPECT_EQ(editors.editorSlots()[editors.currentWindow()].modified, c.marks) << c.key;
        editors.closeMyFile();
    }

    editors.openFileInNewWindow({});
    // Ctrl+V with Shift is not taken for the paste key, so it must leave the flag off; otherwise
    // the next paste from the menu would be skipped.
    QKeyEvent shiftPaste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, "\x16");
    QApplication::sendEvent(current().widget(), &shiftPaste);
    EXPECT_FALSE(editors.pasteKeySeen());
    QApplication::clipboard()->setText("X");
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, "\x16");
    QApplication::sendEvent(current().widget(), &paste);
    EXPECT_TRUE(editors.pasteKeySeen());
    // The control handles Ctrl+V itself and the menu command may follow for the same key. The flag
    // makes this call skip its paste and is cleared by it, so the text stays "X" until the next
    // call makes it "XX".
    editors.mnuPasteMenu(); // the control pasted this key already
    EXPECT_FALSE(editors.pasteKeySeen());
    EXPECT_EQ(current().Text(), "X");
    editors.mnuPasteMenu();
    EXPECT_EQ(current().Text(), "XX");
}

TEST_F(EditorWindowsTest, StatusLineShowsTheCaretBlockAndTheScrolledLine) {
    EditControl& first = *host.controls[0];
    editors.UpdatePos(0);
    EXPECT_EQ(mainWindow.statusTexts.last(), "Ready");

    QByteArray text;
    // Each of the 200 lines ends in a line feed, and the empty line behind the last one counts as
    // well, which gives the 201 in the status texts.
    for (int i = 1; i <= 200; ++i)
        text += "N" + QByteArray::number(i) + " G01\n";
    first.SetText(text);
    first.SetSelection(3, 2, 3, 2);
    mainWindow.statusTexts.clear();
    typeKey(first, Qt::Key_Right, "");
    EXPECT_EQ(mainWindow.statusTexts.last(), "Block 3 of 201 Pos 3");

    // One line per wheel notch, whatever the size of the notch.
    auto* area = static_cast<QAbstractScrollArea*>(first.widget());
    const QPointF at(10, 10);
    // A delta of -240 is two usual wheel steps of 120 in one event, yet the view moves by one
    // line, from 1 to 2. The event goes to the viewport, which is where a scroll area gets its
    // wheel events.
    QWheelEvent wheel(at, area->viewport()->mapToGlobal(at), {}, {0, -240}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &wheel);
    EXPECT_EQ(first.FirstVisibleLine(), 2);
    // The status text for scrolling may arrive through the event loop after the scroll itself, so
    // the test keeps processing events until it appears or five seconds pass.
    QDeadlineTimer deadline(5000);
    while (mainWindow.statusTexts.last() != "Line 2 of 201" && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(mainWindow.statusTexts.last(), "Line 2 of 201");

    // Not while a transfer runs.
    programState().transferMode = 0;
    first.SetFirstVisibleLine(10);
    // The passes give a late update the chance to arrive; without them the check would succeed
    // simply because nothing had been processed yet.
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
    EXPECT_EQ(mainWindow.statusTexts.last(), "Line 2 of 201");
    // The program state is shared beyond this test, so the mode goes back to -1, which means no
    // transfer.
    programState().transferMode = -1;
}

TEST_F(EditorWindowsTest, NewWindowsColourWordsByTheirFirstCapitalLetterWhenColouringIsOn) {
    // The size is stored as text with a fraction, and the window takes the whole part, 14.
    SaveSettingX("Settings", "FontSize", "14.5");
    SaveSettingX("Settings", "FontBold", "False");
    programState().colourizeBlocks = true;
    // Blocks are numbered by letter, A being 1, so G is 7. The same number serves as the style in
    // the control, which is why the checks below ask for styles 7 and 8, with style 0 for the
    // plain text colour.
    programState().blockColours[7] = 255; // G
    programState().editorForeColor = "65535";
    editors.openFileInNewWindow({});
    EditControl& editor = current();
    EXPECT_EQ(editor.FontSize(), 14);
    EXPECT_FALSE(editor.FontBold());
    EXPECT_TRUE(editor.Highlight());
    auto* sci = static_cast<QsciScintillaBase*>(editor.widget());
    EXPECT_EQ(sci->SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, 7), 255);   // words from G
    EXPECT_EQ(sci->SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, 8), 65280); // words from H
    EXPECT_EQ(sci->SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, 0), 65535); // everything else

    editors.setToolRunning(true);
    EXPECT_TRUE(editor.ToolRunning());
}

TEST_F(EditorWindowsTest, CtrlTabWalksTheVisibleTabsFromOneAndWraps) {
    editors.openFileInNewWindow({});
    editors.openFileInNewWindow({});
    editors.openFileInNewWindow({});
    // Window 2 is closed and its tab hidden. From tab 1 the next visible one is 3, and from there
    // the walk wraps to 1, passing over tab 0, the first window.
    host.tabs->setCurrentIndex(2);
    prompts.setDefaultAnswer(Answer::No);
    editors.closeMyFile();
    host.tabs->setCurrentIndex(1);
    editors.selectNextTab();
    EXPECT_EQ(editors.currentWindow(), 3);
    editors.selectNextTab();
    EXPECT_EQ(editors.currentWindow(), 1);

    // Hiding must also disable the control, so that keys cannot change a text nobody sees; the
    // second call has to undo both.
    editors.hideAllTextBoxes(true, true);
    EXPECT_FALSE(host.tabs->isVisible());
    EXPECT_FALSE(current().widget()->isVisible());
    EXPECT_FALSE(current().Enabled());
    editors.hideAllTextBoxes(false, false);
    EXPECT_TRUE(current().widget()->isVisible());
    EXPECT_TRUE(current().Enabled());
}

} // namespace
