// EIA-to-ASCII conversion: the streamed translation, the output beside the source, the editor's handling of
// the result and what is reported when a file cannot be converted.
#include "ToolWindowFixture.h"

#include "nctools/EiaConversion.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace lumvo;
using namespace lumvo::nctools;
using platform::Answer;

namespace {

// Connects the conversion to a code set file in the temporary folder, to a file dialog that hands
// out queued answers, and to the real editor windows. Dialog requests and opened paths are
// recorded on the way, so a test can check what was asked and what was opened.
class EiaConversionTest : public test::ToolWindowTest {
protected:
    EiaConversionTest() {
        // Odd parity EIA codes for a few characters; every other byte has no key and is dropped.
        folder.write(QStringLiteral("codeset.eia"), "[Eia2Ascii]\n32=32\n42=71\n1=49\n2=50\n128=13\n11=10\n"
                                                    "71=71\n49=49\n50=50\n13=13\n10=10\n"
                                                    "[Empty]\n");
        links.codeSetFile = folder.file(QStringLiteral("codeset.eia"));
        // Answers are used up from the front, one for each dialog. Once the list is empty the
        // dialog returns an empty string, so a test must queue a path for each conversion that
        // should find a file.
        links.OpenCNCFile = [this](const QString& purpose, const QString& title) {
            dialogs << purpose + QLatin1Char('|') + title;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
        links.openFileInNewWindow = [this](const QString& path) {
            opened << path;
            return editors.openFileInNewWindow(path);
        };
    }
    // Uses EXPECT because a gtest ASSERT returns without a value and can't stand in a function
    // that returns a table.
    EiaCodeTable table(const char* section) {
        EiaCodeTable t;
        EXPECT_TRUE(DimConversions(t, QString::fromLatin1(section), links.codeSetFile));
        return t;
    }
    QString source(const QString& name, const QByteArray& bytes) {
        folder.write(name, bytes);
        return folder.file(name);
    }

    EiaConversionLinks links;
    QStringList dialogs;
    QStringList answers;
    QStringList opened;
};

TEST_F(EiaConversionTest, StreamedChunksGiveTheSameBytesAsOnePiece) {
    const EiaCodeTable t = table("Eia2Ascii");
    QByteArray bytes;
    // 37 is odd, so its multiples modulo 256 go through every byte value once in the first 256
    // steps; bytes with a key and bytes without one both occur.
    for (int i = 0; i < 300; ++i)
        bytes += char((i * 37) % 256);
    // The fixed bytes sit where chunk handling could go wrong: the very first byte, the first byte
    // of the second chunk (128) and the last byte of the short third chunk (299). All three have a
    // key, so losing one would change the output.
    bytes[0] = 42;
    bytes[128] = 1;
    bytes[299] = 11;
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    QByteArray converted;
    QBuffer out(&converted);
    out.open(QIODevice::WriteOnly);
    QString error;
    ASSERT_TRUE(convertStream(t, in, out, &error, 128)); // 128 + 128 + 44 bytes
    // returnEIA translates the whole array in one piece and serves as the reference for the
    // chunked result.
    EXPECT_EQ(converted, returnEIA(t, bytes));
    EXPECT_TRUE(converted.startsWith('G'));
    EXPECT_TRUE(converted.endsWith('\n'));
}

TEST_F(EiaConversionTest, ConvertsBesideTheSourceAndOpensTheResult) {
    // Five of the six bytes have a key; 0x7F (127) has none and is dropped, which leaves the five
    // bytes of "G12\r\n".
    const QString part = source(QStringLiteral("PART.EIA"), QByteArray("\x2A\x01\x02\x80\x0B\x7F", 6));
    answers << part;
    convertEIAtoASCII(QStringLiteral("Eia2Ascii"), links);

    EXPECT_EQ(dialogs, QStringList{QStringLiteral("SendDirectory|Convert From EIA")});
    const QString output = folder.file(QStringLiteral("eia2ascii-PART.EIA"));
    // The prefix doesn't come from the section name: the test with the "Empty" section expects the
    // same "eia2ascii-".
    EXPECT_EQ(opened, QStringList{output});
    EXPECT_EQ(folder.read(QStringLiteral("eia2ascii-PART.EIA")), "G12\r\n");
    EXPECT_EQ(folder.read(QStringLiteral("PART.EIA")), QByteArray("\x2A\x01\x02\x80\x0B\x7F", 6));
    EXPECT_EQ(editor().Text(), "G12\r\n");

    // The result converted again carries the prefix twice; the same source again replaces its result.
    answers << output << part;
    // This call takes the earlier result as its source, and the next one takes PART.EIA again.
    convertEIAtoASCII(QStringLiteral("Eia2Ascii"), links);
    convertEIAtoASCII(QStringLiteral("Eia2Ascii"), links);
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("eia2ascii-eia2ascii-PART.EIA"))));
    EXPECT_EQ(folder.read(QStringLiteral("eia2ascii-PART.EIA")), "G12\r\n");
    // The existing result is replaced without a question.
    EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(EiaConversionTest, SeveralChosenFilesConvertInTurn) {
    source(QStringLiteral("A.EIA"), "\x01");
    source(QStringLiteral("B.EIA"), "\x02");
    // Several files come back as one string with NUL between the parts: the folder first, then the
    // bare names.
    answers << folder.home() + QChar(0) + QStringLiteral("A.EIA") + QChar(0) + QStringLiteral("B.EIA");
    convertEIAtoASCII(QStringLiteral("Eia2Ascii"), links);
    EXPECT_EQ(folder.read(QStringLiteral("eia2ascii-A.EIA")), "1");
    EXPECT_EQ(folder.read(QStringLiteral("eia2ascii-B.EIA")), "2");
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(EiaConversionTest, EmptyTableGivesAnEmptyFileThatTheEditorAsksAbout) {
    links.openFileInNewWindow = [this](const QString& path) { return editors.openFileInNewWindow(path); };
    const QString part = source(QStringLiteral("P.EIA"), "\x2A\x01");
    answers << part;
    // Answering No must leave the empty file in place, which the existence check below confirms.
    prompts.answer(Answer::No);
    convertEIAtoASCII(QStringLiteral("Empty"), links);
    const QString output = folder.file(QStringLiteral("eia2ascii-P.EIA"));
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("The File ") + output +
                                           QStringLiteral(" Is Zero Length\nDo You Want To Delete It?")});
    EXPECT_TRUE(QFile::exists(output));
    EXPECT_EQ(folder.read(QStringLiteral("eia2ascii-P.EIA")), QByteArray());
}

