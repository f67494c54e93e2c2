// Cleaning received programs: each rule on small byte fixtures, and the piecewise path against the whole.
#include "seriallink/ReceivedFileProcessing.h"
#include "support/MachineKeys.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

using namespace lumvo;

namespace {

ReceiveRules rules(int eob) {
    ReceiveRules r;
    r.eobReceive = eob;
    return r;
}

struct Case {
    const char* name;
    ReceiveRules rules;
    QByteArray in;
    QByteArray out;
};

void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases)
        EXPECT_EQ(processReceivedText(c.in, c.rules), c.out) << c.name;
}

} // namespace

TEST(ReceivedFileProcessing, EndOfBlockBecomesCrLfForEverySetting) {
    // In these rows 0 detects the line end from the text, 1 leaves the text as it is, 2 to 5 name
    // a fixed line end, 6 takes customEob and 7 changes nothing. A fixed choice is replaced
    // blindly: with LF chosen, the LF of a CR LF pair becomes CR LF and leaves CR CR LF. The text
    // with an empty line, LF CR LF CR, contains a CR LF, is taken for CR LF text and stays
    // unchanged.
    ReceiveRules custom = rules(6);
    custom.customEob = ";\n";
    expectCases({
        {"auto LF CR CR", rules(0), "N1\n\r\rN2\n\r\r", "N1\r\nN2\r\n"},
        {"auto LF CR with an empty line", rules(0), "N1\n\r\n\rN2\n\r", "N1\n\r\n\rN2\n\r"},
        {"auto without line ends", rules(0), "N1 G1 X2", "N1 G1 X2"},
        {"auto CR", rules(0), "\r\rN1\rN2\r", "\r\n\r\nN1\r\nN2\r\n"},
        {"auto LF", rules(0), "N1\nN2\n", "N1\r\nN2\r\n"},
        {"auto LF CR", rules(0), "N1\n\rN2\n\r", "N1\r\nN2\r\n"},
        {"CR LF", rules(1), "N1\nN2\r", "N1\nN2\r"},
        {"LF CR CR", rules(2), "N1\n\r\rN2\n", "N1\r\nN2\n"},
        {"LF on CR LF text", rules(3), "N1\r\nN2\r\n", "N1\r\r\nN2\r\r\n"},
        {"CR", rules(4), "N1\rN2\r\n", "N1\r\nN2\r\n\n"},
        {"LF CR", rules(5), "N1\n\rN2\n\r", "N1\r\nN2\r\n"},
        {"custom", custom, "N1;\nN2;\n", "N1\r\nN2\r\n"},
        {"unknown setting", rules(7), "N1\nN2", "N1\nN2"},
    });
}

TEST(ReceivedFileProcessing, AutomaticEndOfBlockLooksAtTheFirstLinesOnly) {
    // This overload answers with the character codes in decimal, joined by commas, and not with a
    // name. LF CR CR wins over CR LF even when it stands later, as the first row shows.
    const struct {
        QByteArray sample;
        QByteArray eob;
    } cases[] = {
        {"\r\n\r\nN1\n\r\rN2\n\r\r", "10,13,13"},
        {"N1\r\nN2\n\r", "13,10"},
        {"N1\n\rN2", "10,13"},
        {"N1\rN2", "13"},
        {"\n\nN1\nN2\n\n", "10"},
        {"N1", "13,10"},
        {"\r\n\r\n", "13,10"},
        {QByteArray(3000, 'x') + "\r", "13,10"}, // a long text: its first 1024 only
    };
    for (const auto& c : cases)
        EXPECT_EQ(getEOB(c.sample), c.eob) << c.sample.left(40).toStdString();
}

TEST(ReceivedFileProcessing, HeaderAndTrailerCutAndPutBack) {
    // A header or trailer is given as its character code plus one, with 0 for none, so 38 means
    // '%' (37) and a value above 256 names no character. Setting 1 for the end of block keeps the
    // line ends as they are, so the cuts alone change the text.
    auto cut = [](int header, int trailer, bool headerInc = false, bool trailerInc = false) {
        ReceiveRules r = rules(1);
        r.headerReceive = header;
        r.trailerReceive = trailer;
        r.headerInc = headerInc;
        r.trailerInc = trailerInc;
        return r;
    };
    // Cutting takes more than the character: all before the header goes with it, and all from the
    // trailer on, so the CR LF after the last % is lost. Putting the trailer back restores the %
    // without that CR LF.
    const QByteArray tape = "%\r\nO1000\r\nN1 G1\r\n%\r\n";
    expectCases({
        {"percent both ends", cut(38, 38), tape, "\r\nO1000\r\nN1 G1\r\n"},
        {"percent put back", cut(38, 38, true, true), tape, "%\r\nO1000\r\nN1 G1\r\n%"},
        {"a run of header characters goes as a whole", cut(38, 0), "xx%%%N1\r\n", "N1\r\n"},
        {"header as the last character", cut(38, 0), "N1 G1%", ""},
        {"header missing, put back anyway", cut(38, 0, true), "N1\r\n", "%N1\r\n"},
        {"trailer missing", cut(0, 38), "N1\r\n", "N1\r\n"},
        {"header above 256 names nothing", cut(300, 0, true), "N1%\r\n", "N1%\r\n"},
    });
}

