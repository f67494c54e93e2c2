// IntelliCode: the list files, the edit a choice makes, the panel beside the caret on the real editing control
// and the list chooser window.
#include "EditorToolHost.h"
#include "editor/IntelliCodeList.h"
#include "editor/ui/EditorIntelliCode.h"
#include "editor/ui/frmIntelli.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "support/ScriptedPrompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace lumvo;

namespace {

// ---- the list files ----

TEST(IntelliCodeList, GroupsAsTheFilesWriteThem) {
    // A temporary program folder keeps the list files apart from real ones. The cases share one
    // list.itc, so each write has to take the place of the content before it.
    test::TempProgramFolder folder;
    // The file content is bytes, so line ends and blanks reach the reader as written. In the first
    // row the header "  g?  " with blanks and CR LF still answers to "G?", and "G?G00:Rapid" loses
    // its first two characters, giving "G00:Rapid".
    const struct {
        const char* name;
        QByteArray file;
        const char* trigger;
        QStringList expected;
    } cases[] = {
        {"header in lower case with blanks", "  g?  \r\nG?G00:Rapid\r\nG?G01\r\n!\r\n", "G?", {"G00:Rapid", "G01"}},
        {"first matching group only", "G?\nG?G00\n!\nG?\nG?G99\n!\n", "G?", {"G00"}},
        {"no closing ! ends at the end", "M?\nM?M03\nM?M05", "M?", {"M03", "M05"}},
        {"blank lines skipped", "M?\n\n   \nM?M03\n!\n", "M?", {"M03"}},
        {"all blank: nothing", "M?\n  \n\n!\n", "M?", {}},
        {"short lines add nothing", "T?\nT\nT?T01\n!\n", "T?", {"T01"}},
        {"first two characters dropped whatever they are", "T?\nxxT0101:Tool 1\n!\n", "T?", {"T0101:Tool 1"}},
        {"lines between groups ignored", "notes\nG?\nG?G00\n!\nmore notes\nM?\nM?M30\n!\n", "M?", {"M30"}},
        {"group not there", "G?\nG?G00\n!\n", "X?", {}},
    };
    for (const auto& c : cases) {
        folder.write("list.itc", c.file);
        EXPECT_EQ(readIntelliCodeGroup(folder.file("list.itc"), c.trigger), c.expected) << c.name;
    }
    // A missing file gives the same empty list as a missing group, so a caller can't tell the two
    // apart. The panel tests below count on it: with gone.itc the panel stays shut.
    EXPECT_TRUE(readIntelliCodeGroup(folder.file("missing.itc"), "G?").isEmpty());
}

// Only the first colon divides, so a note may hold further colons. Without a colon the whole entry
// is the code. An entry that starts with a colon gives an empty code, which the edit below takes
// as no entry chosen.
TEST(IntelliCodeList, CodeIsTheTextBeforeTheFirstColon) {
    EXPECT_EQ(getUpToColon("G00:Rapid: fast"), "G00");
    EXPECT_EQ(getUpToColon("G01"), "G01");
    EXPECT_EQ(getUpToColon(":note"), "");
}

TEST(IntelliCodeList, ChoiceReplacesTheQuestionMarkAndCapitalisesTheLine) {
    // The column counts from 0 and stands just behind the "?": in "n10 g?" the "?" is at 5 and the
    // caret at 6. The "?" goes, and a code starting with the letter before it does not double that
    // letter. In mid line a blank is added after the code: "g? x10." with G01 becomes "G01", the
    // new blank, the old blank and "X10.", with the caret at 4, between the two blanks.
    const struct {
        const char* name;
        QByteArray line;
        int column;
        QByteArray code;
        QByteArray expected;
        int caret;
    } cases[] = {
        {"at the end", "n10 g?", 6, "G01", "N10 G01", 7},
        {"in the middle", "g? x10.", 2, "G01", "G01  X10.", 4},
        {"a code that completes the letter keeps it", "n10 g?", 6, "01", "N10 G01", 7},
        {"a code of another letter keeps it", "n10 g?", 6, "M03", "N10 GM03", 8},
        {"no entry chosen", "n10 g?", 6, "", "N10 G", 5},
        {"accented letters too", "\xe9t? ", 3, "T1", "\xc9T1  ", 4},
        {"the letter matches in any case", "\xe9? ", 2, "\xc9X", "\xc9X  ", 3},
        {"a letter without a Latin-1 capital stays", "\xff?", 2, "", "\xff", 1},
    };
    // Line and caret are compared together because they must agree: a caret worked out before the
    // "?" was removed or the blank added would be off by one.
    for (const auto& c : cases) {
        const IntelliEdit edit = intelliCodeEdit(c.line, c.column, c.code);
        EXPECT_EQ(edit.line, c.expected) << c.name;
        EXPECT_EQ(edit.caretColumn, c.caret) << c.name;
    }
}

TEST(IntelliCodePanel, PlacedBesideTheCaretAndInsideTheWindow) {
    // The panel sits 3 to the right of the caret and 16 + 3 below it, so (100, 100) gives (103,
    // 119). At x 700 it would end at 903, past 800, so it goes to 700 - 200 - 3 = 497. At y 550 it
    // would end at 669, past 600, so it goes to 550 - 100 - 3 = 447.
    const QSize panel(200, 100), area(800, 600);
    const struct {
        QPoint caret;
        QPoint expected;
    } cases[] = {
        {{100, 100}, {103, 119}}, // right of and below the caret
        {{700, 100}, {497, 119}}, // no room at the right: to the left
        {{100, 550}, {103, 447}}, // no room below: above
        {{10, 10}, {13, 29}},     {{50, 50}, {53, 69}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EditorIntelliCode::placePanel(c.caret, 16, panel, area), c.expected)
            << c.caret.x() << "," << c.caret.y();
    // A window smaller than the panel: its top left corner.
    EXPECT_EQ(EditorIntelliCode::placePanel({50, 50}, 16, panel, QSize(150, 80)), QPoint(0, 0));
}

// ---- the panel on the editor ----

class IntelliCodeTest : public ::testing::Test {
protected:
    IntelliCodeTest() {
        // G01 stands before G00 on purpose: a panel that kept the order of the file would fail the
        // sorting test.
        bench.folder.write("fanuc.itc", "G?\nG?G01:Linear\nG?G00:Rapid\n!\nM?\nM?M30\n!\n");
        programState().intelliCodeFileName = "fanuc.itc";
        // The panel is a child of the host window, so Qt deletes it with that window and the plain
        // pointer is enough. Its geometry is also in the window's coordinates, which the test of
        // its place relies on.
        panel = new QWidget(&bench.host.window);
        panel->setObjectName("picIntellisense");
        panel->resize(200, 100);
        auto* container = new QWidget(panel);
        container->setObjectName("picIListCont");
        auto* list = new QListWidget(container);
        list->setObjectName("lstIntellisense");
        intelli = std::make_unique<EditorIntelliCode>(bench.editors, panel);
        // This is the link from the editor to the panel: key releases in the editor reach
        // checkTrigger through it. Without it typing "?" would only put the character in the text.
        bench.editors.setKeyUpTail([this](int key) { intelli->checkTrigger(key); });
        bench.editor().widget()->setFocus();
        bench.host.window.activateWindow();
    }
    // Types text into the editor as key presses and releases.
    void type(const QString& text) {
        // Qt's key code for a letter is that of its capital, so "g" is sent as 71 with the text
        // "g" and no Shift. Backspace carries no text, so it acts as a key and isn't inserted.
        for (QChar ch : text) {
            const int key = ch == '?'    ? int(Qt::Key_Question)
                            : ch == ' '  ? int(Qt::Key_Space)
                            : ch == '\b' ? int(Qt::Key_Backspace)
                                         : int(ch.toUpper().unicode());
            const Qt::KeyboardModifiers mods = ch == '?' || ch.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
            QKeyEvent press(QEvent::KeyPress, key, mods, ch == '\b' ? QString() : QString(ch));
            QApplication::sendEvent(bench.editor().widget(), &press);
            // The release has to follow the press: the press puts the character in the text, and
            // the trigger is checked on the release, when the letter and the "?" are already
            // there.
            QKeyEvent release(QEvent::KeyRelease, key, mods, ch == '\b' ? QString() : QString(ch));
            QApplication::sendEvent(bench.editor().widget(), &release);
        }
    }
    void keyToList(int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(intelli->list(), &press);
    }
    // The entries come in row order, so comparing them checks the sorting as well as the content.
    QStringList listed() const {
        QStringList items;
        for (int i = 0; i < intelli->list()->count(); ++i)
            items << intelli->list()->item(i)->text();
        return items;
    }
    // Declared first and so destroyed last: intelli goes while the editors and the panel it was
    // given still exist.
    test::ToolBench bench;
    QWidget* panel = nullptr;
    std::unique_ptr<EditorIntelliCode> intelli;
};

TEST_F(IntelliCodeTest, TriggerAfterALetterOpensItsGroupSorted) {
    type("n10 g?");
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(listed(), (QStringList{"G00:Rapid", "G01:Linear"}));
    EXPECT_TRUE(QRect(QPoint(0, 0), bench.host.window.size()).contains(panel->geometry()));
    // Shift released after the "?" leaves it open; any other key released in the editor closes it.
    QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(bench.editor().widget(), &shiftUp);
    EXPECT_TRUE(panel->isVisible());
    type("x");
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(IntelliCodeTest, NothingOpensWithoutAUsableGroupKeyOrFile) {
    // Typing "g?" with trap 191 and fanuc.itc would open the panel; each row spoils one of these
    // three. The trap is the key code as text, so "slash" is no usable key and 190 is a different
    // one.
    const struct {
        const char* name;
        QString typed;
        QString trap;
        QString file;
    } cases[] = {
        {"first column", "?", "191", "fanuc.itc"},
        {"after a blank", "g ?", "191", "fanuc.itc"},
        {"letter without a group", "x?", "191", "fanuc.itc"},
        {"trap is no number", "g?", "slash", "fanuc.itc"},
        {"another trap key", "g?", "190", "fanuc.itc"},
        {"list file missing", "g?", "191", "gone.itc"},
    };
    for (const auto& c : cases) {
        // Emptying the editor starts the case at the first column, so the "?" of the first row has
        // no letter before it and no text from an earlier case helps a later one.
        bench.editor().SetText("");
        // The trap and the file name change after the EditorIntelliCode was made and still count,
        // so both are read when a key is released and not kept from the start.
        SaveSettingX("Settings", "intelliTrap", c.trap);
        programState().intelliCodeFileName = c.file;
        type(c.typed);
        EXPECT_FALSE(panel->isVisible()) << c.name;
    }
}

TEST_F(IntelliCodeTest, EnterAtTheEndPutsTheCodeAndTheCaretAtTheEnd) {
    type("n10 g?");
    ASSERT_TRUE(panel->isVisible());
    // Rows are sorted, so row 1 is "G01:Linear". Only the part before the colon goes into the
    // text.
    intelli->list()->setCurrentRow(1);
    keyToList(Qt::Key_Return);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(bench.editor().GetLine(1), "N10 G01");
    // GetSelection is called before StartPos is read, here as in the other tests that ask for the
    // caret.
    bench.editor().GetSelection();
    EXPECT_EQ(bench.editor().StartPos(), 7);
    EXPECT_TRUE(bench.editors.isModified(0));
}

TEST_F(IntelliCodeTest, ChoiceInTheMiddlePutsTheCaretAfterTheCodeAndItsBlank) {
    bench.editor().SetText(" x10.");
    // The caret goes before the blank, so typing gives "m? x10." and the choice falls in mid line.
    // M30 with its added blank puts the caret at 4.
    bench.editor().SetSelection(1, 0, 1, 0);
    type("m?");
    ASSERT_TRUE(panel->isVisible());
    intelli->list()->setCurrentRow(0);
    // Emitting the signal stands in for a double click, the second way to choose beside Enter.
    emit intelli->list()->itemDoubleClicked(intelli->list()->item(0));
    EXPECT_EQ(bench.editor().GetLine(1), "M30  X10.");
    bench.editor().GetSelection();
    EXPECT_EQ(bench.editor().StartPos(), 4);
}

TEST_F(IntelliCodeTest, EscAndLeavingTheListCloseItWithoutAChoice) {
    type("g?");
    ASSERT_TRUE(panel->isVisible());
    keyToList(Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(bench.editor().Text(), "g?");

    // Closing left "g?" in the text, so the "?" is deleted and typed again to open the panel a
    // second time.
    type("\b");
    type("?");
    ASSERT_TRUE(panel->isVisible());
    // The event is sent straight to the list, so closing doesn't depend on the platform really
    // moving the focus.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(intelli->list(), &out);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(bench.editor().Text(), "g?");
}

// ---- the chooser window ----

class frmIntelliTest : public ::testing::Test {
protected:
    frmIntelliTest() {
        // Clears the list files already in the program folder, so a window finds only those its
        // test writes.
        for (const QString& name : QDir(bench.folder.home()).entryList({"*.itc"}, QDir::Files))
            QFile::remove(bench.folder.file(name));
    }
    test::ToolBench bench;
};

TEST_F(frmIntelliTest, NoListFilesDisablesUpdateAndEdit) {
    // The window takes its list of files when it is made, so files must be written or removed
    // before this point. With no trap saved by the test the box shows 191.
    frmIntelli window(bench.editors);
    EXPECT_EQ(window.windowTitle(), "No intelliCode Files Found");
    EXPECT_FALSE(window.Command1[0]->isEnabled());
    EXPECT_FALSE(window.Command1[2]->isEnabled());
    EXPECT_EQ(window.Text1->text(), "191");
}

TEST_F(frmIntelliTest, CurrentListIsSelectedAndUpdateKeepsTheChoice) {
    bench.folder.write("lathe.itc", "G?\n!\n");
    bench.folder.write("Mill.ITC", "G?\n!\n");
    // The name is in lower case and the file is "Mill.ITC": the two are matched without regard to
    // case, and the title shows the name as it is on the disk.
    programState().intelliCodeFileName = "mill.itc";
    frmIntelli window(bench.editors);
    ASSERT_EQ(window.List1->count(), 2);
    EXPECT_EQ(window.List1->currentItem()->text(), "Mill.ITC");
    EXPECT_EQ(window.windowTitle(), "Current intelliCode File [Mill.ITC]");

    // Shift with the "/?" key puts its code in the box; a key without Shift is typed as it is.
    window.Text1->clear();
    window.Text1->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Question, Qt::ShiftModifier, "?");
    QApplication::sendEvent(window.Text1, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Question, Qt::ShiftModifier, "?");
    QApplication::sendEvent(window.Text1, &release);
    EXPECT_EQ(window.Text1->text(), "191");

    // Row 0 is lathe.itc. Choosing a row alone isn't what is tested: Update then stores both the
    // list name and the trap from the box.
    window.List1->setCurrentRow(0);
    window.Command1[0]->click();
    EXPECT_EQ(programState().intelliCodeFileName, "lathe.itc");
    EXPECT_EQ(GetSettingX("Settings", "intelliTrap", ""), "191");
}

TEST_F(frmIntelliTest, EscEditsTheChosenListAndAMissingOneIsReported) {
    bench.folder.write("lathe.itc", "G?\n!\n");
    {
        frmIntelli window(bench.editors);
        // Qt calls reject for Esc in a dialog. Here it opens the chosen list in the editor, and no
        // row had to be picked first.
        window.reject();
        EXPECT_EQ(bench.editors.currentFilePath(), bench.folder.file("lathe.itc"));
    }
    {
        frmIntelli window(bench.editors);
        // Removed only after the window is made, so the name is still in its list and Edit meets a
        // file that is gone.
        QFile::remove(bench.folder.file("lathe.itc"));
        window.Command1[2]->click();
        EXPECT_EQ(bench.prompts.lastText(), "Cant Find intelliCode File");
        EXPECT_EQ(bench.prompts.seen().back().icon, platform::Icon::Critical);
    }
}

} // namespace
