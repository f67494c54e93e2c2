/*
 * Checks the table that describes a machine's settings and the accessor object that reads and
 * writes them. The table is looked up by key name and gives a default that can depend on the
 * reader and on a small context; for many keys stored as an index it also gives the list of
 * choices the index points into. A settings object ties one machine section to one reader. A
 * missing key falls back to that reader's default, and a stored text becomes an index, number,
 * truth value or text according to the accessor called.
 */
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "machines/MachineProfile.h"
#include "platform/ProgramFolders.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <map>

using namespace lumvo;
using lumvo::test::TempProgramFolder;

namespace {

// The settings dialog's default for every key it shows, as the machine-profile table gives it.
const std::map<QString, QString> dialogDefaults = {
    {"CommPort", "0"},
    {"iBaudrate", "5"},
    {"iParity", "1"},
    {"iDataLength", "2"},
    {"iStopBits", "1"},
    {"Handshaking", "1"},
    {"FlowMethod", "1"},
    {"CharacterSet", "0"},
    {"InBufferSize", "7"},
    {"OutBufferSize", "7"},
    {"DTREnable", "1"},
    {"RTSEnable", "1"},
    {"RefreshRate", "9"},
    {"ChangeOnFly", "1"},
    {"DripFeedPacketSize", "0"},
    {"EOBSend", "0"},
    {"CustomEOBSend", ""},
    {"HeaderSend", ""},
    {"TrailerSend", ""},
    {"LineDelay", "0"},
    {"CharacterDelay", "0"},
    {"WaitForXON", "0"},
    {"RemoteDeviceOnline", "0"},
    {"StripSpaces", "0"},
    {"StripBlankLines", "0"},
    {"IgnoreBlock", ""},
    {"IgnoreBlockType", "0"},
    {"DoubleSpaceN", "0"},
    {"AbortAfter", ""},
    {"SendTimeOut", "600"},
    {"WaitAfterSending", "4"},
    {"PunchToTape", "0"},
    {"IgnoreUntil", "%"},
    {"BeforeMan", "0"},
    {"AfterMan", "0"},
    {"AfterTape", "0"},
    {"EOBReceive", "0"},
    {"CustomEOBReceive", ""},
    {"HeaderReceive", "0"},
    {"TrailerReceive", "0"},
    {"HeaderReceiveInc", "0"},
    {"TrailerReceiveInc", "0"},
    {"ReceiveHeaderSend", ""},
    {"ReceiveTrailerSend", ""},
    {"Discard", "1"},
    {"RemoveUnwantedStrings1", ""},
    {"RemoveUnwantedStrings8", ""},
    {"EchoReceive", "1"},
    {"WaitAfterReceive", "0"},
    {"ReceiveChunk", "0"},
    {"OpenEdAfterReceive", "1"},
    {"AuditTrail", "0"},
    {"SwapO", "0"},
    {"FanucBefore", "0"},
    {"FanucAfter", "0"},
    {"FanucStripPercent", "1"},
    {"FanucStripBlankLines", "1"},
    {"FanucUseComment", "0"},
    {"FanucPutBackPercent", "0"},
    {"PrefixO", "0"},
    {"FanucLaunch", "0"},
    {"FanucSaveAll", "0"},
    {"renameFanucFiles", "0"},
    {"DefaultToDirectories", "1"},
    {"SendExtension1", "TXT"},
    {"SendExtension2", ""},
    {"SendExtension6", ""},
    {"ReceiveExtension1", "TXT"},
    {"ReceiveExtension6", ""},
    {"IP", ""},
    {"IPWait", "10"},
    {"remotePort", "4660"},
    {"ftp", ""},
    {"username", ""},
    {"password", ""},
    {"port", "21"},
    {"initialfolder", ""},
    {"ftpPassive", "134217728"},
};

// Keys the dialog does not show, with the default their readers pass.
const std::map<QString, QString> readerDefaults = {
    {"Visible", "-1"},
    {"userBaudrate", "150"},
    {"XModemPad", "32"},
    {"BinaryChunk", "0"},
    {"Quenbury", "0"},
    {"lastfilesent", ""},
    {"removeNonNumerics", "1"},
    {"SendExtensionType1", "CNC File"},
    {"ReceiveExtensionType1", "CNC File"},
    {"SendExtensionType2", ""},
    {"RecentFile4", ""},
    {"UseLocalTemp", "1"},
    {"BrowseShell", "0"},
    {"trimPercents", "1"},
    {"SeqStart", "10"},
    {"SeqEnd", "10"},
    {"UseN", "1"},
    {"SeqZeroes", "0"},
    {"SeqStripBlankLines", "1"},
    {"SeqIgnore", ""},
    {"SeqRestart", ""},
    {"WordFormat0", "0"},
    {"WordFormat6", "0"},
    {"integerfeed", "0"},
    {"integerspeed", "0"},
    {"integeraxis", "0"},
    {"dpbeforefeed", "2"},
    {"dpafterfeed", "2"},
    {"dpbeforespeed", "2"},
    {"dpafterspeed", "2"},
    {"dpbeforeaxis", "2"},
    {"dpafteraxis", "2"},
    {"axis1", "0"},
    {"axis12", "0"},
    {"trimzeroes", "0"},
    {"Queue50", ""},
    {"Qty1", ""},
};

// Without a reader argument the dialog's default comes back; keys the dialog does not show are
// asked for as Other. Some defaults are worked out instead of fixed: machine number 7 in the
// context turns Alias into Machine7, and both directories give the program folder.
TEST(MachineProfile, DialogDefaultsOfEveryKey) {
    TempProgramFolder folder;
    for (const auto& [key, expected] : dialogDefaults) {
        ASSERT_NE(machineKey(key), nullptr) << key.toStdString();
        EXPECT_NE(machineKey(key)->dialogDefaultKind, DefaultKind::NotInDialog) << key.toStdString();
        EXPECT_EQ(machineKeyDefault(key), expected) << key.toStdString();
    }
    for (const auto& [key, expected] : readerDefaults)
        EXPECT_EQ(machineKeyDefault(key, MachineReader::Other), expected) << key.toStdString();

    DefaultContext machine7{7, false};
    EXPECT_EQ(machineKeyDefault("Alias", MachineReader::SettingsDialog, machine7), "Machine7");
    EXPECT_EQ(machineKeyDefault("SendDirectory"), platform::programFolder());
    EXPECT_EQ(machineKeyDefault("ReceiveDirectory"), platform::programFolder());
    // The context's second value turns the KeepAlive default from 1 to 0 for the dialog and for a
    // machine change. The command line, tested below with the same value, keeps 1.
    EXPECT_EQ(machineKeyDefault("KeepAlive", MachineReader::SettingsDialog, {1, false}), "1");
    EXPECT_EQ(machineKeyDefault("KeepAlive", MachineReader::SettingsDialog, {1, true}), "0");
    EXPECT_EQ(machineKeyDefault("KeepAlive", MachineReader::MachineChange, {1, true}), "0");
}

// The same missing key can mean different things to different readers, so a default must not be
// changed for one of them as if it served all. An unset Handshaking gives 0 when the port is
// opened but 1 for the senders; an unset WaitAfterReceive gives 10 at the start of reception and 0
// in its timer.
TEST(MachineProfile, OtherReadersDefaults) {
    struct Case {
        const char* key;
        MachineReader reader;
        const char* expected;
    };
    // DTREnable and RTSEnable default to the word True for port opening and to 1 in the dialog.
    // Both count as true, but number() reads the word as 0, so such a default has to be read as a
    // truth value.
    const Case cases[] = {
        {"Handshaking", MachineReader::PortOpening, "0"},
        {"Handshaking", MachineReader::Senders, "1"},
        {"iBaudrate", MachineReader::SerialSettingsBuilder, "7"},
        {"iStopBits", MachineReader::SerialSettingsBuilder, "1"}, // one stop-bit coding for every reader
        {"iParity", MachineReader::SerialSettingsBuilder, "1"},
        {"DTREnable", MachineReader::PortOpening, "True"},
        {"RTSEnable", MachineReader::PortOpening, "True"},
        {"WaitAfterSending", MachineReader::Senders, "0"},
        {"WaitAfterSending", MachineReader::BlockwiseSend, "0"},
        {"WaitAfterReceive", MachineReader::ReceptionStart, "10"},
        {"WaitAfterReceive", MachineReader::ReceptionTimer, "0"},
        // The file dialogs and the merge start in the machine's folders as the dialog's tick says.
        {"DefaultToDirectories", MachineReader::FileDialog, "1"},
        {"DefaultToDirectories", MachineReader::Merge, "1"},
        {"UseLocalTemp", MachineReader::MainWindowUnload, "0"},
        {"IgnoreUntil", MachineReader::Senders, ""},
        {"IgnoreUntil", MachineReader::Punching, ""},
        {"StripSpaces", MachineReader::Senders, ""},
        {"RemoteDeviceOnline", MachineReader::Senders, ""},
        {"WaitForXON", MachineReader::Senders, ""},
        {"PunchToTape", MachineReader::Punching, ""},
        {"KeepAlive", MachineReader::CommandLine, "1"},
        {"Visible", MachineReader::MainWindowLoad, "-1"},
        {"Visible", MachineReader::NodeMonitor, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(machineKeyDefault(c.key, c.reader, {1, true}), c.expected) << c.key;
}

// A stored index is a position in one of these lists, so inserting or reordering items would
// change the meaning of settings already saved. The size and a few positions pin each list down.
TEST(MachineProfile, ListsIndexedByKeys) {
    struct Case {
        const char* key;
        const char* control;
        int size;
        int index;
        const char* item;
    };
    // Several lists are offset from the number they show. In the strip lists {None} comes first,
    // so an item stands one past its character code: index 66 is code 65, A. Drip feed chunks
    // begin at index 4, so the size is the index less 3, and 1027 gives 1024. Buffer index 7 is (7
    // + 1) * 1024 = 8192. The line delays start at 0, so there index 500 is simply 500.
    const Case cases[] = {
        {"CommPort", "cboPort", 128, 0, "Com1"},
        {"CommPort", "cboPort", 128, 127, "Com128"},
        {"iBaudrate", "cboSpeed", 13, 5, "4800"},
        {"iBaudrate", "cboSpeed", 13, 12, "460800"},
        {"iDataLength", "cboDataBits", 4, 2, "7"},
        {"iParity", "cboParity", 5, 4, "Space"},
        {"iStopBits", "cboStopBits", 2, 1, "2"},
        {"FlowMethod", "cmbFlowMethod", 2, 1, "Interrupt"},
        {"InBufferSize", "cmbBufferSize(0)", 20, 7, "8192"},
        {"OutBufferSize", "cmbBufferSize(1)", 20, 19, "20480"},
        {"CharacterSet", "cmbCharacterSet", 2, 0, "ASCII / ISO"},
        {"EOBSend", "cmbEOB(0)", 6, 1, "LF\\CR\\CR"},
        {"EOBSend", "cmbEOB(0)", 6, 5, "{Custom}"},
        {"EOBReceive", "cmbEOB(1)", 7, 5, "LF\\CR"},
        {"EOBReceive", "cmbEOB(1)", 7, 6, "{Custom}"},
        {"WaitAfterSending", "cmbWaitClosePort", 31, 4, "5"},
        {"WaitAfterSending", "cmbWaitClosePort", 31, 30, "{Prompt Me}"},
        {"LineDelay", "cmbDelay(0)", 501, 500, "500"},
        {"IPWait", "cmbIPWaitTime", 501, 10, "10"},
        {"CharacterDelay", "cmbDelay(1)", 26, 25, "25"},
        {"DripFeedPacketSize", "cmbDripfeedPacket", 1028, 3, "{Turbo Drip Feed}"},
        {"DripFeedPacketSize", "cmbDripfeedPacket", 1028, 4, "Drip in 1 byte chunks"},
        {"DripFeedPacketSize", "cmbDripfeedPacket", 1028, 1027, "Drip in 1024 byte chunks"},
        {"HeaderReceive", "cmbStrip(0)", 129, 0, "{None}"},
        {"HeaderReceive", "cmbStrip(0)", 129, 1, "0 <NUL>"},
        {"TrailerReceive", "cmbStrip(1)", 129, 66, "65 <A>"},
        {"Handshaking", "lstFlowControl", 7, 6, "Fadal Xmodem"},
        {"WaitForXON", "cmbXON", 3, 2, "{Any}"},
        {"Discard", "cmbDiscardType", 3, 1, "Characters 0 to 31"},
        {"WaitAfterReceive", "cmbWaitReceive", 27, 0, "5"},
        {"WaitAfterReceive", "cmbWaitReceive", 27, 26, "{Forever}"},
        {"RefreshRate", "cmbRefreshRate", 20, 9, "100"},
        {"ReceiveChunk", "cmbLargeFiles", 2, 1, "{Split}"},
        {"FanucBefore", "cmbWordBefore", 5, 3, "0 BEGIN PGM"},
        {"FanucAfter", "cmbWordAfter", 6, 4, ".MIN%"},
        {"FanucLaunch", "cmbOpenFanuc", 12, 3, "Open First 2 Files"},
        {"FanucLaunch", "cmbOpenFanuc", 12, 11, "Open First 10 Files"},
        {"IgnoreBlockType", "cmbIgnoreBlocks", 2, 1, "Ignore Rest Of Block After"},
        {"SwapO", "cmbFanusSwapO", 3, 2, "Swap : to O"},
    };
    for (const Case& c : cases) {
        const IndexedList* list = machineKeyList(c.key);
        ASSERT_NE(list, nullptr) << c.key;
        EXPECT_EQ(list->control, c.control) << c.key;
        EXPECT_EQ(list->items.size(), c.size) << c.key;
        // value() returns an empty string for a position past the end, so a list that is too short
        // fails the comparison instead of ending the run.
        EXPECT_EQ(list->items.value(c.index), c.item) << c.key << " " << c.index;
    }
    // Every strip item after the first names its code and the character itself.
    const QStringList& strip = machineKeyList("headerreceive")->items;
    // Index 128 is the last of the 129 items and holds code 127, a control character without a
    // visible form, so the expected text is built from its number. The lower-case key above also
    // shows that the lookup ignores case.
    EXPECT_EQ(strip[128], QStringLiteral("127 <") + QChar(127) + '>');
    EXPECT_EQ(machineKeyList("Alias"), nullptr);
    EXPECT_EQ(baudRates().size(), 13);
}

// A default equal to the list's size or above it would point at no item. Keys whose default is not
// a fixed text, and index keys without a list, are passed over. For iBaudrate the default 5 lies
// inside the 13 entries; 13 would fail.
TEST(MachineProfile, EveryIndexKeyDefaultLiesInsideItsList) {
    for (const MachineKeyInfo& key : machineKeys()) {
        if (key.coding != KeyCoding::Index || key.dialogDefaultKind != DefaultKind::Fixed)
            continue;
        if (const IndexedList* list = machineKeyList(key.name)) {
            EXPECT_LT(key.dialogDefault.toInt(), list->items.size()) << key.name.toStdString();
        }
    }
}

// Lookup ignores case, so two entries that differ only in case could not be told apart by name.
// Comparing the returned pointers shows that both spellings lead to the same entry.
TEST(MachineProfile, KeysAreUniqueWithoutRegardToCase) {
    QStringList seen;
    for (const MachineKeyInfo& key : machineKeys()) {
        EXPECT_FALSE(seen.contains(key.name, Qt::CaseInsensitive)) << key.name.toStdString();
        seen << key.name;
    }
    EXPECT_EQ(machineKey("LASTFILESENT"), machineKey("lastFileSent"));
}

// Joins the defaults to the lists: nothing is stored for Machine9, so index() yields the default
// and the list turns it into the text of the choice. iParity falls back to 1, the second item,
// Even. WaitAfterReceive falls back to 0, whose item reads 5, so the index must not be taken for
// the wait itself.
TEST(MachineSettings, EmptySectionReadsAsTheDialogsDefaults) {
    TempProgramFolder folder;
    const MachineSettings m = MachineSettings::machine(9);
    EXPECT_EQ(m.section(), "Machine9");
    EXPECT_EQ(machineKeyList("CommPort")->items[m.index("CommPort")], "Com1");
    EXPECT_EQ(baudRates()[m.index("iBaudrate")], 4800);
    EXPECT_EQ(machineKeyList("iParity")->items[m.index("iParity")], "Even");
    EXPECT_EQ(machineKeyList("iDataLength")->items[m.index("iDataLength")], "7");
    EXPECT_EQ(machineKeyList("iStopBits")->items[m.index("iStopBits")], "2");
    EXPECT_EQ(m.index("Handshaking"), 1);
    EXPECT_EQ(machineKeyList("FlowMethod")->items[m.index("FlowMethod")], "Interrupt");
    EXPECT_EQ(machineKeyList("InBufferSize")->items[m.index("InBufferSize")], "8192");
    EXPECT_EQ(machineKeyList("WaitAfterSending")->items[m.index("WaitAfterSending")], "5");
    EXPECT_EQ(machineKeyList("WaitAfterReceive")->items[m.index("WaitAfterReceive")], "5");
    EXPECT_EQ(machineKeyList("RefreshRate")->items[m.index("RefreshRate")], "100");
    EXPECT_EQ(m.text("SendDirectory"), platform::programFolder());
    EXPECT_TRUE(m.check("KeepAlive"));
    EXPECT_EQ(m.number("port"), 21);
    EXPECT_EQ(m.number("ftpPassive"), 134217728);
    EXPECT_EQ(m.text("Alias"), "Machine9");
    // Readers with defaults of their own get them through the same accessors.
    EXPECT_EQ(MachineSettings::machine(9, MachineReader::PortOpening).index("Handshaking"), 0);
    EXPECT_EQ(MachineSettings::machine(9, MachineReader::Senders).text("IgnoreUntil"), "");
    EXPECT_FALSE(MachineSettings::machine(9, MachineReader::NodeMonitor).flag("Visible"));
    EXPECT_TRUE(MachineSettings::machine(9, MachineReader::MainWindowLoad).flag("Visible"));
    // Reading never writes.
    EXPECT_FALSE(folder.read("lumvo-settings.ini").contains("Machine9"));
}

// current() takes its section from the program state, so the machine is chosen before the object
// is made. The setters work on a const object because they write to the settings store and not to
// the object, which is why GetSettingX sees the values straight away.
TEST(MachineSettings, WritesEachCodingAndReadsItBack) {
    TempProgramFolder folder;
    programState().machineSection = "Machine3";
    const MachineSettings m = MachineSettings::current();
    m.setIndex("EOBSend", 5);
    m.setCheck("StripSpaces", true);
    m.setFlag("Visible", false);
    m.setNumber("SendTimeOut", 30);
    m.setCodeList("HeaderSend", "#3,0,13");
    m.setText("lastfilesent", "/nc/P1.NC");
    // The raw texts show the coding: true is stored as 1 by setCheck but as -1 by setFlag, so the
    // setter chosen decides which text other readers of the key find.
    EXPECT_EQ(GetSettingX("Machine3", "EOBSend", ""), "5");
    EXPECT_EQ(GetSettingX("Machine3", "StripSpaces", ""), "1");
    EXPECT_EQ(GetSettingX("Machine3", "Visible", ""), "0");
    m.setFlag("Visible", true);
    EXPECT_EQ(GetSettingX("Machine3", "Visible", ""), "-1");
    EXPECT_TRUE(m.flag("Visible"));
    EXPECT_EQ(m.number("SendTimeOut"), 30);
    EXPECT_EQ(m.codeList("HeaderSend"), "#3,0,13");
    EXPECT_EQ(m.text("lastFileSent"), "/nc/P1.NC");
    // Explicit defaults still win for a missing key.
    EXPECT_EQ(m.text("AbortAfter", "N100"), "N100");
}

// Number and truth are read by separate rules: the word True is true although its number is 0. A
// number is taken from the leading digits after any spaces, so 12abc behind a space gives 12, and
// a text that starts with no number gives 0. A value that is too large is held at 999999999
// instead of wrapping round.
TEST(MachineSettings, ReadsStoredTextsAsTheirCodingDoes) {
    TempProgramFolder folder;
    struct Case {
        const char* stored;
        qint64 number;
        bool truth;
    };
    const Case cases[] = {
        {"1", 1, true},    {"0", 0, false},     {"-1", -1, true},
        {"True", 0, true}, {"false", 0, false}, {" 12abc", 12, true},
        {"abc", 0, false}, {"", 0, false},      {"99999999999999999999999", 999999999, true},
    };
    const MachineSettings m = MachineSettings::machine(1);
    for (const Case& c : cases) {
        m.setText("lastline", c.stored);
        EXPECT_EQ(m.number("lastline"), c.number) << c.stored;
        EXPECT_EQ(m.check("lastline"), c.truth) << c.stored;
    }
    // Long code lists come back cut like every other setting.
    m.setCodeList("TrailerSend", QString(200, '1'));
    EXPECT_EQ(m.codeList("TrailerSend").size(), 154);
}

// The bound depends on the key: CommPort and DripFeedPacketSize stay within -32768 to 32767,
// SendTimeOut stops at 999999999, and Alias, a text, is not held to either. text() replaces only a
// whole number that is out of range: 99999999999x comes back as stored while number() gives 32767
// for it, and 2.5 stays 2.5 as text but reads as 2.
TEST(MachineSettings, NumericKeysReadWithinTheirRange) {
    // Readers add to what they read (the port number plus 1, a packet size plus 32): a stored number beyond
    // what a key can mean reads as its bound, so no reader overflows.
    TempProgramFolder folder;
    const struct {
        const char* key;
        const char* stored;
        const char* text;
        qint64 number;
    } cases[] = {
        {"CommPort", "2147483647", "32767", 32767},
        {"DripFeedPacketSize", "2147483647", "32767", 32767},
        {"CommPort", "-99999999999", "-32768", -32768},
        {"CommPort", "99999999999x", "99999999999x", 32767}, // not a whole number: the reader's rule decides
        {"CommPort", "3", "3", 3},
        {"SendTimeOut", "99999999999999999999999", "999999999", 999999999},
        {"SendTimeOut", "2.5", "2.5", 2},
        {"Alias", "2147483647", "2147483647", 2147483647}, // a text key is no number
    };
    const MachineSettings m = MachineSettings::machine(1, MachineReader::PortOpening);
    for (const auto& c : cases) {
        // Adds the key and the stored text to failure messages, since three checks share each
        // case.
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
        m.setText(c.key, c.stored);
        EXPECT_EQ(m.text(c.key), c.text);
        // A default passed by the caller does not get round the limit: the key is stored, so the 0
        // goes unused and the same bounded text comes back.
        EXPECT_EQ(m.text(c.key, "0"), c.text);
        EXPECT_EQ(m.number(c.key), c.number);
    }
}

} // namespace
