/*
 * Checks how one text holding several NC programs is cut into one file per program, first the
 * naming of a start line alone and then whole runs on a temporary folder. A run takes its text
 * either from an editor or from a reception file, and its rules from the stored machine keys, so
 * each test stores its keys before it splits. Keys stored earlier in a test stay in force unless
 * they are stored again. The tests then compare the files written, the prompts, the log lines, the
 * lists shown and the files opened, and whether the reception file is still there.
 */
#include "nctools/ProgramSplit.h"

#include "foundation/EditorWindowsLink.h"
#include "foundation/ProgramState.h"
#include "support/MachineKeys.h"
#include "support/MemoryProgramText.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace lumvo;

namespace {

// Only fileAlreadyOpen2 leaves a trace here, so a part opened through another method would leave
// opened empty and fail the tests of the after-split actions. There is no current editor, because
// a split of window text gets its editor as an argument.
class Editors final : public EditorWindowsLink {
public:
    int currentWindow() const override { return 1; }
    platform::ProgramText* currentEditor() override { return nullptr; }
    QString currentFilePath() const override { return {}; }
    bool openFileInNewWindow(const QString&) override { return true; }
    void fileAlreadyOpen(const QString&) override {}
    void fileAlreadyOpen2(const QString& path) override { opened << path; }
    void loadCurrentFromFile(const QString&) override {}
    void hideAllTextBoxes(bool, bool) override {}
    QStringList opened;
};

// Holds the arguments of one showList call, so that the tests can compare them after the run has
// ended.
struct Listed {
    QString caption, heading;
    QStringList parts;
};

// gtest builds a new fixture for each test, so parts, prompts and lists do not carry over between
// tests. Within one test they do, and a test that splits twice clears what it counts.
class ProgramSplitTest : public ::testing::Test {
protected:
    ProgramSplitTest() {
        // The target folder must exist before a split; a missing one ends the run with a prompt.
        QDir().mkpath(out());
        prompts.setDefaultAnswer(platform::Answer::Ok);
        links.editors = &editors;
        // The lambda writes into this fixture, so links must not be used after the fixture is
        // gone.
        links.showList = [this](const QString& caption, const QString& heading, const QStringList& parts) {
            lists.push_back({caption, heading, parts});
        };
    }
    QString out() const { return folder.file(QStringLiteral("parts")); }
    QString part(const QString& name) const { return out() + "/" + name; }
    // The text "<missing>" keeps a part that was not written apart from one that was written
    // empty.
    QByteArray read(const QString& name) const {
        QFile f(part(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Hidden files are asked for because a part with an empty name becomes ".TXT", which Unix
    // systems treat as hidden. The list is sorted by name, not by the order of writing.
    QStringList written() const { return QDir(out()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // Splits text as the Split Files command does (window mode) into out().
    bool splitWindow(const QByteArray& text) {
        test::MemoryProgramText editor(text, QStringLiteral("/x/all.nc"));
        // Without this flag splitFileUp returns false at once and writes nothing.
        programState().fanucSplitMode = true;
        // An empty source path together with an editor selects the window's text, and the target
        // folder is passed directly.
        return splitFileUp(QString(), &editor, out(), links);
    }
    // Splits a reception file into the machine's receive folder out().
    bool splitReception(const QByteArray& bytes) {
        // In a reception the folder argument stays empty, so the target has to come from this key.
        test::storeMachineKeys({{"ReceiveDirectory", out().toUtf8().constData()}});
        // The file is written anew for each call, because a clean split deletes it.
        folder.write(QStringLiteral("dnc1.TMP"), bytes);
        programState().fanucSplitMode = true;
        return splitFileUp(reception(), nullptr, QString(), links);
    }
    QString reception() const { return folder.file(QStringLiteral("dnc1.TMP")); }

    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow main;
    Editors editors;
    SplitResultLinks links;
    std::vector<Listed> lists;
};

SplitOptions options(const char* start, const char* end) {
    SplitOptions o;
    o.startMarker = start;
    o.endMarker = end;
    return o;
}

} // namespace

// A name with no value means the line starts no program, while an empty name is still a start:
// "OABC" under the digit rule loses its letters and gives "". A "/" or "*" in a name becomes "!".
// The end marker may be missing for "O" but not for "PGM,", so "O1000" is a start and "PGM,123" is
// none. "PGM," may stand inside a line, whereas ":" must come first.
TEST(ProgramStartName, MarkerPairsNameTheParts) {
    struct Case {
        const char* start;
        const char* end;
        bool digitRule;
        bool comment;
        const char* line;
        const char* name; // nullptr: not a program start
    } cases[] = {
        {"O", "(", true, false, "O1000(FLANGE)", "1000"},
        {"O", "(", true, true, "O1000(FLANGE)", "FLANGE"},
        {"O", "(", true, true, "O1000", "1000"},
        {"O", "(", true, true, "O1000(A/B*C)", "A!B!C"},
        {"O", "", true, false, "O12A4", "12"},
        {"O", "", true, false, "OABC", ""},
        {"O", "", true, false, "O12O4", "12O4"},
        {"O", "", false, false, "O../../x", "..!..!x"},
        {"0 BEGIN PGM", "MM", true, false, "0 BEGIN PGM 1234 MM", "1234"},
        {"0 BEGIN PGM", "MM", false, false, "0 BEGIN PGM 1234 MM", "1234"},
        {"0 BEGIN PGM", "MM", false, false, "0 BEGIN PGM AB MM", "AB"},
        {"PGM,", ",", true, false, "X PGM,AB/C,1", "AB!C"},
        {"PGM,", ",", true, false, "PGM,,A", nullptr},
        {"PGM,", ",", true, false, "PGM,123", nullptr},
        {":", "", true, false, ":0100", "0100"},
        {":", "", true, false, "N10 :0100", nullptr},
        {"$", ".MIN%", false, false, "$PART.MIN%", "PART"},
        {"O", "", true, false, "o100", nullptr},
    };
    for (const Case& c : cases) {
        SplitOptions o = options(c.start, c.end);
        o.removeNonNumerics = c.digitRule;
        o.useComment = c.comment;
        const auto name = programStartName(QByteArrayView(c.line), o);
        SCOPED_TRACE(c.line);
        if (!c.name) {
            EXPECT_FALSE(name.has_value());
        } else {
            // ASSERT ends the test here, since reading an optional without a value on the next
            // line would be undefined.
            ASSERT_TRUE(name.has_value());
            EXPECT_EQ(*name, QString::fromLatin1(c.name));
        }
    }
}

// By default the "%" lines and blank lines go, and each written line ends in CR LF. FanucLaunch 1
// means that nothing is opened or listed afterwards.
TEST_F(ProgramSplitTest, TheWorkedExampleByteForByte) {
    test::storeMachineKeys({{"FanucBefore", "1"}, {"FanucAfter", "1"}, {"FanucLaunch", "1"}});
    const QByteArray text = "%\r\nO1000(FLANGE)\r\nN10 G90\r\n\r\nM30\r\n%\r\nO2000\r\nM30\r\n%\r\n";
    EXPECT_TRUE(splitWindow(text));
    EXPECT_EQ(written(), QStringList({"1000.TXT", "2000.TXT"}));
    EXPECT_EQ(read("1000.TXT"), "O1000(FLANGE)\r\nN10 G90\r\nM30\r\n");
    EXPECT_EQ(read("2000.TXT"), "O2000\r\nM30\r\n");

    // The parts of the first run must go, or written() would still list 1000.TXT. The folder is
    // made again because the split does not create it.
    QDir(out()).removeRecursively();
    QDir().mkpath(out());
    // With the comment rule on, "O1000(FLANGE)" is named FLANGE, while "O2000" has no comment and
    // falls back to its number. The other key puts a "%" line before and after each part.
    test::storeMachineKeys({{"FanucUseComment", "1"}, {"FanucPutBackPercent", "1"}});
    EXPECT_TRUE(splitWindow(text));
    EXPECT_EQ(written(), QStringList({"2000.TXT", "FLANGE.TXT"}));
    EXPECT_EQ(read("FLANGE.TXT"), "%\r\nO1000(FLANGE)\r\nN10 G90\r\nM30\r\n%\r\n");
    EXPECT_EQ(read("2000.TXT"), "%\r\nO2000\r\nM30\r\n%\r\n");
}

TEST_F(ProgramSplitTest, LineRulesApplyAfterTheStartLineOnly) {
    test::storeMachineKeys({{"FanucBefore", "1"}, {"FanucLaunch", "1"}, {"ReceiveExtension1", "NC"}});
    // Text before the first start is dropped; the start line keeps its "%"; a "%" in the first comment stays;
    // lines of spaces are blank; leading spaces go from every written line; the tail goes into the last part.
    const QByteArray text = "(HEADER)\n\n%\n   O1 %\n  (FEED 50%)\nM30 %\n%\n    \n  G1 X1\nO2\n\n%\nM30\n\n";
    splitWindow(text);
    // The whole line "M30 %" is dropped, not just its sign. "   O1 %" is recognised as a start
    // although spaces stand before it.
    EXPECT_EQ(read("1.NC"), "O1 %\r\n(FEED 50%)\r\nG1 X1\r\n");
    EXPECT_EQ(read("2.NC"), "O2\r\nM30\r\n");

    // The same with both strip rules off: every line after the start stays, the editor's last empty line too.
    test::storeMachineKeys({{"FanucStripPercent", "0"}, {"FanucStripBlankLines", "0"}});
    splitWindow(text);
    EXPECT_EQ(read("1.NC"), "O1 %\r\n(FEED 50%)\r\nM30 %\r\n%\r\n\r\nG1 X1\r\n");
    // The tail of the text holds an empty line and then the end after the last line feed, which
    // the editor counts as one more line; hence two empty lines follow M30.
    EXPECT_EQ(read("2.NC"), "O2\r\n\r\n%\r\nM30\r\n\r\n\r\n");
}

TEST_F(ProgramSplitTest, EveryLineEndingOfTheSourceSplitsAlike) {
    test::storeMachineKeys({{"FanucBefore", "1"}, {"FanucLaunch", "1"}, {"PrefixO", "1"}});
    // The "@" signs stand for the line end under test. Each turn writes the same two parts over
    // those of the turn before, and they must come out with CR LF whatever the source used.
    for (const QByteArray& eol : {QByteArray("\r\n"), QByteArray("\r"), QByteArray("\n")}) {
        QByteArray text = "%@O10@G1@O20@G2@%@";
        text.replace('@', eol);
        EXPECT_TRUE(splitReception(text));
        EXPECT_EQ(read("O10.TXT"), "O10\r\nG1\r\n");
        EXPECT_EQ(read("O20.TXT"), "O20\r\nG2\r\n");
        EXPECT_FALSE(QFileInfo::exists(reception())) << "a cleanly split reception is deleted";
    }
}

TEST_F(ProgramSplitTest, AReceptionLogsEachPartAndSwapsStartLinesOnly) {
    test::storeMachineKeys({{"FanucBefore", "1"}, {"FanucLaunch", "1"}, {"SwapO", "1"}});
    // The swap changes each O of a start line, also in its comment, so "O10 (MOLD)" becomes ":10
    // (M:LD)". GOTO10 is no start line and keeps its O, and the file is still named 10.TXT.
    EXPECT_TRUE(splitReception("O10 (MOLD)\nGOTO10\nO20\nM30\n"));
    EXPECT_EQ(read("10.TXT"), ":10 (M:LD)\r\nGOTO10\r\n");
    EXPECT_EQ(read("20.TXT"), ":20\r\nM30\r\n");
    EXPECT_EQ(main.loggedFiles, QStringList({part("10.TXT"), part("20.TXT")}));

    // The editor's text is split without log lines and without the swap.
    main.loggedFiles.clear();
    splitWindow("O30\nM30\n");
    EXPECT_EQ(read("30.TXT"), "O30\r\nM30\r\n");
    EXPECT_TRUE(main.loggedFiles.isEmpty());
}

TEST_F(ProgramSplitTest, AReceptionIsKeptWhenAPartWasLostOrReplaced) {
    test::storeMachineKeys({{"FanucBefore", "1"}, {"FanucLaunch", "1"}});
    // The digit rule empties both alphabetic names: the second part replaces the first.
    EXPECT_FALSE(splitReception("OABC\nG1\nOXYZ\nG2\n"));
    EXPECT_TRUE(QFileInfo::exists(reception()));
    EXPECT_EQ(written(), QStringList{".TXT"});
    EXPECT_EQ(read(".TXT"), "OXYZ\r\nG2\r\n");
    EXPECT_TRUE(prompts.lastText().contains("Please Give The File A Name"));

    // A part whose name the folder cannot hold (too long a name) loses its lines; the others are written.
    prompts.clear();
    // A name of 300 digits is longer than common file systems accept, so opening the part fails
    // while O5 can still be written.
    const QByteArray longNumber(300, '7');
    EXPECT_FALSE(splitReception("O" + longNumber + "\nG1\nO5\nG5\n"));
    EXPECT_TRUE(QFileInfo::exists(reception()));
    EXPECT_EQ(read("5.TXT"), "O5\r\nG5\r\n");
    EXPECT_TRUE(prompts.lastText().contains("Please Give The File A Name"));

    // An existing file of an earlier reception is replaced without a question.
    prompts.clear();
    // Replacing a file left by an earlier run loses nothing of this reception, so unlike two equal
    // names within one run it counts as success.
    EXPECT_TRUE(splitReception("O5\nG6\n"));
    EXPECT_EQ(read("5.TXT"), "O5\r\nG6\r\n");
    EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(ProgramSplitTest, NoProgramStartWritesNothingAndSaysSo) {
    test::storeMachineKeys({{"FanucBefore", "1"}});
    EXPECT_FALSE(splitReception("%\nG1\n%\n"));
    EXPECT_TRUE(written().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(reception()));
    EXPECT_EQ(prompts.lastText(), "Error - No Filename Detected\nPlease Give The File A Name");
    EXPECT_TRUE(lists.empty());

    prompts.clear();
    // The same failure in window mode shows only the first line of the message.
    EXPECT_FALSE(splitWindow("G1\n"));
    EXPECT_EQ(prompts.lastText(), "Error - No Filename Detected");
}

TEST_F(ProgramSplitTest, ARunEndsOnAMissingFolderOrAnUnreadableOption) {
    test::storeMachineKeys({{"FanucBefore", "1"}});
    // Removing the folder makes the run stop before any part is written; the reception must
    // survive, as it is the only copy of the program.
    QDir(out()).removeRecursively();
    EXPECT_FALSE(splitReception("O1\nG1\n"));
    EXPECT_TRUE(prompts.lastText().contains("Does Not Exist"));
    EXPECT_TRUE(QFileInfo::exists(reception()));

    QDir().mkpath(out());
    test::storeMachineKeys({{"FanucStripPercent", ""}});
    prompts.clear();
    EXPECT_FALSE(splitReception("O1\nG1\n"));
    // The prompt names the key that could not be read, and the run ends before the first part is
    // opened.
    EXPECT_TRUE(prompts.lastText().contains("FanucStripPercent"));
    EXPECT_TRUE(written().isEmpty());
}

// The source file and the keys would allow a split here; the mode flag alone stops it, and without
// a prompt.
TEST_F(ProgramSplitTest, NothingHappensOutsideASplit) {
    test::storeMachineKeys({{"FanucBefore", "1"}});
    folder.write(QStringLiteral("dnc1.TMP"), "O1\n");
    programState().fanucSplitMode = false;
    EXPECT_FALSE(splitFileUp(reception(), nullptr, QString(), links));
    EXPECT_TRUE(written().isEmpty());
    EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(ProgramSplitTest, AfterSplitActions) {
    const QByteArray five = "O1\nO2\nO3\nO4\nO5\n";
    // 0: the list of parts, with the count in its caption.
    test::storeMachineKeys({{"FanucBefore", "1"}, {"FanucLaunch", "0"}});
    splitWindow("O1\nO2\n");
    // ASSERT guards the use of lists[0] below, which would read outside an empty vector.
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].caption, "The File Has Been Split Into The Following Files [2 items]");
    EXPECT_EQ(lists[0].heading, "File Split Into These Files...");
    EXPECT_EQ(lists[0].parts, QStringList({part("1.TXT"), part("2.TXT")}));
    splitReception("O1\n");
    EXPECT_EQ(lists.back().caption, "Following Files Have Been Received [1 items]");
    EXPECT_EQ(lists.back().heading, "Files Received From CNC...");

    // A part the list cannot find is reported and left out of the count.
    lists.clear();
    // afterSplit is called directly, because a normal run would not hand over a part it had not
    // written. 1.TXT is still there from the splits above, so one of the two names is found and
    // the count is 1.
    afterSplit(0, {part("1.TXT"), part("gone.TXT")}, true, links);
    EXPECT_EQ(prompts.lastText(), "Error With File " + part("gone.TXT"));
    EXPECT_EQ(lists.back().caption, "The File Has Been Split Into The Following Files [1 items]");

    // 1 does nothing; 2 opens the first part of five; 11 opens all of three.
    lists.clear();
    test::storeMachineKeys({{"FanucLaunch", "1"}});
    splitWindow(five);
    EXPECT_TRUE(lists.empty());
    EXPECT_TRUE(editors.opened.isEmpty());
    test::storeMachineKeys({{"FanucLaunch", "2"}});
    splitWindow(five);
    EXPECT_EQ(editors.opened, QStringList{part("1.TXT")});
    editors.opened.clear();
    test::storeMachineKeys({{"FanucLaunch", "11"}});
    splitWindow("O1\nO2\nO3\n");
    // 4.TXT and 5.TXT still lie in the folder from the run before, so this also shows that the
    // opened files come from the parts of this run and not from a folder listing.
    EXPECT_EQ(editors.opened, QStringList({part("1.TXT"), part("2.TXT"), part("3.TXT")}));
}

TEST_F(ProgramSplitTest, APartNameNeverLeavesTheTargetFolder) {
    // The digit rule is switched off, as it would strip the dots and letters this test is about.
    // Each "/" becomes "!", and a name of dots alone becomes "!!", so neither can act as a path.
    test::storeMachineKeys({{"FanucBefore", "1"}, {"FanucLaunch", "1"}, {"removeNonNumerics", "0"}});
    splitReception("O../../x\nG1\nO..\nG2\n");
    EXPECT_EQ(written(), QStringList({"!!.TXT", "..!..!x.TXT"}));
    EXPECT_FALSE(QFileInfo::exists(folder.root() + "/x.TXT"));
}
