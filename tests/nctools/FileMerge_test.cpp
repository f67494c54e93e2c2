#include "nctools/FileMerge.h"

#include "support/TempProgramFolder.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace lumvo;

TEST(MergedPart, PercentsGoFromTheHalvesThatLieInsideTheJoinedProgram) {
    const MergeOptions plain;
    MergeOptions header;
    header.headerHasPercent = true;
    MergeOptions trailer;
    trailer.trailerHasPercent = true;
    MergeOptions off;
    off.trimPercents = false;
    struct Case {
        QByteArray text;
        int entry, count;
        MergeOptions options;
        QByteArray out;
    } cases[] = {
        // One file: the second half loses its "%", the first keeps it unless the header has one.
        {"%\nG1\n%\n", 0, 1, plain, "%\nG1\n\n"},
        {"%\nG1\n%\n", 0, 1, header, "\nG1\n\n"},
        // The last file: the first half loses it, the second keeps it unless the trailer has one.
        {"%\nG1\n%\n", 1, 2, plain, "\nG1\n%\n"},
        {"%\nG1\n%\n", 1, 2, trailer, "\nG1\n\n"},
        // A middle file loses every "%", one inside a comment too.
        {"%\n(50%)\n%\n", 1, 3, plain, "\n(50)\n\n"},
        // An odd length puts the middle character into the second half.
        {"%a%", 0, 1, plain, "%a"},
        {"%a%", 2, 3, plain, "a%"},
        // Ctrl-Z goes with trimming on or off.
        {"G1\x1a\n%\x1a", 0, 1, off, "G1\n%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(mergedPart(c.text, c.entry, c.count, c.options), c.out);
    }
}

TEST(MergeFiles, JoinsInListOrderAsRead) {
    test::TempProgramFolder folder;
    folder.write("a.nc", "%\nO1\nM30\n%\n");
    folder.write("b.nc", "%\nO2\nM30"); // runs straight into the next file
    const QString target = folder.file("merge.$$$");
    std::vector<double> progress;
    QString error;
    ASSERT_TRUE(mergeFiles({folder.file("a.nc"), folder.file("b.nc"), folder.file("a.nc")}, target, MergeOptions{},
                           &error, [&](double p) { progress.push_back(p); }));
    EXPECT_EQ(folder.read("merge.$$$"), "%\nO1\nM30\n\n"
                                        "\nO2\nM30"
                                        "\nO1\nM30\n%\n");
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_DOUBLE_EQ(progress.back(), 100.0);
}

TEST(MergeFiles, AVanishedFileEndsTheMergeAndKeepsTheOldResult) {
    test::TempProgramFolder folder;
    folder.write("a.nc", "O1\n");
    folder.write("merge.$$$", "old");
    QString error;
    EXPECT_FALSE(
        mergeFiles({folder.file("a.nc"), folder.file("gone.nc")}, folder.file("merge.$$$"), MergeOptions{}, &error));
    EXPECT_TRUE(error.contains(folder.file("gone.nc")));
    EXPECT_EQ(folder.read("merge.$$$"), "old");

    EXPECT_FALSE(mergeFiles({folder.file("a.nc")}, folder.file("nofolder/merge.$$$"), MergeOptions{}, &error));
    EXPECT_TRUE(error.contains("nofolder"));
}
