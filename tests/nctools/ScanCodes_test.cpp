// The control-code scan on the real editing control: the questions in order with their exact texts, and one
// line replaced per accepted strip.
#include "ToolWindowFixture.h"

#include "nctools/ui/LineTools.h"

using namespace lumvo;
using namespace lumvo::nctools;
using platform::Answer;

namespace {

using ScanCodesTest = test::ToolWindowTest;

// The wording is spelled out here instead of being taken from the tool, so a changed text makes
// the tests fail. The block is shown with its control codes still in it.
QString codesQuestion(const QByteArray& block, const char* descriptions) {
    return QStringLiteral("Control Codes Have Been Detected On The Following Block\n\n") + QString::fromLatin1(block) +
           QStringLiteral("\n\n") + QString::fromLatin1(descriptions) +
           QStringLiteral("\n\nDo You Want To Strip Them Out?");
}

// DEL has a question of its own, so a block holding both kinds is asked about twice, first for the
// other codes and then for DEL.
QString deleteQuestion(const QByteArray& block) {
    return QStringLiteral("Control Code 127 {DELETE} Has Been Detected On The Following Block\n\n") +
           QString::fromLatin1(block) + QStringLiteral("\n\nDo You Want To Strip It Out?");
}

// Each block is asked about once, however many codes it holds: the two tabs of the last block
// appear as two entries in one question. The empty line raises none. Answering No everywhere
// leaves the window unmodified.
TEST_F(ScanCodesTest, TabOnlyBlocksAnsweredNoLeaveTheTextAndSayNothingWasDeleted) {
    const QByteArray text = "G0\tX1\r\n\r\nG1 X2\r\nG2\t\tX3\r\n";
    setText(text);
    prompts.answer(Answer::No);
    prompts.answer(Answer::No);

    scanCodes(host);

    EXPECT_EQ(prompts.texts(),
              (QStringList{codesQuestion("G0\tX1", "<9=HT>"), codesQuestion("G2\t\tX3", "<9=HT><9=HT>"),
                           QStringLiteral("No Control Codes Deleted")}));
    EXPECT_EQ(prompts.seen()[0].buttons, platform::Buttons::YesNo);
    EXPECT_EQ(prompts.seen()[2].icon, platform::Icon::Information);
    EXPECT_EQ(editor().Text(), text);
    EXPECT_FALSE(editors.isModified(0));
    EXPECT_EQ(host.statusTexts.last(), QStringLiteral("Took 0 secs..."));
    // The menus are disabled before anything else happens and enabled again as the last call.
    EXPECT_EQ(host.calls.first(), QStringLiteral("disable(true)"));
    EXPECT_EQ(host.calls.last(), QStringLiteral("disable(false)"));
}

// The length of 22 is given because the text contains a NUL, at which a plain literal would end.
TEST_F(ScanCodesTest, EachAcceptedStripReplacesItsOneLine) {
    // BEL and DEL in one block: No to the codes, Yes to the DEL; then Yes to NUL, BEL and TAB.
    setText(QByteArray("G1\x07X2\x7F\r\nG2 X3\r\n\tG3\x07\0\r\n", 22));
    prompts.answer(Answer::No);
    prompts.answer(Answer::Yes);
    prompts.answer(Answer::Yes);

    scanCodes(host);

    EXPECT_EQ(prompts.texts(), (QStringList{codesQuestion("G1\x07X2\x7F", "<7=BEL>"), deleteQuestion("G1\x07X2\x7F"),
                                            codesQuestion(QByteArray("\tG3\x07\0", 5), "<0=NUL><7=BEL><9=HT>")}));
    EXPECT_EQ(editor().Text(), "G1\x07X2\r\nG2 X3\r\nG3\r\n");
    EXPECT_TRUE(editors.isModified(0));
    editor().Undo();
    // One undo brings back only the last block replaced. The DEL removed from the first line stays
    // away, which makes the text 21 bytes long instead of 22.
    EXPECT_EQ(editor().Text(), QByteArray("G1\x07X2\r\nG2 X3\r\n\tG3\x07\0\r\n", 21));
}

// Both questions quote the block as it stood at the start, although the BS has been given up by
// the time of the second. The two strips still add up, leaving "A".
TEST_F(ScanCodesTest, StripOfTheCodesThenOfTheDeleteAsksAboutTheBlockAsItWas) {
    setText("A\x08\x7F\n");
    prompts.answer(Answer::Yes);
    prompts.answer(Answer::Yes);
    scanCodes(host);
    EXPECT_EQ(prompts.texts(), (QStringList{codesQuestion("A\x08\x7F", "<8=BS>"), deleteQuestion("A\x08\x7F")}));
    EXPECT_EQ(editor().Text(), "A\n");
}

TEST_F(ScanCodesTest, CancelStopsAfterTheCurrentLineAndRestoresTheView) {
    QByteArray text;
    for (int i = 1; i <= 300; ++i)
        text += "G1 X" + QByteArray::number(i) + (i > 200 ? "\t" : "") + "\n";
    setText(text);
    editor().SetFirstVisibleLine(12);
    host.onStatus = [&](const QString& status) {
        if (status == QStringLiteral("Line 150 of 301"))
            programState().toolCancelled = true;
    };

    scanCodes(host);

    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("No Control Codes Deleted")});
    EXPECT_EQ(editor().Text(), text);
    EXPECT_EQ(editor().FirstVisibleLine(), 12);
    EXPECT_TRUE(host.statusTexts.last().startsWith(QStringLiteral("Took ")));
}

} // namespace
