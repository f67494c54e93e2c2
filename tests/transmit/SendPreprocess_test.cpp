/*
 * Checks what happens to a program file before it is sent: it is copied to a temporary file, and
 * that copy is rewritten in place under a set of rules. A WorkingCopy is built from the chosen
 * path and owns the temporary file, so it must report ok before preprocessWorkingCopy gets its
 * path, and the file goes when the object does. The tests compare bytes on disk, which shows both
 * the rewrite and that the chosen file keeps its content.
 */
#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "support/TempProgramFolder.h"
#include "transmit/SendPreprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace lumvo;

namespace {

// The marker text keeps a file that can't be opened apart from an empty one; the last rewrite case
// expects empty content and would otherwise pass with no file there.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

PreprocessRules rules(bool strip, const char* ignore, bool blank, const QByteArray& eob) {
    PreprocessRules r;
    r.stripSpaces = strip;
    r.ignoreBlock = ignore;
    r.stripBlankLines = blank;
    r.eob = eob;
    return r;
}

} // namespace

// The cases also fix the order of the steps. Spaces go first: "   " becomes an empty line, which
// the blank-line strip then drops, while the tab before T1 stays. The ignore text is compared
// after that, so "X 5" can't match "G1X5" and the line is kept.
TEST(SendPreprocess, RewritesEveryLineWithTheMachinesEndOfBlock) {
    const QByteArray crlf = "\r\n";
    const struct {
        const char* what;
        PreprocessRules rules;
        QByteArray file;
        QByteArray result;
    } cases[] = {
        {"CR after every line, also the last one", rules(false, "", false, "\r"), "G1\r\nM30", "G1\rM30\r"},
        // Linux line ends are line ends: never one long line.
        {"LF-only lines", rules(false, "", false, "\r"), "G1\nG2\nM30\n", "G1\rG2\rM30\r"},
        {"mixed line ends", rules(false, "", false, crlf), "G1\rG2\nG3\r\n", "G1\r\nG2\r\nG3\r\n"},
        {"a line of spaces goes with both strips", rules(true, "", true, crlf), "G1 X5\n   \n\tT1\n",
         "G1X5\r\n\tT1\r\n"},
        {"only the lines holding the ignore text go", rules(false, "(", false, crlf), "%\nG1 (CUT)\nG2\n(END)\nM30\n",
         "%\r\nG2\r\nM30\r\n"},
        {"an ignore text with a space never matches stripped lines", rules(true, "X 5", false, crlf), "G1 X 5\n",
         "G1X5\r\n"},
        {"an unknown end-of-block joins the lines", rules(false, "", false, ""), "G1\nM30\n", "G1M30"},
        {"bytes stay bytes", rules(false, "", false, "\n"), QByteArray("\xff\0\x80\r\n", 5),
         QByteArray("\xff\0\x80\n", 4)},
        {"an empty file stays empty", rules(false, "", true, "\r"), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempProgramFolder folder;
        folder.write("part.nc", c.file);
        WorkingCopy copy(folder.file("part.nc"));
        ASSERT_TRUE(copy.ok()) << copy.error().toStdString();
        EXPECT_EQ(contents(copy.path()), c.file);
        QString error;
        ASSERT_TRUE(preprocessWorkingCopy(copy.path(), c.rules, nullptr, &error)) << error.toStdString();
        EXPECT_EQ(contents(copy.path()), c.result);
        EXPECT_EQ(contents(folder.file("part.nc")), c.file); // the chosen file is never touched
        // Nothing but the working copy is left behind.
        EXPECT_EQ(QDir(folder.file("temp")).entryList({"dnc*"}), QStringList{QFileInfo(copy.path()).fileName()});
        EXPECT_TRUE(QDir(folder.home()).entryList({"dnc*"}).isEmpty()); // none among the operator's programs
    }
}

// Starting from no strips, no ignore text and CR LF, one rule is changed at a time, so each is
// shown to call for the rewrite alone.
TEST(SendPreprocess, TheRewriteIsSkippedOnlyWhenItWouldChangeNothing) {
    EXPECT_FALSE(rules(false, "", false, "\r\n").needed());
    EXPECT_TRUE(rules(true, "", false, "\r\n").needed());
    EXPECT_TRUE(rules(false, "(", false, "\r\n").needed());
    EXPECT_TRUE(rules(false, "", true, "\r\n").needed());
    EXPECT_TRUE(rules(false, "", false, "\r").needed());
}

TEST(SendPreprocess, TheWorkingCopyIsAFreshFileDeletedByTheRunThatMadeIt) {
    test::TempProgramFolder folder;
    folder.write("part.nc", "G1\n");
    QString first;
    {
        WorkingCopy a(folder.file("part.nc"));
        WorkingCopy b(folder.file("part.nc"));
        ASSERT_TRUE(a.ok() && b.ok());
        EXPECT_NE(a.path(), b.path());
        // The path is kept outside the block because the checks below need it after both copies
        // are destroyed.
        first = a.path();
        EXPECT_TRUE(QFileInfo(first).fileName().startsWith(QLatin1String("dnc")));
    }
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_FALSE(tempFilesMadeThisRun().contains(first));
    // A file of another run with a name of the same kind is left alone.
    folder.write("dnc1.TMP", "theirs");
    { WorkingCopy c(folder.file("part.nc")); }
    EXPECT_EQ(folder.read("dnc1.TMP"), QByteArray("theirs"));
}

TEST(SendPreprocess, AFileThatCannotBeReadGivesNoCopy) {
    test::TempProgramFolder folder;
    WorkingCopy copy(folder.file("missing.nc"));
    // Failure is reported through ok() and error(), so a caller must ask before using the path.
    EXPECT_FALSE(copy.ok());
    EXPECT_FALSE(copy.error().isEmpty());
    EXPECT_TRUE(QDir(folder.home()).entryList({"dnc*"}).isEmpty());
}
