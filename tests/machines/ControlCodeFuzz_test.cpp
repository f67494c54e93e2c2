// Random and hostile input for the control-code parser and the code-set reader: they must give an empty or
// well-formed result and never crash. Seeds are fixed so a failure repeats.

#include "machines/ControlCodeList.h"
#include "machines/EiaCodeTable.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <random>

using namespace lumvo;
using lumvo::test::TempProgramFolder;

namespace {

// Gives 0 to maxLength characters, both ends included. Without an alphabet they come from codes 1
// to 0x2FF, so there is no zero character but plenty beyond Latin-1; with one, only its characters
// appear.
QString randomText(std::mt19937& rng, int maxLength, const QString& alphabet = {}) {
    const int length = std::uniform_int_distribution<int>(0, maxLength)(rng);
    QString text;
    for (int i = 0; i < length; ++i) {
        if (alphabet.isEmpty())
            text += QChar(std::uniform_int_distribution<int>(1, 0x2FF)(rng));
        else
            text += alphabet[std::uniform_int_distribution<int>(0, int(alphabet.size()) - 1)(rng)];
    }
    return text;
}

TEST(ControlCodeFuzz, RandomListsGiveAWellFormedResult) {
    std::mt19937 rng(4711);
    const QString listAlphabet = QStringLiteral("0123456789,#! -+.eE\tx");
    for (int round = 0; round < 20000; ++round) {
        // Odd rounds use arbitrary characters, which seldom form a list. Even rounds use the
        // characters of the list syntax and so get deeper into the parser.
        const QString list = round % 2 ? randomText(rng, 40) : randomText(rng, 40, listAlphabet);
        const ControlCodeSequence parsed = parseControlCodes(list);
        const QByteArray text = ParseIntoString(list);
        ASSERT_EQ(text, controlCodeText(parsed)) << list.toStdString();
        ASSERT_EQ(text.isEmpty(), parsed.empty()) << list.toStdString();
        // Each item adds at most one repeat's worth of characters, or its own text as a pause.
        ASSERT_LE(text.size(), qsizetype(list.count(',') + 1) * 32767 + list.size() * 2) << list.toStdString();
        // A step that does nothing must not appear: a byte step has at least one byte, and a pause
        // has no negative time.
        for (const ControlCodeStep& step : parsed) {
            if (step.kind == ControlCodeStep::Kind::Pause)
                ASSERT_GE(step.milliseconds, 0);
            else
                ASSERT_FALSE(step.bytes.isEmpty());
        }
    }
}

// Builds a valid list of up to 3000 codes together with the bytes it must give, then puts one bad
// item at a random place, the very start and end included. One bad item must empty the whole
// result.
TEST(ControlCodeFuzz, ValidCodesSurviveAndOneBadItemSpoilsTheList) {
    std::mt19937 rng(815);
    for (int round = 0; round < 300; ++round) {
        const int count = std::uniform_int_distribution<int>(1, 3000)(rng);
        QStringList items;
        QByteArray expected;
        for (int i = 0; i < count; ++i) {
            const int code = std::uniform_int_distribution<int>(0, 255)(rng);
            items << QString::number(code);
            expected += char(code);
        }
        ASSERT_EQ(ParseIntoString(items.join(',')), expected);
        // Used in turn by round number, so each of the six is tried 50 times in the 300 rounds.
        const char* spoilers[] = {"", "256", "-1", "abc", "#40000", "#99999999999999999999"};
        items.insert(std::uniform_int_distribution<int>(0, count)(rng), spoilers[round % 6]);
        ASSERT_EQ(ParseIntoString(items.join(',')), QByteArray()) << spoilers[round % 6];
    }
}

TEST(ControlCodeFuzz, HugeNumbersAndLongLists) {
    struct Case {
        QString list;
        qsizetype size;
    };
    // The sizes follow from the lists: 5000 digits plus a marker byte at each end make 5002; 1000
    // repeats of 400 and one last code make 400001; a "#" without a number repeats nothing, which
    // leaves the single 13.
    const Case cases[] = {
        {"#40000,65", 0},
        {"#1e300,65", 0},
        {"#-1e300,65", 0},
        {"#3,1e300", 0},
        {"#3,-1e300", 0},
        {"!" + QString(5000, '9'), 5002},
        {"99999999999999999999999999", 0},
        {QString("13,").repeated(5000) + "10", 5001},
        {QString("#400,65,").repeated(1000) + "10", 400001},
        {QString("#,").repeated(3000) + "13", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseIntoString(c.list).size(), c.size) << c.list.left(30).toStdString();
}

TEST(ControlCodeFuzz, RandomCodeSetFilesLoadOrFailCleanly) {
    TempProgramFolder folder;
    std::mt19937 rng(2024);
    const QString path = folder.file("fuzz.eia");
    QByteArray input;
    for (int c = 0; c < 256; ++c)
        input += char(c);
    // Odd rounds write raw bytes. Even rounds write a proper section with keys up to 300, past the
    // 256 entries, and values that are either random text or numbers too large for the 16-bit
    // entries.
    for (int round = 0; round < 200; ++round) {
        QByteArray file;
        if (round % 2) {
            const int size = std::uniform_int_distribution<int>(0, 4000)(rng);
            for (int i = 0; i < size; ++i)
                file += char(std::uniform_int_distribution<int>(0, 255)(rng));
        } else {
            file = "[S]\n";
            const int keys = std::uniform_int_distribution<int>(0, 400)(rng);
            for (int i = 0; i < keys; ++i) {
                const QByteArray value =
                    round % 4 ? QByteArray::number(std::uniform_int_distribution<int>(-70000, 70000)(rng))
                              : randomText(rng, 12).toUtf8();
                file += QByteArray::number(std::uniform_int_distribution<int>(0, 300)(rng)) + '=' + value + '\n';
            }
        }
        folder.write("fuzz.eia", file);
        EiaCodeTable table;
        // Loading must succeed even when the file is garbage or has no section S.
        ASSERT_TRUE(DimConversions(table, "S", path));
        const QByteArray out = returnEIA(table, input);
        // The input holds each byte value once, and a byte may give one code or none, so the
        // output can't grow.
        ASSERT_LE(out.size(), input.size());
        for (int c = 0; c < 256; ++c) {
            const qint16 e = table.entries()[c];
            ASSERT_TRUE(e >= -1 && e <= 255) << e;
        }
    }
}

} // namespace
