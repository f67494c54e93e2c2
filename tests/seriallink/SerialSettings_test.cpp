/*
 * Checks how serial port settings are built from stored machine keys: the settings string, the
 * separate Xmodem string, the buffer sizes and the polling interval. Each test stores keys as text
 * in a temporary program folder, calls the function and compares the result, with message boxes
 * answered from a script. Stored keys and program state both feed the results, so the table loops
 * set up what they depend on again for each row.
 */
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "seriallink/SerialSettings.h"
#include "support/MachineKeys.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

using namespace lumvo;

namespace {

using Keys = test::MachineKeys;

class SerialSettingsTest : public ::testing::Test {
protected:
    void store(const Keys& keys) { test::storeMachineKeys(keys); }
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
};

} // namespace

TEST_F(SerialSettingsTest, SettingsStringFromTheMachineKeys) {
    // Keys a row leaves out take the defaults, 19200,E,7,2. The rate key counts from zero into a
    // table counted from one, so "6" picks entry 7, 9600, while "0" picks entry 1, which takes the
    // user's own rate. One unusable choice drops the whole string to 4800,E,7,2, but only a bad
    // parity also shows a message.
    const struct {
        Keys keys;
        const char* expected;
        bool message;
    } cases[] = {
        {{}, "19200,E,7,2", false},
        {{{"iBaudrate", "12"}, {"iParity", "0"}, {"iDataLength", "3"}, {"iStopBits", "0"}}, "460800,N,8,1", false},
        {{{"iBaudrate", "6"}, {"iParity", "2"}}, "9600,O,7,2", false},
        {{{"iParity", "3"}, {"iDataLength", "0"}}, "19200,M,5,2", false},
        {{{"iParity", "4"}}, "19200,S,7,2", false},
        {{{"iBaudrate", "0"}, {"userBaudrate", "12a00"}}, "1200,E,7,2", false}, // letters dropped
        {{{"iBaudrate", "0"}, {"userBaudrate", "fast"}}, "150,E,7,2", false},
        {{{"iBaudrate", "0"}, {"userBaudrate", ""}}, "150,E,7,2", false},
        {{{"iBaudrate", "6.5"}}, "19200,E,7,2", false}, // 7.5 rounds to the even 8
        {{{"iBaudrate", "13"}}, "4800,E,7,2", false},   // beyond the 13 rates
        {{{"iBaudrate", "-1"}}, "4800,E,7,2", false},
        {{{"iBaudrate", "x"}}, "4800,E,7,2", false},
        {{{"iDataLength", "seven"}}, "4800,E,7,2", false},
        {{{"iStopBits", "300"}}, "4800,E,7,2", false}, // no character code
        {{{"iParity", "5"}}, "4800,E,7,2", true},
        {{{"iParity", "E"}}, "4800,E,7,2", true},
        {{{"iParity", "5"}, {"iBaudrate", "13"}}, "4800,E,7,2", true},
    };
    for (const auto& c : cases) {
        test::TempProgramFolder fresh;
        // makeSettings leaves the user's rate in entry 1, so without a reset the 1200 of one row
        // could reach the next.
        resetProgramState();
        prompts.clear();
        store(c.keys);
        // The answer has to be queued before makeSettings runs, because the message appears during
        // that call.
        if (c.message)
            prompts.answer(platform::Answer::Ok);
        EXPECT_EQ(makeSettings(), QString::fromLatin1(c.expected)) << c.expected;
        EXPECT_EQ(prompts.texts(),
                  c.message ? QStringList{QStringLiteral("Error - Defaulting To 4800,E,7,2")} : QStringList{});
    }
}

TEST_F(SerialSettingsTest, ReceivingUsesTheAlternativeKeysOnlyWhenAllFourAreSet) {
    const Keys alternative = {{"iBaudrate2", "4"}, {"iParity2", "0"}, {"iDataLength2", "3"}, {"iStopBits2", "0"}};
    const struct {
        int transferMode;
        bool dropStopBits;
        const char* expected;
    } cases[] = {
        {2, false, "2400,N,8,1"},  {1, false, "2400,N,8,1"}, // receiving, debug terminal
        {0, false, "19200,E,7,2"}, {-1, false, "19200,E,7,2"},
        {2, true, "19200,E,7,2"}, // three of four: the plain keys
    };
    for (const auto& c : cases) {
        test::TempProgramFolder fresh;
        store(alternative);
        if (c.dropStopBits)
            SaveSettingX(QStringLiteral("Machine1"), QStringLiteral("iStopBits2"), QString());
        // Set for every row, since this loop does not reset the program state and the mode would
        // carry over.
        programState().transferMode = c.transferMode;
        EXPECT_EQ(makeSettings(), QString::fromLatin1(c.expected)) << c.transferMode;
    }
}

TEST_F(SerialSettingsTest, XmodemSettingsTakeTheRateOnly) {
    EXPECT_EQ(makeSettingsX(), QStringLiteral("19200,N,8,1"));
    store({{"iBaudrate", "0"}, {"userBaudrate", "2400"}, {"iParity", "2"}, {"iDataLength", "0"}});
    EXPECT_EQ(makeSettingsX(), QStringLiteral("150,N,8,1")); // entry 1 is what the last makeSettings left
    // Called for its side effect: it copies userBaudrate into entry 1, which makeSettingsX reads
    // without looking at that key itself.
    makeSettings();
    EXPECT_EQ(makeSettingsX(), QStringLiteral("2400,N,8,1"));
    store({{"iBaudrate", "x"}});
    // The same bad rate makes makeSettings fall back to 4800,E,7,2, but here there is no string at
    // all.
    EXPECT_EQ(makeSettingsX(), std::nullopt);
}

TEST_F(SerialSettingsTest, BufferSizesAndPollingInterval) {
    const struct {
        const char* value; // nullptr: key missing
        int bufferSize;
        int interval;
    } cases[] = {
        {nullptr, 8192, 100}, {"0", 1024, 10},   {"19", 20480, 200},
        {"-1", 8192, 0},      {"abc", 8192, 10}, // not a number: the fallback size, and 0 steps of the interval
        {"4x", 8192, 50},                        // the interval takes the number at the start
        {"2.5", 3584, 40},                       // (2.5 + 1) x 1024; 3.5 rounds to the even 4
    };
    for (const auto& c : cases) {
        test::TempProgramFolder fresh;
        if (c.value) {
            // Both keys get the same text so that one row compares the two ways of reading it:
            // "19" gives (19 + 1) x 1024 = 20480 and (19 + 1) x 10 = 200.
            store({{"OutBufferSize", c.value}, {"RefreshRate", c.value}});
        }
        EXPECT_EQ(getBufferSize(QStringLiteral("OutBufferSize")), c.bufferSize) << (c.value ? c.value : "missing");
        // This key is never stored, so it must stay at the fallback whatever OutBufferSize holds.
        EXPECT_EQ(getBufferSize(QStringLiteral("InBufferSize")), 8192);
        EXPECT_EQ(getTimInterval(), c.interval) << (c.value ? c.value : "missing");
    }
}
