/*
 * Checks how comma-separated control-code lists become bytes and pauses, and how the end of block
 * for sending and receiving is chosen. The parser tests compare tables of lists with exact results
 * and hold the text form against the structured one. The end-of-block tests first store lists in a
 * temporary program folder, then call the functions that read them back, while scripted prompts
 * catch the warnings. They rest on the same parsing rules: a stored list that parses to nothing
 * counts as bad and is replaced by CR/LF.
 */
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "machines/ControlCodeList.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include "support/ByteCodes.h"

#include <gtest/gtest.h>

using namespace lumvo;
using lumvo::test::bytes;
using lumvo::test::ScriptedPrompts;
using lumvo::test::TempProgramFolder;

namespace {

// The text form marks a pause with byte 240 on both sides, so pause("500") is five bytes long.
QByteArray pause(const char* text) {
    return char(240) + QByteArray(text) + char(240);
}

TEST(ParseIntoString, ListsAndTheirCharacters) {
    struct Case {
        const char* list;
        QByteArray expected;
    };
    // A "#" count applies to the next code only: "#3,65,66" gives AAAB. A pause in between doesn't
    // use it up, as "#2,!500,65" shows, but a code above 127 does and is dropped, so "#3,200,13"
    // gives a single CR. An exclamation mark anywhere turns the item into a pause of its remaining
    // characters: "5!0!0" is a pause of 500.
    const Case cases[] = {
        {"13,10", "\r\n"},
        {"13", "\r"},
        {" 13 , 10", "\r\n"},
        {"#3,0,13", bytes({0, 0, 0, 13})},
        {"#3,65,66", "AAAB"},
        {"#2,!500,65", pause("500") + "AA"},
        {"!2000", pause("2000")},
        {"5!0!0", pause("500")},
        {"#3,200", ""},
        {"#3,200,13", "\r"},
        {"200", bytes({200})},
        {"255", bytes({255})},
        {"240", bytes({240})},
        {"#3,abc", bytes({0, 0, 0})},
        {"#3,", bytes({0, 0, 0})}, // an empty repeated item counts as 0
        {"#0,65", "A"},            // no repeat: the code once
        {"#-2,65", "A"},
        {"#2,65x", "AA"}, // a repeated item takes its leading number
        {"#2,128", ""},   // codes above 127 are never repeated
        {"#400,7", QByteArray(400, 7)},
        {"#32767,0", QByteArray(32767, 0)},
        {"#2.5,65", "AA"}, // halves round to even
        {"#3.5,65", "AAAA"},
        {"!", pause("")},
        {"!abc", pause("abc")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseIntoString(c.list), c.expected) << c.list;
}

// One bad item empties the whole list, even when good codes or a pause stand beside it. Spaces
// around a code are accepted but not inside it, and a repeat count must fit in 16 bits, so 32767
// passes and 32768 fails.
TEST(ParseIntoString, InvalidListsGiveNothing) {
    for (const char* list : {"", "256", "-1", "abc", "13,,10", ",13", "13,10,", "13 10", "1e1", "#32768,65",
                             "#40000,65", "#-32769,65", "13,#99999,10", "0x0D", "13,abc,!500"})
        EXPECT_EQ(ParseIntoString(list), QByteArray()) << list;
}

TEST(ParseIntoString, StructuredFormKeepsPausesApartFromData) {
    // A code 240 in the data would look like a pause in the text form; the structured form cannot confuse them.
    const ControlCodeSequence parsed = parseControlCodes("240,50,240,!300,#2,13,10");
    // Neighbouring codes are gathered into one step until a pause ends it, and the repeat is
    // already carried out: "#2,13,10" becomes CR CR LF.
    const ControlCodeSequence expected = {
        {ControlCodeStep::Kind::Bytes, bytes({240, '2', 240}), 0},
        {ControlCodeStep::Kind::Pause, "300", 300},
        {ControlCodeStep::Kind::Bytes, "\r\r\n", 0},
    };
    EXPECT_EQ(parsed, expected);
    EXPECT_EQ(controlCodeText(parsed), ParseIntoString("240,50,240,!300,#2,13,10"));
    EXPECT_TRUE(parseControlCodes("13,,10").empty());
    EXPECT_TRUE(parseControlCodes("#3,200").empty());
    // A pause whose text doesn't begin with a number lasts 0 milliseconds but is still a step.
    EXPECT_EQ(parseControlCodes("!x5")[0].milliseconds, 0);
}

TEST(EndOfBlock, SendTableAndReceiveTable) {
    TempProgramFolder folder;
    ScriptedPrompts prompts;
    SaveSettingX("Machine1", "CustomEOBSend", "13,13,10");
    SaveSettingX("Machine1", "CustomEOBReceive", "10,10");
    const QByteArray send[] = {"\r\n", "\n\r\r", "\n", "\r", "\n\r", "\r\r\n"};
    // Index 5 is the custom list stored above, 13,13,10. The receive table has the same order
    // moved up by one, because its index 0 means no value, so its custom list sits at index 6.
    for (int v = 0; v < 6; ++v)
        EXPECT_EQ(sendEndOfBlock(v), send[v]) << v;
    const QByteArray receive[] = {"", "\r\n", "\n\r\r", "\n", "\r", "\n\r", "\n\n"};
    EXPECT_FALSE(receiveEndOfBlock(0).has_value());
    for (int v = 1; v < 7; ++v)
        EXPECT_EQ(receiveEndOfBlock(v), receive[v]) << v;
    EXPECT_FALSE(receiveEndOfBlock(7).has_value());
    // An index outside the table falls back to CR/LF when sending, whereas receiving gives no
    // value.
    EXPECT_EQ(sendEndOfBlock(9), "\r\n");

    SaveSettingX("Machine1", "EOBSend", "2");
    EXPECT_EQ(lineEob(), "\n");
    EXPECT_TRUE(prompts.seen().empty());
}

TEST(getCustomEOB, GoodBadAndMissingLists) {
    const QString message = "Bad or No End Of Block Defined = Defaulting To CR/LF";
    struct Case {
        int direction;
        const char* key;
        const char* stored; // nullptr: key missing
        QByteArray expected;
        bool warned;
        const char* storedAfter; // nullptr: key still missing
    };
    const Case cases[] = {
        {0, "CustomEOBSend", "13,10,13", "\r\n\r", false, "13,10,13"},
        {0, "CustomEOBSend", "13,,10", "\r\n", true, ""},
        {0, "CustomEOBSend", "#3,200", "\r\n", true, ""},
        {0, "CustomEOBSend", "", "\r\n", true, ""},
        {0, "CustomEOBSend", nullptr, "\r\n", true, nullptr},
        {1, "CustomEOBReceive", "10", "\n", false, "10"},
        {1, "CustomEOBReceive", "abc", "\r\n", true, ""},
        {2, "CustomEOBSend", "10", "\r\n", true, "10"}, // any other direction reads nothing
    };
    for (const Case& c : cases) {
        TempProgramFolder folder;
        // The custom list is read from the section of the current machine, so the keys below are
        // stored under the same name.
        programState().machineSection = "Machine4";
        ScriptedPrompts prompts;
        // An answer is queued only where a warning is expected.
        if (c.warned)
            prompts.answer(platform::Answer::Ok);
        if (c.stored)
            SaveSettingX("Machine4", c.key, c.stored);
        EXPECT_EQ(getCustomEOB(c.direction), c.expected) << c.stored;
        EXPECT_EQ(prompts.texts(), c.warned ? QStringList{message} : QStringList{}) << c.stored;
        // A bad list is overwritten with an empty value, but a key that was missing is not
        // created.
        EXPECT_EQ(GetSettingX("Machine4", c.key, "<missing>"), c.storedAfter ? c.storedAfter : "<missing>");
        // Leaves out the last case: its direction reads no key, so the valid "10" stays stored
        // although a warning was shown.
        if (c.warned && c.stored && QByteArray(c.stored) != "10") {
            // The bad list is gone, so the next send is warned about a missing list, not the same bad one.
            prompts.answer(platform::Answer::Ok);
            EXPECT_EQ(getCustomEOB(c.direction), "\r\n");
            EXPECT_EQ(GetSettingX("Machine4", c.key, "<missing>"), "");
        }
    }
}

} // namespace
