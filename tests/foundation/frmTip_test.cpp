/*
 * Exercises the write check on the settings file, the warning it raises, and what the buttons of
 * that dialog store. chkCanWIni writes a fresh test value and, when that fails, opens a modal
 * frmTip unless WarnIniSettings turns it off. Closing the dialog by OK, Escape or a successful
 * action stores the check box under a key chosen from the dialog's tag. The fixture gives each
 * test a scratch settings file, and ModalDriver steps must be queued before the call that opens
 * the dialog, because that call blocks.
 */
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/frmTip.h"
#include "foundation/ui/modRegStuff.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <gtest/gtest.h>

using namespace lumvo;
using lumvo::test::ModalDriver;
using lumvo::test::ScriptedPrompts;

namespace {

class WriteTestTest : public ::testing::Test {
protected:
    test::TempProgramFolder folder;
    ScriptedPrompts prompts;

    // The default text tells an absent key apart from one stored as "0" or as an empty text.
    QString setting(const QString& key) { return GetSettingX("Settings", key, "(missing)"); }
    // The settings file must exist by now, since permissions can't be set on a missing file. The
    // tests therefore save some setting first.
    void makeSettingsReadOnly() { ASSERT_TRUE(QFile::setPermissions(TheIni(), QFile::ReadOwner | QFile::ReadGroup)); }
};

} // namespace

// Positions count from 0, so the fixed letters are the 12th and the 25th. The other 34 positions
// vary, and 500 samples give 17,000 of them, so a generator that can reach the whole alphabet will
// practically always show all 26 letters.
TEST(Ashem, ThirtySixLowerCaseLettersWithTwoFixedPositions) {
    QSet<QChar> lettersSeen;
    for (int sample = 0; sample < 500; ++sample) {
        const QString value = ashem();
        ASSERT_EQ(value.size(), 36);
        EXPECT_EQ(value[11], 'a');
        EXPECT_EQ(value[24], 'a');
        for (const QChar c : value) {
            ASSERT_TRUE(c >= 'a' && c <= 'z') << qPrintable(value);
            lettersSeen.insert(c);
        }
    }
    EXPECT_EQ(lettersSeen.size(), 26);
}

TEST_F(WriteTestTest, WritableSettingsFilePassesAndKeepsTheTestValue) {
    ModalDriver driver; // no warning expected
    EXPECT_TRUE(chkCanWIni());
    const QString value = setting("chkCanWrite");
    EXPECT_EQ(value.size(), 36);
    EXPECT_EQ(value[11], 'a');
    EXPECT_EQ(value[24], 'a');
    // The second run has to overwrite the first value under the same key. A repeat by chance is
    // out of the question with 34 free letters.
    EXPECT_TRUE(chkCanWIni());
    EXPECT_NE(setting("chkCanWrite"), value) << "a fresh value each test";
    EXPECT_EQ(driver.dialogsSeen(), 0);
}

TEST_F(WriteTestTest, ReadOnlySettingsFileWarnsUntilTheWarningCanBeStored) {
    // Creates the file with an unrelated key, which leaves WarnIniSettings absent, so the warning
    // is still switched on.
    SaveSettingX("Settings", "Other", "1");
    makeSettingsReadOnly();
    const QByteArray before = folder.read("lumvo-settings.ini");
    // Round 0 ticks the box, but the tick can't reach the read-only file. The warning must
    // therefore come back in round 1 instead of being remembered in memory only.
    for (int round = 0; round < 2; ++round) {
        ModalDriver driver;
        // Runs while chkCanWIni waits in the modal dialog. The click on cmdOK at the end closes
        // the dialog and lets that call return.
        driver.then([&](QWidget* dialog) {
            auto* tip = qobject_cast<frmTip*>(dialog);
            ASSERT_NE(tip, nullptr);
            EXPECT_EQ(tip->windowTitle(), "Can't Write To Settings File **Warning**");
            EXPECT_EQ(tip->tag(), "Can't Write To Settings File **Warning**");
            EXPECT_EQ(tip->Text1->toPlainText(), programState().settingsWarningText);
            EXPECT_FALSE(tip->Command1->isVisible());
            // The message reads as text on the dialog's paper, not as an input field.
            EXPECT_FALSE(tip->Text1->verticalScrollBar()->isVisible());
            EXPECT_EQ(tip->Text1->palette().color(QPalette::Base), tip->palette().color(QPalette::Window));
            tip->chkLoadTipsAtStartup->setChecked(true);
            tip->cmdOK->click();
        });
        EXPECT_FALSE(chkCanWIni());
        EXPECT_EQ(driver.dialogsSeen(), 1) << "round " << round;
    }
    EXPECT_EQ(folder.read("lumvo-settings.ini"), before);
}

