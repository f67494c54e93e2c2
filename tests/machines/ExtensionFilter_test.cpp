/*
 * Covers the file extensions a machine offers, from the stored keys to the filter string, and the
 * dialog that edits those keys. Each extension has a numbered slot with one key for the extension
 * and one for its description, under a send or a receive prefix. The dialog takes its prefix from
 * dialogResult in the program state, so the tests set that before building it. Ok writes the rows
 * back to the slots that the filter is built from.
 */
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "machines/ExtensionFilter.h"
#include "machines/ui/frmExtensions.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <map>

using namespace lumvo;

namespace {

using Keys = std::map<QString, QString>;

// The folder is a member, so it exists before SetUp runs and each test starts with its own
// settings.
class ExtensionsTest : public ::testing::Test {
protected:
    test::TempProgramFolder folder;

    void SetUp() override { programState().machineSection = "Machine3"; }
    void store(const Keys& keys) {
        for (const auto& [key, value] : keys)
            ASSERT_TRUE(SaveSettingX("Machine3", key, value));
    }
    // The default differs from anything the tests store, which tells a key that was never written
    // from one written as an empty string.
    QString stored(const QString& key) { return GetSettingX("Machine3", key, "(missing)"); }
};

} // namespace

// Slots are taken in order and, for Both, send comes before receive. An extension that differs
// from an earlier one only in case is dropped with its description: TXT in send slot 1 and txt in
// receive slot 2 give one entry, the send one. An extension without a description keeps its entry,
// which then starts with the space before the bracket.
TEST_F(ExtensionsTest, FilterFromTheCurrentMachinesExtensions) {
    struct Case {
        const char* what;
        Keys keys;
        ExtensionKind kind;
        QString filter;
    };
    const Case cases[] = {
        {"nothing stored", {}, ExtensionKind::Both, "All Files (*.*)|*.*"},
        {"only receive stored, send asked", {{"ReceiveExtension1", "NC"}}, ExtensionKind::Send, "All Files (*.*)|*.*"},
        {"one send extension",
         {{"SendExtension1", "TXT"}, {"SendExtensionType1", "CNC File"}},
         ExtensionKind::Send,
         "CNC File (*.TXT)|*.TXT|All Files (*.*)|*.*"},
        {"same extension across send and receive in other case",
         {{"SendExtension1", "TXT"},
          {"SendExtensionType1", "CNC File"},
          {"ReceiveExtension2", "txt"},
          {"ReceiveExtensionType2", "Received"}},
         ExtensionKind::Both,
         "CNC File (*.TXT)|*.TXT|All Files (*.*)|*.*"},
        {"receive kind keeps its own description",
         {{"SendExtension1", "TXT"},
          {"SendExtensionType1", "CNC File"},
          {"ReceiveExtension2", "txt"},
          {"ReceiveExtensionType2", "Received"}},
         ExtensionKind::Receive,
         "Received (*.txt)|*.txt|All Files (*.*)|*.*"},
        {"description without extension is skipped, gaps are skipped, order is slot order",
         {{"SendExtensionType1", "Orphan"},
          {"SendExtension2", "NC"},
          {"SendExtension5", "MPF"},
          {"SendExtensionType5", "Siemens"}},
         ExtensionKind::Send,
         " (*.NC)|*.NC|Siemens (*.MPF)|*.MPF|All Files (*.*)|*.*"},
        {"duplicate inside one family keeps the first",
         {{"SendExtension1", "NC"},
          {"SendExtensionType1", "First"},
          {"SendExtension3", "nc"},
          {"SendExtensionType3", "Second"},
          {"ReceiveExtension1", "TAP"}},
         ExtensionKind::Both,
         "First (*.NC)|*.NC| (*.TAP)|*.TAP|All Files (*.*)|*.*"},
    };
    for (const Case& c : cases) {
        // A new folder per case, on top of the fixture's, keeps the keys of one case out of the
        // next.
        test::TempProgramFolder fresh;
        programState().machineSection = "Machine3";
        store(c.keys);
        SaveSettingX("Machine4", "SendExtension1", "OTHER"); // another machine's keys never leak in
        EXPECT_EQ(buildExtensionFilter(c.kind), c.filter) << c.what;
    }
}

