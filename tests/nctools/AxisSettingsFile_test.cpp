// The axis formats in axis files and stored keys: the exact file, reading it back through the INI reader,
// values that do not fit, and a write that fails.
#include "nctools/AxisSettingsFile.h"

#include "foundation/modIniStorage.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace lumvo;
using namespace lumvo::nctools;

namespace {

AxisFormats sample() {
    AxisFormats f;
    // The three places of each array stand for feed, speed and axis, in that order. The digit
    // counts differ within each array, so a mix-up between them shows in the file.
    f.integerOutput = {true, false, false};
    f.leading = {4, 2, 3};
    f.trailing = {0, 2, 4};
    f.trim = true;
    f.letters[0] = f.letters[23] = f.letters[25] = true; // A, X, Z
    return f;
}

QByteArray fileFixture() {
    QByteArray text = "[Axis]\r\nintegerfeed=1\r\ndpbeforefeed=4\r\ndpafterfeed=0\r\nintegerspeed=0\r\n"
                      "dpbeforespeed=2\r\ndpafterspeed=2\r\nintegeraxis=0\r\ndpbeforeaxis=3\r\ndpafteraxis=4\r\n"
                      "trimzeroes=1\r\nscanmulti=0\r\n";
    // Keys count from 1 while the letters array counts from 0, so letters[23] is written as
    // axis24. These lines have a space after the equals sign, unlike the others, and a ticked
    // letter is -1.
    for (int i = 1; i <= 26; ++i)
        text += "axis" + QByteArray::number(i) + (i == 1 || i == 24 || i == 26 ? "= -1\r\n" : "= 0\r\n");
    return text;
}

TEST(AxisSettingsFile, WritesTheFixtureAndReadsItBackThroughTheIniReader) {
    test::TempProgramFolder folder;
    const QString path = folder.file(QStringLiteral("mill.AXS"));
    QString error;
    ASSERT_TRUE(writeAxisFile(path, sample(), &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), fileFixture());

    AxisFormats back;
    readAxisKeys(back, [&](const QString& key) { return readIniFileValue(QStringLiteral("Axis"), key, path); });
    EXPECT_EQ(back, sample());
}

TEST(AxisSettingsFile, OnlyKeysThatFitChangeTheirControl) {
    // Only dpafterfeed, axis2 and axis1 cause a change. The integerspeed value fits but equals the
    // one already set; 6 and -1 are out of range for a digit count, 2 is no switch value, and the
    // texts are no numbers.
    const std::map<QString, QString> stored = {
        {"dpafterfeed", "3"},  {"dpbeforefeed", "6"}, {"dpbeforespeed", "-1"},
        {"dpafterspeed", "x"}, {"integerspeed", "0"}, {"integeraxis", "abc"},
        {"trimzeroes", "2"},   {"axis2", "-1"},       {"axis1", "0"},
    };
    AxisFormats f = sample();
    readAxisKeys(f, [&](const QString& key) {
        const auto it = stored.find(key);
        // A null string tells readAxisKeys that the key is absent, so the value already set stays.
        return it == stored.end() ? QString() : it->second;
    });
    AxisFormats expected = sample();
    expected.trailing[0] = 3;
    expected.letters[1] = true;
    expected.letters[0] = false;
    EXPECT_EQ(f, expected);
}

TEST(AxisSettingsFile, AFileThatCannotBeWrittenSaysWhy) {
    test::TempProgramFolder folder;
    const QString notAFolder = folder.file(QStringLiteral("plain.txt"));
    {
        QFile plain(notAFolder);
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    QString error;
    // The path leads through a plain file as if it were a folder, which fails for every user, root
    // included.
    EXPECT_FALSE(writeAxisFile(notAFolder + QStringLiteral("/mill.AXS"), sample(), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