TEST_F(EiaConversionTest, MissingCodeSetStopsBeforeTheDialog) {
    links.codeSetFile = folder.file(QStringLiteral("nowhere.eia"));
    convertEIAtoASCII(QStringLiteral("Eia2Ascii"), links);
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Can't Find Codeset.eia")});
    // The code set is looked for before a file is asked for, so the user doesn't choose one in
    // vain.
    EXPECT_TRUE(dialogs.isEmpty());
}

TEST_F(EiaConversionTest, UnreadableSourceIsReportedAndKeepsTheEarlierResult) {
    // Only the earlier result is created; GONE.EIA itself is never written, so opening the source
    // fails.
    folder.write(QStringLiteral("eia2ascii-GONE.EIA"), "earlier");
    const QString gone = folder.file(QStringLiteral("GONE.EIA"));
    answers << gone;
    convertEIAtoASCII(QStringLiteral("Eia2Ascii"), links);
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_TRUE(prompts.lastText().contains(gone + QStringLiteral(": "))) << prompts.lastText().toStdString();
    EXPECT_TRUE(opened.isEmpty());
    // A source that can't be read must not cost the user the result of an earlier conversion.
    EXPECT_EQ(folder.read(QStringLiteral("eia2ascii-GONE.EIA")), "earlier");
}

TEST_F(EiaConversionTest, ResultThatCannotBeWrittenIsReportedAndOpensNothing) {
    const QString part = source(QStringLiteral("P.EIA"), "\x01");
    // A folder where the result should go: no file can take its place.
    QDir().mkpath(folder.file(QStringLiteral("eia2ascii-P.EIA")));
    answers << part;
    convertEIAtoASCII(QStringLiteral("Eia2Ascii"), links);
    ASSERT_EQ(prompts.seen().size(), 1u);
    // The message names the source the user chose, followed by a reason, even though it is the
    // output that failed.
    EXPECT_TRUE(prompts.lastText().contains(part + QStringLiteral(": "))) << prompts.lastText().toStdString();
    EXPECT_TRUE(opened.isEmpty());
    // The folder in the way is still a folder, so the failed write did not remove or replace it.
    EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("eia2ascii-P.EIA"))).isDir());
}

} // namespace