TEST(ReceivedFileProcessing, DiscardAndUnwantedStrings) {
    auto with = [](int discard, QList<QByteArray> unwanted = {}) {
        ReceiveRules r = rules(1);
        r.discard = discard;
        r.unwanted = std::move(unwanted);
        return r;
    };
    // The length 9 is given because the text holds a NUL, at which a plain conversion would stop.
    // The literal is split after \x1b since the C behind it would otherwise be read as a further
    // hex digit.
    const QByteArray dirty("A\tB\x1b"
                           "C\0D\r\n",
                           9);
    // One pass for "ab" turns "aabb" into "ab", which is not looked at again; likewise "M3M300"
    // loses its inner "M30" and leaves "M30".
    expectCases({
        {"discard NULs", with(0), dirty,
         QByteArray("A\tB\x1b"
                    "CD\r\n")},
        {"discard 0 to 31 but line ends", with(1), dirty, "ABCD\r\n"},
        {"discard nothing", with(2), dirty, dirty},
        {"unwanted strings in order, no rescan", with(2, {"ab", "M30"}), "aabbM3M300\r\n", "abM30\r\n"},
        {"no unwanted strings", with(2), "N1 M30\r\n", "N1 M30\r\n"},
    });
}

TEST(ReceivedFileProcessing, HighBytesPassUntouched) {
    QByteArray text;
    for (int code = 0x80; code <= 0xFF; ++code)
        text += char(code);
    text += "\r\n";
    EXPECT_EQ(processReceivedText(text, rules(0)), text);
}

TEST(ReceivedFileProcessing, PiecewiseGivesTheSameBytesAsTheWholeFile) {
    test::TempProgramFolder folder;
    // Line ends of three bytes and unwanted strings that straddle the piece boundaries at many offsets.
    QByteArray tape = "xx%%%\n\r\r";
    for (int n = 1; tape.size() < 5000; ++n)
        tape += "N" + QByteArray::number(n) + " G1 X" + QByteArray::number(n % 7) + " M08\t\n\r\r";
    // The trailer stands at offset 4090, so the sizes up to 2048 have none, while 4096 and 4097
    // find it a few bytes before the end and 5000 well inside.
    tape[4090] = '$';
    ReceiveRules everything = rules(0);
    everything.headerReceive = '%' + 1;
    everything.trailerReceive = '$' + 1;
    everything.headerInc = everything.trailerInc = true;
    everything.unwanted = {"M08", "X3 "};
    ReceiveRules custom = rules(6);
    custom.customEob = "\n\r\r";
    custom.headerReceive = 'Z' + 1; // never comes: everything is kept
    for (const ReceiveRules& base : {everything, custom}) {
        for (qsizetype size : {0, 1, 2047, 2048, 4096, 4097, 5000}) {
            const QByteArray received = tape.left(size);
            // The two copies of the rules differ in chunked alone, so a difference between the
            // files can come from nothing but the path taken.
            ReceiveRules piecewise = base;
            piecewise.chunked = true;
            folder.write("whole.tmp", received);
            folder.write("pieces.tmp", received);
            ASSERT_TRUE(processReceivedFile(folder.file("whole.tmp"), base));
            ASSERT_TRUE(processReceivedFile(folder.file("pieces.tmp"), piecewise));
            EXPECT_EQ(folder.read("pieces.tmp"), folder.read("whole.tmp")) << size;
            EXPECT_EQ(folder.read("whole.tmp"), processReceivedText(received, base)) << size;
        }
    }
}

TEST(ReceivedFileProcessing, RulesComeFromTheCurrentMachine) {
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    // CustomEOBReceive holds a character code, 59 for the semicolon. The third unwanted string is
    // set without the first two, and the list must then hold that one entry and no empty ones.
    test::storeMachineKeys({{"EOBReceive", "6"},
                            {"CustomEOBReceive", "59"},
                            {"HeaderReceive", "38"},
                            {"TrailerReceiveInc", "1"},
                            {"Discard", "0"},
                            {"RemoveUnwantedStrings3", "M30"},
                            {"ReceiveChunk", "1"}});
    const ReceiveRules r = ReceiveRules::current();
    EXPECT_EQ(r.eobReceive, 6);
    EXPECT_EQ(r.customEob, ";");
    EXPECT_EQ(r.headerReceive, 38);
    EXPECT_FALSE(r.headerInc);
    EXPECT_TRUE(r.trailerInc);
    EXPECT_EQ(r.discard, 0);
    EXPECT_EQ(r.unwanted, QList<QByteArray>{"M30"});
    EXPECT_TRUE(r.chunked);
}
