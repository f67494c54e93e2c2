/*
 * Exercises the dialog that copies one machine's settings section to another, from the two lists
 * through the Yes/No question to the settings file. The fixture writes a small settings file
 * before each of its tests and scripts the answers to prompts, so a click on the copy button runs
 * straight through. Results are then read back from the file rather than from the dialog. A
 * separate table test covers staysOnDestination, the rule for which keys a copy leaves alone.
 */
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/frmTip.h"
#include "machines/ui/frmCopyDNC.h"
#include "platform/IniFile.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace lumvo;

namespace {

// Gives each test its own program folder with six machine sections, of which three qualify for the
// lists.
class CopyTest : public ::testing::Test {
protected:
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;

    void SetUp() override {
        // Only Visible=-1 puts a machine in the lists: 0, a missing key (Machine4) and the word
        // True (Machine5) all leave it out. Machine7 has no alias and is listed under its section
        // name.
        folder.write("lumvo-settings.ini", "[Machine1]\nAlias=Okuma\nVisible=-1\n"
                                           "[Machine2]\nVisible=0\nAlias=Hidden\n"
                                           "[Machine3]\nAlias=Fanuc 0i\nVisible=-1\n"
                                           "[Machine4]\nAlias=No key\n"
                                           "[Machine5]\nVisible=True\n"
                                           "[Machine7]\nVisible=-1\n");
    }
    // Joins each caption with the machine number kept in Qt::UserRole, as in "Fanuc 0i=3". The
    // number has to be stored because rows and machine numbers differ: Fanuc 0i is row 1 but
    // Machine3.
    static QStringList entries(const QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text() + "=" + list->item(i)->data(Qt::UserRole).toString();
        return out;
    }
};

} // namespace

TEST_F(CopyTest, ListsTheVisibleMachinesOnBothSidesAndOpensOnTheFirst) {
    frmCopyDNC dialog;
    EXPECT_EQ(dialog.windowTitle(), "Copy And Paste DNC Settings");
    const QStringList expected{"Okuma=1", "Fanuc 0i=3", "Machine7=7"};
    EXPECT_EQ(entries(dialog.List1[0]), expected);
    EXPECT_EQ(entries(dialog.List1[1]), expected);
    EXPECT_EQ(dialog.List1[0]->currentRow(), 0);
    EXPECT_EQ(dialog.List1[1]->currentRow(), 0);
    // Both lists open on the same machine, and a machine cannot be copied onto itself.
    EXPECT_FALSE(dialog.Command1[0]->isEnabled());
    EXPECT_EQ(dialog.Label1->text(), "Copy Settings...Select The Other CNC");
    EXPECT_EQ(dialog.Command1[0]->text(), "Copy Settings");
    EXPECT_EQ(dialog.Command1[1]->text(), "Quit");
}

TEST_F(CopyTest, SelectionDecidesTheButtonAndTheLabel) {
    frmCopyDNC dialog;
    struct Case {
        int left, right;
        bool enabled;
        QString label;
    };
    // These are rows, not machine numbers, so row 2 is Machine7.
    const Case cases[] = {
        {0, 1, true, "Copy Settings From Okuma to Fanuc 0i"},
        {2, 0, true, "Copy Settings From Machine7 to Okuma"},
        {2, 2, false, "Copy Settings...Select The Other CNC"},
    };
    for (const Case& c : cases) {
        dialog.List1[0]->setCurrentRow(c.left);
        dialog.List1[1]->setCurrentRow(c.right);
        EXPECT_EQ(dialog.Command1[0]->isEnabled(), c.enabled) << c.left << c.right;
        EXPECT_EQ(dialog.Label1->text(), c.label);
    }
}

