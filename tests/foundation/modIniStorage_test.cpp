/*
 * Checks how settings are read, written and grouped in ini files. GetSettingX and SaveSettingX
 * work on the file that TheIni names, GetLanguageX and SaveLanguageX on a separate language file,
 * and readIniFileValue and writeIniFileValue on any path they are given. Values are stored in full
 * and shortened only when read, with a different limit for each reader. A SettingsBatch collects
 * values in memory and writes them together at commit.
 */
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

using namespace lumvo;
using lumvo::test::TempProgramFolder;

namespace {

TEST(GetSettingX, DefaultsAndCuts) {
    TempProgramFolder folder;
    const QString v154(154, 'a');
    // The last letter differs from the rest, so the comparison shows that the cut at 154
    // characters drops the end of the text.
    const QString v155 = QString(154, 'b') + 'c';
    SaveSettingX("Machine1", "lastFileSent", "/nc/P1.NC");
    SaveSettingX("Machine1", "Exact", v154);
    SaveSettingX("Machine1", "Long", v155);
    SaveSettingX("Machine1", "Empty", "");
    // Each of these letters takes two bytes in UTF-8. A limit of 154 bytes would return 77 of them
    // instead of 154.
    SaveSettingX("Machine1", "Umlaut", QString(200, QChar(0x00E4)));

    EXPECT_EQ(GetSettingX("Machine1", "lastfilesent", ""), "/nc/P1.NC");
    EXPECT_EQ(GetSettingX("Machine1", "Exact", ""), v154);
    EXPECT_EQ(GetSettingX("Machine1", "Long", ""), QString(154, 'b'));
    // A key stored with an empty value counts as present, so the default is not used.
    EXPECT_EQ(GetSettingX("Machine1", "Empty", "default"), "");
    EXPECT_EQ(GetSettingX("Settings", "UseLanguageSupport", 0), "0");
    // The limit applies to the default as well: 200 letters go in and 154 come out.
    EXPECT_EQ(GetSettingX("Settings", "Missing", QString(200, 'd')), QString(154, 'd'));
    // The limit counts characters, not bytes.
    EXPECT_EQ(GetSettingX("Machine1", "Umlaut", ""), QString(154, QChar(0x00E4)));
    // The value is stored whole.
    EXPECT_TRUE(folder.read("lumvo-settings.ini").contains(v155.toUtf8()));
}

TEST(SaveSettingX, StoresTheTextFormOfValues) {
    TempProgramFolder folder;
    SaveSettingX("S", "Int", 42);
    SaveSettingX("S", "Neg", -1);
    SaveSettingX("S", "Flag", true);
    SaveSettingX("S", "Off", false);
    SaveSettingX("S", "Real", 1.5);
    EXPECT_EQ(GetSettingX("S", "Int", ""), "42");
    EXPECT_EQ(GetSettingX("S", "Neg", ""), "-1");
    // Flags are stored as words with a capital letter, not as 1 and 0. Code that reads one back
    // has to compare with "True" or "False".
    EXPECT_EQ(GetSettingX("S", "Flag", ""), "True");
    EXPECT_EQ(GetSettingX("S", "Off", ""), "False");
    EXPECT_EQ(GetSettingX("S", "Real", ""), "1.5");
}

TEST(SaveSettingX, ReportsARefusal) {
    TempProgramFolder folder;
    QString error;
    // The line break would split the entry over two lines of the file. The value is refused as a
    // whole, the reason goes into the error text, and the key stays absent.
    EXPECT_FALSE(SaveSettingX("Machine1", "Alias", "A\nB", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(GetSettingX("Machine1", "Alias", "none"), "none");
}

TEST(SettingsBatch, WritesTheTextFormsAtCommitAndSkipsOnlyARefusedValue) {
    TempProgramFolder folder;
    programState().settingsFile = folder.file("other.ini");
    SettingsBatch batch;
    batch.SaveSettingX("S", "Flag", true);
    batch.SaveSettingX("S", "Bad", "A\nB");
    batch.SaveSettingX("S", "Int", 42);
    EXPECT_TRUE(folder.read("other.ini").isEmpty()); // nothing before the commit
    QString error;
    // A false result does not mean that nothing was written. The refused "Bad" is left out, while
    // "Flag" and "Int" reach the file in the order they were added. The batch is empty afterwards,
    // so another commit would not repeat them.
    EXPECT_FALSE(batch.commit(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(folder.read("other.ini"), QByteArray("[S]\nFlag=True\nInt=42\n"));
    EXPECT_TRUE(batch.isEmpty());
}

TEST(SettingsFile, EarlyAccessBeforeTheLoadReadsBackAcrossStarts) {
    TempProgramFolder folder;
    // First start: the start-up check runs before the main window sets the path.
    programState().settingsFile.clear();
    EXPECT_EQ(GetSettingX("Settings", "CheckServicePack", "0"), "0");
    SaveSettingX("Settings", "CheckServicePack", "1");
    // The main window's load points at the same file, and the next start reads what was written.
    programState().settingsFile = TheIni();
    EXPECT_EQ(GetSettingX("Settings", "CheckServicePack", "0"), "1");
    // Clears the state held in memory, as a new start would, so the next value can only come from
    // the file.
    resetProgramState();
    EXPECT_EQ(GetSettingX("Settings", "CheckServicePack", "0"), "1");
    EXPECT_EQ(TheIni(), folder.file("lumvo-settings.ini"));
    EXPECT_EQ(TheLanguageIni(), folder.file("lumvo-language.ini"));
}

TEST(LanguageFile, IsSeparateFromTheSettingsFile) {
    TempProgramFolder folder;
    SaveLanguageX("Language-frmTip", "Caption", "Hinweis");
    EXPECT_EQ(GetLanguageX("Language-frmTip", "caption", ""), "Hinweis");
    // Same section and key as the line above, but the settings file knows nothing of them and
    // gives the default.
    EXPECT_EQ(GetSettingX("Language-frmTip", "Caption", "none"), "none");
    EXPECT_TRUE(folder.read("lumvo-language.ini").contains("Hinweis"));
}

TEST(readIniFileValue, NotUsedRuleAndLimit) {
    TempProgramFolder folder;
    folder.write("p.cfg", QByteArray("[P]\n"
                                     "a=Not Used\n"
                                     "b=Not Used because old\n"
                                     "c=not used\n"
                                     "d=Not Use\n"
                                     "e=\n"
                                     "f=") +
                              QByteArray(300, 'x') + "\n");
    const QString path = folder.file("p.cfg");
    // Any value that begins with "Not Used" in exactly this case reads as empty, even with more
    // text behind it. "not used" and "Not Use" are ordinary values. The limit here is 254
    // characters, not the 154 of GetSettingX, and a missing key or file gives an empty text.
    struct Case {
        const char* key;
        QString expected;
    } cases[] = {
        {"a", ""}, {"b", ""}, {"c", "not used"}, {"d", "Not Use"}, {"e", ""}, {"f", QString(254, 'x')}, {"zz", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readIniFileValue("P", c.key, path), c.expected) << c.key;
    EXPECT_EQ(readIniFileValue("P", "a", folder.file("missing.cfg")), "");
}

TEST(writeIniFileValue, WithoutAKeyRemovesTheSection) {
    TempProgramFolder folder;
    const QString path = folder.file("lumvo-language.ini");
    writeIniFileValue("Language-Menus", QString("mnuFile"), "File", path);
    writeIniFileValue("Language-Buttons", QString("btnToolBar-0"), "Send", path);
    writeIniFileValue("Language-frmTip", QString("Caption"), "Tip", path);
    // No key means the whole section goes, header included. The sections after it keep their
    // content and order.
    writeIniFileValue("Language-Menus", std::nullopt, "", path);
    EXPECT_EQ(folder.read("lumvo-language.ini"),
              QByteArray("[Language-Buttons]\nbtnToolBar-0=Send\n[Language-frmTip]\nCaption=Tip\n"));
}

} // namespace