TEST_F(WriteTestTest, ReadOnlySettingsFileWithWarningSwitchedOffFailsQuietly) {
    // This is the value a ticked box leaves behind when the file can be written, so the check
    // still fails but opens no dialog.
    SaveSettingX("Settings", "WarnIniSettings", "1");
    makeSettingsReadOnly();
    ModalDriver driver;
    EXPECT_FALSE(chkCanWIni());
    EXPECT_EQ(driver.dialogsSeen(), 0);
}

// The tag is compared with its case: "XModem" leads to XModemWarn, while "xmodem settings" lands
// on CheckServicePack together with the download address.
TEST_F(WriteTestTest, OkStoresTheCheckBoxUnderTheKeyItsTagNames) {
    struct Case {
        QString tag;
        QString key;
    };
    const Case cases[] = {{"Can't Write To Settings File **Warning**", "WarnIniSettings"},
                          {"XModem", "XModemWarn"},
                          {"https://downloads.example.invalid/runtime", "CheckServicePack"},
                          {"xmodem settings", "CheckServicePack"}};
    for (const Case& c : cases) {
        // Ticked comes before unticked, so the "0" has to replace a stored "1". An unticked box is
        // written out and does not merely leave the key alone.
        for (const bool ticked : {true, false}) {
            frmTip tip;
            tip.setTag(c.tag);
            tip.show();
            tip.chkLoadTipsAtStartup->setChecked(ticked);
            tip.cmdOK->click();
            EXPECT_FALSE(tip.isVisible());
            EXPECT_EQ(setting(c.key), ticked ? "1" : "0") << qPrintable(c.tag);
        }
    }
    EXPECT_EQ(setting("XModemWarn"), "0");
}

TEST_F(WriteTestTest, EscapeActsAsOk) {
    frmTip tip;
    tip.setTag("XModem");
    tip.show();
    tip.chkLoadTipsAtStartup->setChecked(true);
    // QDialog calls reject() when Escape is pressed, so this takes the same path as the key. Here
    // it must store the tick as well as close.
    tip.reject();
    EXPECT_FALSE(tip.isVisible());
    EXPECT_EQ(setting("XModemWarn"), "1");
}

TEST_F(WriteTestTest, XModemActionSetsNoParityOneStopEightDataBitsThenActsAsOk) {
    QWidget properties;
    // The tip is given no pointer to this window. The object names of the window and its combo
    // boxes are the only link between them, so they must match what the action looks for.
    properties.setObjectName("frmProperties");
    const std::pair<const char*, QStringList> lists[] = {{"cboParity", {"None", "Odd", "Even", "Mark", "Space"}},
                                                         {"cboStopBits", {"1", "1.5", "2"}},
                                                         {"cboDataBits", {"5", "6", "7", "8"}}};
    for (const auto& [name, entries] : lists) {
        auto* list = new QComboBox(&properties);
        list->setObjectName(name);
        list->addItems(entries);
        // Index 2 selects Even, 2 and 7. None of these is an expected result, so all three lists
        // have to be changed by the action.
        list->setCurrentIndex(2);
    }
    frmTip tip;
    tip.setTag("XModem");
    tip.Command1->setText("Update");
    tip.show();
    tip.chkLoadTipsAtStartup->setChecked(true);
    tip.Command1->click();
    EXPECT_EQ(properties.findChild<QComboBox*>("cboParity")->currentText(), "None");
    EXPECT_EQ(properties.findChild<QComboBox*>("cboStopBits")->currentText(), "1");
    EXPECT_EQ(properties.findChild<QComboBox*>("cboDataBits")->currentText(), "8");
    EXPECT_EQ(setting("XModemWarn"), "1");
    EXPECT_FALSE(tip.isVisible());
    EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(WriteTestTest, ActionWithoutAHandlerForTheAddressSaysSoAndStaysOpen) {
    // The offscreen platform opens no documents, like a desktop without a handler for the address.
    frmTip tip;
    tip.setTag("https://downloads.example.invalid/runtime.tar.gz");
    tip.show();
    tip.Command1->click();
    EXPECT_EQ(prompts.texts(), QStringList{"There Is No Association For This File Type"});
    EXPECT_EQ(prompts.seen().back().icon, platform::Icon::Exclamation);
    EXPECT_TRUE(tip.isVisible());
    // The failed action must not go on to the OK step, which would have stored "0" or "1" here.
    EXPECT_EQ(setting("CheckServicePack"), "(missing)");
}