TEST_F(CopyTest, CopyWritesTheSettingsAndLeavesTheDestinationsIdentityAndRunTimeState) {
    // Six characters repeated 60 times plus the final digit make 361.
    const QString longValue = QString("1,2,3,").repeated(60) + "4"; // well over 154 characters
    // The source mixes keys that travel, such as iBaudrate and axis2, with ones that belong to the
    // machine or its current run, such as CommPort, lastline and the queue. The latter must not
    // show up on the destination.
    const QList<std::pair<QString, QString>> source{
        {"CommPort", "1"},
        {"iBaudrate", "6"},
        {"HeaderSend", longValue},
        {"EOBSend", ""},
        {"Visible", "-1"},
        {"lastfilesent", "/nc/a.nc"},
        {"lastline", "120"},
        {"startLine", "118"},
        {"Queue1", "/nc/q.nc"},
        {"Qty1", "5"},
        {"Qty2", "3"},
        {"QueueRepeat", "2"},
        {"QueueType", "1"},
        {"RecentSentFile1", "/nc/r.nc"},
        {"RecentReceiveFile2", "/in/x"},
        {"RecentFile3", "/o/y"},
        {"axis2", "Y"},
    };
    for (const auto& [key, value] : source)
        ASSERT_TRUE(SaveSettingX("Machine1", key, value));
    // Most of these clash with a source key of another value, so an unwanted overwrite would show.
    // OnlyHere has no counterpart in the source and checks that the copy merges into the section
    // instead of replacing it.
    const QList<std::pair<QString, QString>> destination{
        {"CommPort", "4"},
        {"EOBSend", "3"},
        {"lastfilesent", "/nc/mine.nc"},
        {"lastline", "7"},
        {"startLine", "5"},
        {"Queue1", "/nc/m"},
        {"Qty1", "1"}, // a count of another machine's queue would send /nc/m five times
        {"QueueRepeat", "1"},
        {"RecentSentFile1", "/nc/m1"},
        {"OnlyHere", "kept"},
    };
    for (const auto& [key, value] : destination)
        ASSERT_TRUE(SaveSettingX("Machine3", key, value));

    frmCopyDNC dialog;
    dialog.List1[0]->setCurrentRow(0);
    dialog.List1[1]->setCurrentRow(1);
    // The answer has to be scripted before the click, since the question is asked while click() is
    // still running.
    prompts.answer(platform::Answer::Yes);
    dialog.Command1[0]->click();
    // An assertion rather than an expectation, because the next lines index the first prompt.
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_EQ(prompts.seen()[0].text, "Ok To Update Fanuc 0i with settings from Okuma ?");
    EXPECT_EQ(prompts.seen()[0].buttons, platform::Buttons::YesNo);
    EXPECT_EQ(prompts.seen()[0].icon, platform::Icon::Question);

    const QString ini = TheIni();
    // The "(missing)" fallback keeps an absent key apart from one stored empty, which matters for
    // EOBSend.
    const auto value = [&](const char* key) {
        return platform::IniFile::read(ini, "Machine3", key).value_or("(missing)");
    };
    EXPECT_EQ(value("Alias"), "Fanuc 0i");
    EXPECT_EQ(value("CommPort"), "4");
    EXPECT_EQ(value("iBaudrate"), "6");
    EXPECT_EQ(value("HeaderSend"), longValue) << "copied whole";
    EXPECT_EQ(value("EOBSend"), "") << "an empty source value is copied empty";
    EXPECT_EQ(value("Visible"), "-1");
    EXPECT_EQ(value("axis2"), "Y");
    EXPECT_EQ(value("OnlyHere"), "kept");
    for (const auto& [key, kept] : destination) {
        // EOBSend is the one destination key that the copy changes, from "3" to the source's empty
        // value.
        if (key != "EOBSend") {
            EXPECT_EQ(value(key.toLatin1()), kept) << qPrintable(key);
        }
    }
    // A key that stays behind is not created on the destination either: Machine1 has Qty2=3, yet
    // Machine3 still has no Qty2.
    EXPECT_EQ(value("QueueType"), "(missing)");
    EXPECT_EQ(value("Qty2"), "(missing)");
    EXPECT_EQ(value("RecentReceiveFile2"), "(missing)");
    EXPECT_EQ(value("RecentFile3"), "(missing)");

    EXPECT_TRUE(dialog.Command1[0]->isEnabled()) << "ready for another copy";
    EXPECT_TRUE(dialog.Command1[1]->isEnabled());
    EXPECT_EQ(prompts.seen().size(), 1u) << "no confirmation box";
}

