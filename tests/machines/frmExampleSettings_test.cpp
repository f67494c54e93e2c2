/*
 * Tests installing an example preset from lumvo.cfg into the current machine's section of the
 * settings file. A fake settings dialog stands behind the window, supplies the machine name used
 * for preselection and records the calls it gets back, so both the stored keys and the order of
 * notifications can be checked. The last test reads the shipped preset file itself and holds its
 * entries to the rules the dialogs depend on.
 */
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "machines/MachineProfile.h"
#include "machines/ui/frmExampleSettings.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/Prompts.h"
#include "support/ModalDriver.h"
#include "support/TempProgramFolder.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace lumvo;
using lumvo::test::ModalDriver;

namespace {

// Stands in for the settings dialog and logs each call in order, which lets a test compare the
// whole sequence at once.
class FakeSettingsDialog final : public PresetTarget {
public:
    QString machineNameText() const override { return name; }
    void setMachineNameText(const QString& text) override {
        name = text;
        calls << "name " + text;
    }
    void reloadMachineSettings() override {
        // Logs the stored baud rate at the moment of the call, which proves that the preset was
        // written before the reload was asked for.
        calls << "reload " + GetSettingX(programState().machineSection, "iBaudrate", "(missing)");
    }
    QString name;
    QStringList calls;
};

// Out of alphabetical order on purpose for the sorting check. "Name=X" has an equals sign inside
// its alias, " Mid " has blanks around it, and CommPort=9 is a key that an install must ignore.
const QByteArray presets = "; examples\r\n"
                           "[Zeta Lathe]\r\nAlias=Zeta Lathe\r\niBaudrate=6\r\niParity=1\r\n"
                           "[Alpha Mill]\r\nAlias=Alpha Mill\r\niBaudrate=5\r\nHeaderSend=Not Used\r\nLineDelay=\r\n"
                           "WaitAfterReceive=5\r\nCommPort=9\r\n"
                           "[Name=X]\r\nAlias=Name=X\r\niBaudrate=4\r\n"
                           "[Mid]\r\nAlias= Mid \r\n";

class PresetsTest : public ::testing::Test {
protected:
    test::TempProgramFolder folder;
    FakeSettingsDialog settingsDialog;

