/*
 * Checks how the line ending of received text is recognised and how the result reaches the
 * machine's settings. The detector answers with one string that holds a display name and a number,
 * parted by a tilde. The analysis routine shows the name in a yes/no prompt and, on Yes, writes
 * the number to EOBSend in the section named by the global program state.
 */
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "machines/EndOfBlockAnalysis.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

using namespace lumvo;
using lumvo::test::ScriptedPrompts;
using lumvo::test::TempProgramFolder;

namespace {

class FixedText final : public ReceivedTextSource {
public:
    explicit FixedText(QByteArray text) : text_(std::move(text)) {}
    QByteArray receivedText() const override { return text_; }

private:
    QByteArray text_;
};

// Rank, not position, settles mixed endings: LF CR CR beats CR LF, CR LF beats a lone CR, and LF
// counts only when none of these occurs. So O1 LF CR G01 gives CR~3 although the LF comes first.
TEST(detectEndOfBlock, FirstSequenceFoundDecides) {
    struct Case {
        QByteArray text;
        const char* expected;
    };
    const Case cases[] = {
        {"%\r\nO1000\r\nG01 X1\r\n%\r\n", "CR\\LF~0"},
        {"%\n\r\rO1000\n\r\r", "LF\\CR\\CR~1"},
        {"O1\r\nG01\n\r\rM30", "LF\\CR\\CR~1"}, // LF CR CR anywhere wins over CR LF elsewhere
        {"O1\nG01\nM30\n", "LF~2"},
        {"O1\rG01\rM30\r", "CR~3"},
        {"O1\n\rG01\n\rM30\n\r", "CR~3"},  // LF CR endings read as CR
        {"O1\n\r\n\rG01\n\r", "CR\\LF~0"}, // an empty line joins CR of one ending to LF of the next
        {"O1 G01 M30", "CR\\LF~0"},        // no line ending at all
        {"", "CR\\LF~0"},
        {QByteArray("\0\r\0", 3), "CR~3"}, // NUL bytes do not hide what follows
        {QByteArray(100000, 'X') + "\n\r\r", "LF\\CR\\CR~1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(detectEndOfBlock(c.text), c.expected) << c.text.left(40).toStdString();
}

TEST(analyseReceivedData, AsksAndStoresOnlyOnYes) {
    struct Case {
        QByteArray text;
        platform::Answer answer;
        const char* name;
        const char* stored;
    };
    const Case cases[] = {
        {"G01\nM30\n", platform::Answer::Yes, "LF", "2"},
        {"G01\rM30\r", platform::Answer::Yes, "CR", "3"},
        {"G01\n\r\rM30", platform::Answer::Yes, "LF\\CR\\CR", "1"},
        {"G01 M30", platform::Answer::Yes, "CR\\LF", "0"},
        {"G01\nM30\n", platform::Answer::No, "LF", "5"},
    };
    // Each case gets its own folder and starts with EOBSend at 5, a number that none of these
    // texts yields, so a Yes shows as a change and a No as the untouched 5.
    for (const Case& c : cases) {
        TempProgramFolder folder;
        programState().machineSection = "Machine2";
        SaveSettingX("Machine2", "EOBSend", "5");
        ScriptedPrompts prompts;
        prompts.answer(c.answer);
        analyseReceivedData(0, FixedText(c.text));
        // Without a prompt the test has to stop here, since the checks below read the first entry.
        ASSERT_EQ(prompts.seen().size(), 1u);
        EXPECT_EQ(prompts.lastText(), QStringLiteral("The End Of Block Has Been Detected As <") + c.name +
                                          ">\nDo You Want To Update Your Settings To This...?");
        EXPECT_EQ(prompts.seen()[0].buttons, platform::Buttons::YesNo);
        EXPECT_EQ(GetSettingX("Machine2", "EOBSend", ""), c.stored) << c.name;
        EXPECT_EQ(GetSettingX("Machine1", "EOBSend", "<missing>"), "<missing>");
    }
}

TEST(analyseReceivedData, OtherModesDoNothing) {
    TempProgramFolder folder;
    ScriptedPrompts prompts;
    analyseReceivedData(1, FixedText("G01\n"));
    EXPECT_TRUE(prompts.seen().empty());
}

} // namespace