TEST_F(ExtensionsTest, DialogOnAMachineWithoutKeysShowsTheDefaultsAndOkStoresThem) {
    programState().dialogResult = "SendExtension";
    frmExtensions dialog;
    dialog.setWindowTitle("Setup Send File Extensions");
    EXPECT_EQ(dialog.keyPrefix(), "SendExtension");
    EXPECT_EQ(dialog.Frame1->title(), "Enter File Extension And File Description");
    EXPECT_EQ(dialog.Label1[0]->text(), "Ext.");
    EXPECT_EQ(dialog.Label1[1]->text(), "File Description");
    EXPECT_EQ(dialog.Command1[0]->text(), "&Ok");
    EXPECT_TRUE(dialog.Command1[0]->isDefault());
    EXPECT_EQ(dialog.Command1[1]->text(), "&Cancel");
    EXPECT_EQ(dialog.txtExtension[0]->text(), "TXT");
    EXPECT_EQ(dialog.txtFileType[0]->text(), "CNC File");
    // Only the first row has a default. Boxes count from 0 and keys from 1, so box 0 belongs to
    // SendExtension1.
    for (int i = 1; i < 6; ++i) {
        EXPECT_TRUE(dialog.txtExtension[i]->text().isEmpty());
        EXPECT_TRUE(dialog.txtFileType[i]->text().isEmpty());
    }
    EXPECT_EQ(dialog.txtExtension[0]->maxLength(), 3);
    EXPECT_EQ(dialog.txtFileType[0]->maxLength(), 20);
    dialog.Command1[0]->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(stored("SendExtension1"), "TXT");
    EXPECT_EQ(stored("SendExtensionType1"), "CNC File");
    for (int slot = 2; slot <= 6; ++slot) {
        EXPECT_EQ(stored("SendExtension" + QString::number(slot)), "") << "all twelve keys are written";
        EXPECT_EQ(stored("SendExtensionType" + QString::number(slot)), "");
    }
    EXPECT_EQ(stored("ReceiveExtension1"), "(missing)");
}

TEST_F(ExtensionsTest, OkStoresEachRowByItsRule) {
    store({{"ReceiveExtension4", "OLD"}, {"ReceiveExtensionType4", "Old one"}});
    programState().dialogResult = "ReceiveExtension";
    frmExtensions dialog;
    EXPECT_EQ(dialog.txtExtension[3]->text(), "OLD");
    struct Row {
        QString ext, description, storedExt, storedDescription;
    };
    // The row H with h shows that upper-casing stops at the extension. The fourth row starts with
    // the OLD keys stored above, so its empty result proves an overwrite and not a slot that was
    // blank from the start.
    const Row rows[6] = {
        {"nc", "", "NC", "NC File"},                  // extension alone: description made from it
        {"tap", "Lathe tapes", "TAP", "Lathe tapes"}, // description as typed, extension upper case
        {"", "Orphan", "", ""},                       // description without extension: both cleared
        {"", "", "", ""},                             // cleared row overwrites the old keys
        {"H", "h", "H", "h"},
        {"", "", "", ""},
    };
    for (int i = 0; i < 6; ++i) {
        dialog.txtExtension[i]->setText(rows[i].ext);
        dialog.txtFileType[i]->setText(rows[i].description);
    }
    dialog.Command1[0]->click();
    for (int i = 0; i < 6; ++i) {
        const QString slot = QString::number(i + 1);
        EXPECT_EQ(stored("ReceiveExtension" + slot), rows[i].storedExt) << i;
        EXPECT_EQ(stored("ReceiveExtensionType" + slot), rows[i].storedDescription) << i;
    }
}

// The first row shows the default TXT without any edit, so a missing SendExtension1 proves that
// displaying a default stores nothing.
TEST_F(ExtensionsTest, CancelWritesNothing) {
    programState().dialogResult = "SendExtension";
    frmExtensions dialog;
    dialog.txtExtension[1]->setText("NC");
    dialog.Command1[1]->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(stored("SendExtension1"), "(missing)");
    EXPECT_EQ(stored("SendExtension2"), "(missing)");
}

TEST_F(ExtensionsTest, TypingRefusesCharactersThatAreNoExtension) {
    test::ScriptedPrompts prompts;
    programState().dialogResult = "SendExtension";
    frmExtensions dialog;
    dialog.show();
    QLineEdit* box = dialog.txtExtension[2];
    box->setFocus();
    // The message opens while the key is being handled, so its answer has to be queued before the
    // typing.
    prompts.answer(platform::Answer::Ok);
    // Qt's key codes for letters are those of the capitals, so the code is upper-cased while the
    // text keeps the typed case. The dot is refused with one message and the other two go in,
    // which leaves a1.
    for (const QChar c : QString("a.1"))
        test::typeKey(box, c.toUpper().unicode(), Qt::NoModifier, QString(c));
    EXPECT_EQ(box->text(), "a1");
    EXPECT_EQ(prompts.seen().size(), 1u);
    EXPECT_EQ(prompts.lastText(), "You Must Only Choose Valid Characters");
    // Backspace also arrives with a text, a control character, and has to get past the character
    // check to delete the 1.
    test::typeKey(box, Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(box->text(), "a");
}