    void SetUp() override {
        // Names the section that an install writes to; stored() reads the same one.
        programState().machineSection = "Machine5";
        folder.write("lumvo.cfg", presets);
    }
    static QStringList entries(const QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    QString stored(const QString& key) { return GetSettingX("Machine5", key, "(missing)"); }
};

} // namespace

TEST_F(PresetsTest, ListsEveryAliasLineSortedAndPreselectsTheMachinesName) {
    struct Case {
        QString machineName;
        QString selected;
    };
    // The machine name is matched without regard to case. "Okuma" matches no preset, so the
    // selection falls to the first row, " Mid ", which sorts ahead of the letters because of its
    // leading blank.
    for (const Case& c : {Case{"zeta LATHE", "Zeta Lathe"}, Case{"Okuma", " Mid "}, Case{"name=x", "Name=X"}}) {
        settingsDialog.name = c.machineName;
        frmExampleSettings dialog(&settingsDialog);
        EXPECT_EQ(entries(dialog.lstCNC), (QStringList{" Mid ", "Alpha Mill", "Name=X", "Zeta Lathe"}));
        ASSERT_NE(dialog.lstCNC->currentItem(), nullptr);
        EXPECT_EQ(dialog.lstCNC->currentItem()->text(), c.selected) << qPrintable(c.machineName);
    }
    frmExampleSettings dialog(&settingsDialog);
    EXPECT_EQ(dialog.windowTitle(), "Example CNC Settings");
    EXPECT_EQ(dialog.Label1->text(), "Click To Insert CNC Setting...");
    EXPECT_EQ(dialog.Command1[0]->text(), "&Install");
    EXPECT_EQ(dialog.Command1[1]->text(), "&Cancel");
    EXPECT_FALSE(dialog.Command1[0]->isDefault());
    EXPECT_FALSE(dialog.Command1[0]->autoDefault());
}

TEST_F(PresetsTest, InstallWritesTheKeysThePresetHoldsAndReloadsTheSettingsDialog) {
    // Old values are stored first so that three outcomes can be told apart: replaced
    // (WaitAfterReceive 9 to 5), emptied (HeaderSend, LineDelay) and left alone (iParity,
    // CommPort).
    const std::pair<const char*, const char*> before[] = {{"iParity", "2"},     {"WaitAfterReceive", "9"},
                                                          {"HeaderSend", "18"}, {"LineDelay", "3"},
                                                          {"CommPort", "1"},    {"Alias", "Old"}};
    for (const auto& [key, value] : before)
        SaveSettingX("Machine5", key, value);
    settingsDialog.name = "Alpha Mill";
    frmExampleSettings dialog(&settingsDialog);
    dialog.Command1[0]->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    EXPECT_EQ(stored("Alias"), "Alpha Mill");
    EXPECT_EQ(stored("iBaudrate"), "5");
    EXPECT_EQ(stored("HeaderSend"), "") << "a value beginning Not Used installs empty";
    EXPECT_EQ(stored("LineDelay"), "") << "an empty value installs empty";
    EXPECT_EQ(stored("WaitAfterReceive"), "5");
    EXPECT_EQ(stored("iParity"), "2") << "a key the preset lacks keeps the machine's value";
    EXPECT_EQ(stored("DTREnable"), "(missing)") << "and a missing one stays missing";
    EXPECT_EQ(stored("CommPort"), "1") << "only the preset keys are copied";
    // The reload comes before the name is set, so the name is the last thing the settings dialog
    // receives.
    EXPECT_EQ(settingsDialog.calls, (QStringList{"reload 5", "name Alpha Mill"}));
}

TEST_F(PresetsTest, CancelAndEscapeWriteNothingAndEnterDoesNotInstall) {
    const QByteArray before = folder.read("lumvo-settings.ini");
    {
        frmExampleSettings dialog(&settingsDialog);
        dialog.Command1[1]->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    {
        frmExampleSettings dialog(&settingsDialog);
        ModalDriver driver;
        // Enter is typed into the list while the dialog runs modally. It must stay open, as
        // Install is not a default button, and the following Escape is what ends exec().
        driver.then([&](QWidget*) {
            test::typeKey(dialog.lstCNC, Qt::Key_Return);
            EXPECT_TRUE(dialog.isVisible()) << "Enter does not install";
            test::typeKey(dialog.lstCNC, Qt::Key_Escape);
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    }
    EXPECT_EQ(folder.read("lumvo-settings.ini"), before);
    EXPECT_TRUE(settingsDialog.calls.isEmpty());
}

TEST_F(PresetsTest, FileWithoutPresetsOffersNothingToInstall) {
    // A section without an Alias line does not count as a preset, so the list stays empty and
    // there is nothing to install.
    folder.write("lumvo.cfg", "[Empty]\nCharacterSet=0\n");
    frmExampleSettings dialog(&settingsDialog);
    EXPECT_EQ(dialog.lstCNC->count(), 0);
    EXPECT_FALSE(dialog.Command1[0]->isEnabled());
}

// Checks the data file that ships with the program rather than a sample, so an edit to a preset
// that breaks these rules fails here.
TEST(ShippedPresets, EachPresetIsCompleteNamedByItsAliasAndWithinTheDialogsLists) {
    const QString path = platform::shippedDataFolder() + "/lumvo.cfg";
    const QStringList presetsShipped = platform::IniFile::sections(path);
    // Without this minimum, a file that could not be read would give no sections and the loop
    // would pass without checking anything.
    ASSERT_GE(presetsShipped.size(), 3);
    for (const QString& preset : presetsShipped) {
        EXPECT_EQ(platform::IniFile::read(path, preset, "Alias").value_or(""), preset);
        for (const QString& key : frmExampleSettings::presetKeys()) {
            const std::optional<QString> value = platform::IniFile::read(path, preset, key);
            // The key has to be present but may be empty; an empty value installs as empty, while
            // an absent one would leave the machine's old setting in place.
            ASSERT_TRUE(value) << qPrintable(preset + ": " + key);
            // Keys tied to a list store an index into it. For a list of four items 0 to 3 pass,
            // while 4, a negative number or empty text fails. Keys without a list are checked for
            // presence only.
            if (const IndexedList* list = machineKeyList(key)) {
                bool number = false;
                const int index = value->toInt(&number);
                EXPECT_TRUE(number && index >= 0 && index < list->items.size()) << qPrintable(preset + ": " + key);
            }
        }
    }
}