TEST_F(CopyTest, AnsweringNoCopiesNothing) {
    const QByteArray before = folder.read("lumvo-settings.ini");
    frmCopyDNC dialog;
    // The left list still stands on Okuma, so moving the right one to Machine7 is enough to enable
    // the copy button.
    dialog.List1[1]->setCurrentRow(2);
    prompts.answer(platform::Answer::No);
    dialog.Command1[0]->click();
    // Comparing the raw bytes also catches a rewrite that changes only order or spacing.
    EXPECT_EQ(folder.read("lumvo-settings.ini"), before);
}

TEST_F(CopyTest, ACopyTheSettingsFileRefusesBringsTheSettingsWarning) {
    // This has to be saved while the file can still be written. It gives Okuma a value that Fanuc
    // 0i lacks, so the copy has something to store.
    ASSERT_TRUE(SaveSettingX("Machine1", "iBaudrate", "6"));
    const QByteArray before = folder.read("lumvo-settings.ini");
    // Leaves only read permission, so the file can still be read for the lists but refuses the
    // write.
    ASSERT_TRUE(QFile::setPermissions(TheIni(), QFile::ReadOwner | QFile::ReadUser));
    frmCopyDNC dialog;
    dialog.List1[0]->setCurrentRow(0);
    dialog.List1[1]->setCurrentRow(1);
    prompts.answer(platform::Answer::Yes);
    test::ModalDriver driver;
    QString warning;
    // The warning is a modal window opened inside the click, so the step that reads and closes it
    // must be waiting beforehand.
    driver.then([&](QWidget* shown) {
        auto* tip = qobject_cast<frmTip*>(shown);
        ASSERT_NE(tip, nullptr);
        warning = tip->Text1->toPlainText();
        tip->cmdOK->click();
    });
    dialog.Command1[0]->click();
    // One warning covers the whole copy, however many keys it would have written.
    EXPECT_EQ(driver.dialogsSeen(), 1);
    EXPECT_EQ(warning, programState().settingsWarningText);
    EXPECT_EQ(folder.read("lumvo-settings.ini"), before);
    EXPECT_TRUE(dialog.Command1[0]->isEnabled()) << "ready for another try";
}

// Checks the key rule by itself, without a dialog or a settings file. Names match whole and
// without regard to case, so "commport" stays but "CommPortType" is copied. Numbered families need
// their number: "Queue50" and "qty50" stay, while "QueueSize", "Qty" and "RecentFile" are copied.
TEST(frmCopyDNC, RunTimeKeysStayOnTheDestination) {
    struct Case {
        const char* key;
        bool stays;
    };
    const Case cases[] = {
        {"Alias", true},
        {"ALIAS", true},
        {"commport", true},
        {"lastfilesent", true},
        {"LastLine", true},
        {"startLine", true},
        {"Queue1", true},
        {"Queue50", true},
        {"QueueRepeat", true},
        {"QueueType", true},
        {"RecentSentFile4", true},
        {"RecentReceiveFile1", true},
        {"RecentFile2", true},
        {"Visible", false},
        {"iBaudrate", false},
        {"QueueSize", false},
        {"AliasOld", false},
        {"CommPortType", false},
        {"RecentFile", false},
        {"SendDirectory", false},
        {"Qty1", true},
        {"qty50", true},
        {"Qty", false},
        {"QtyTotal", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frmCopyDNC::staysOnDestination(c.key), c.stays) << c.key;
}

TEST(frmCopyDNC, NoVisibleMachineLeavesBothListsEmptyAndQuitCloses) {
    test::TempProgramFolder folder;
    // The only section is hidden, so there is no row to select and nothing to enable the copy
    // button.
    folder.write("lumvo-settings.ini", "[Machine1]\nVisible=0\n");
    frmCopyDNC dialog;
    dialog.show();
    EXPECT_EQ(dialog.List1[0]->count(), 0);
    EXPECT_EQ(dialog.List1[1]->count(), 0);
    EXPECT_FALSE(dialog.Command1[0]->isEnabled());
    dialog.Command1[1]->click();
    EXPECT_FALSE(dialog.isVisible());
}
