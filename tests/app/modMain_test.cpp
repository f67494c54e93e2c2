// The command line as text and the start-up check.
#include "app/modMain.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/frmTip.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace lumvo;
using Kind = CommandLine::Kind;

namespace {

TEST(ParseCommandLine, ShapesFieldsAndErrors) {
    // One command line and the fields expected from it. A field that could not be read is empty,
    // or 0 for the machine.
    struct Case {
        QString text;
        Kind kind;
        QString error;
        QString file;
        int machine;
        QString action;
    };
    // The form is ?machine?action?file. Text before the first question mark is dropped, and the
    // file is all that follows the third, so "/odd?name.nc" keeps its own question mark. Quotes
    // are removed from a bare path but kept in a command's file. Machines run from 1 to 64;
    // anything else, even " 3", gives machine 0 and a message while file and action are still
    // filled in. A lower-case s or an X as action is Invalid without a message. "?1?S?" is
    // accepted with an empty file, but "?3?S" lacks the third question mark and is not.
    const Case cases[] = {
        {"", Kind::Empty, "", "", 0, ""},
        {"/home/op/part.nc", Kind::BarePath, "", "/home/op/part.nc", 0, ""},
        {"\"/home/op/my part.nc\"", Kind::BarePath, "", "/home/op/my part.nc", 0, ""},
        {"?3", Kind::Invalid, noDirectionMessage(), "", 0, ""},
        {"db?3", Kind::Invalid, noDirectionMessage(), "", 0, ""},
        {"?3?S", Kind::Invalid, noFileMessage(), "", 0, ""},
        {"?3?s?/p.nc", Kind::Invalid, "", "/p.nc", 3, "s"},
        {"?3?X?/p.nc", Kind::Invalid, "", "/p.nc", 3, "X"},
        {"anything at all?3?S?/p.nc", Kind::Command, "", "/p.nc", 3, "S"},
        {"?3?S?\"/my p.nc\"", Kind::Command, "", "\"/my p.nc\"", 3, "S"},
        {"?3?O?/odd?name.nc", Kind::Command, "", "/odd?name.nc", 3, "O"},
        {"?64?R?/p.nc", Kind::Command, "", "/p.nc", 64, "R"},
        {"?1?S?", Kind::Command, "", "", 1, "S"},
        {"?0?S?/p.nc", Kind::Invalid, badMachineMessage(), "/p.nc", 0, "S"},
        {"?65?S?/p.nc", Kind::Invalid, badMachineMessage(), "/p.nc", 0, "S"},
        {"?3x?S?/p.nc", Kind::Invalid, badMachineMessage(), "/p.nc", 0, "S"},
        {"? 3?S?/p.nc", Kind::Invalid, badMachineMessage(), "/p.nc", 0, "S"},
        {"??S?/p.nc", Kind::Invalid, badMachineMessage(), "/p.nc", 0, "S"},
        {"?-1?S?/p.nc", Kind::Invalid, badMachineMessage(), "/p.nc", 0, "S"},
    };
    for (const Case& c : cases) {
        const CommandLine line = parseCommandLine(c.text);
        EXPECT_EQ(line.kind, c.kind) << qPrintable(c.text);
        EXPECT_EQ(line.error, c.error) << qPrintable(c.text);
        EXPECT_EQ(line.file, c.file) << qPrintable(c.text);
        EXPECT_EQ(line.machine, c.machine) << qPrintable(c.text);
        EXPECT_EQ(line.action, c.action) << qPrintable(c.text);
    }
}

class ServicePackTest : public ::testing::Test {
protected:
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    // Finds every program except xdg-open, so the check sees just that one as missing whatever the
    // test machine has installed.
    ProgramFinder noOpener = [](const QString& program) { return program != QLatin1String("xdg-open"); };
    ProgramFinder all = [](const QString&) { return true; };
};

TEST_F(ServicePackTest, MissingOpenerNamesItsPackageAndOffersNoDownload) {
    EXPECT_TRUE(systemDllsMissing(noOpener));
    EXPECT_FALSE(systemDllsMissing(all));
    const QString text = servicePackWarningText(noOpener);
    EXPECT_TRUE(text.contains("xdg-utils"));
    EXPECT_TRUE(text.contains("apt-get install xdg-utils"));
    EXPECT_FALSE(text.contains("http", Qt::CaseInsensitive));
    EXPECT_FALSE(text.contains("Download", Qt::CaseInsensitive));
}

TEST_F(ServicePackTest, WarningBoxStoresDontWarnAgainAndTheNextStartSkipsTheCheck) {
    test::ModalDriver driver;
    // Starts as true so that the later check fails if the dialog step never runs.
    bool actionOffered = true;
    QString shown;
    // The step runs while checkServicePack() is blocked in the modal box, so everything needed
    // from the box is copied out here before OK closes it.
    driver.then([&](QWidget* dialog) {
        auto* tip = qobject_cast<frmTip*>(dialog);
        // ASSERT leaves only this lambda, not the test; it keeps the lines below from using a null
        // pointer.
        ASSERT_NE(tip, nullptr);
        actionOffered = tip->Command1->isVisible();
        shown = tip->Text1->toPlainText();
        tip->chkLoadTipsAtStartup->setChecked(true);
        tip->cmdOK->click();
    });
    checkServicePack(nullptr, false, noOpener);
    EXPECT_TRUE(driver.allStepsDone());
    EXPECT_FALSE(actionOffered);
    EXPECT_EQ(shown, servicePackWarningText(noOpener));
    // The tick is stored as "1"; the "(missing)" default tells a setting never written from one
    // written empty.
    EXPECT_EQ(GetSettingX("Settings", "CheckServicePack", "(missing)"), "1");

    test::ModalDriver none; // a box now fails the test
    checkServicePack(nullptr, false, noOpener);
    // The sum stays at one: the first call showed the box, and the second, with the opener still
    // missing, showed none because of the stored setting.
    EXPECT_EQ(driver.dialogsSeen() + none.dialogsSeen(), 1);
}

TEST_F(ServicePackTest, NothingIsShownWhenAllIsThereAndUnattendedRunsWriteTheTextInstead) {
    test::ModalDriver none;
    checkServicePack(nullptr, false, all);
    EXPECT_TRUE(prompts.seen().empty());

    // With true as second argument the same text goes to the prompts instead of a box. Nobody
    // could tick anything there, so the setting must stay unwritten and the next attended start
    // still warns.
    checkServicePack(nullptr, true, noOpener);
    EXPECT_EQ(prompts.texts(), QStringList{servicePackWarningText(noOpener)});
    EXPECT_EQ(GetSettingX("Settings", "CheckServicePack", "(missing)"), "(missing)");
}

} // namespace
