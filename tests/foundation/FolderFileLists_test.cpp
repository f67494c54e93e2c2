// The shared folder and file lists: pattern matching, the file listing and the starting points.
#include "foundation/FolderFileLists.h"
#include "foundation/ui/FolderFileWidgets.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lumvo;

TEST(FolderFileLists, PatternsMatchInAnyCaseAndStarDotStarTakesNamesWithoutADot) {
    struct Case {
        const char* name;
        const char* patterns;
        bool matches;
    };
    const Case cases[] = {
        {"O1000.NC", "*.nc", true},
        {"o1000.nc", "*.NC", true},
        {"O1000.NCX", "*.NC", false},
        {"O1000", "*.*", true},
        {"O1000", "*.NC", false},
        {"O1000.TXT", "*.NC;*.txt", true},
        {"O1000.TXT", "*.NC; *.TXT ", true},
        {"O12.NC", "O??.NC", true},
        {"O123.NC", "O??.NC", false},
        {"A+B.NC", "A+B.*", true}, // characters of regular expressions match themselves
        {"AxB.NC", "A.B.*", false},
        {"anything", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileNameMatches(QString::fromLatin1(c.name), QString::fromLatin1(c.patterns)), c.matches)
            << c.name << " with " << c.patterns;
}

TEST(FolderFileLists, ListsOrdinaryMatchingFilesSortedWithoutDotFiles) {
    QTemporaryDir dir;
    // A.NC and a.nc are two files only where the file system tells case apart; the expected lists
    // and the count below depend on that.
    for (const char* name : {"b.nc", "A.NC", "c.txt", ".hidden.nc", "NOEXT", "a.nc"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.nc")));
    // A link counts as what it points to: link.nc leads to a file and is listed, broken.nc leads
    // nowhere and is left out, as is the folder despite its matching name.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("b.nc")), dir.filePath(QStringLiteral("link.nc"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("broken.nc"))));

    EXPECT_EQ(listFiles(dir.path(), QStringLiteral("*.NC")),
              QStringList(
                  {QStringLiteral("A.NC"), QStringLiteral("a.nc"), QStringLiteral("b.nc"), QStringLiteral("link.nc")}));
    // The six are A.NC, a.nc, b.nc, c.txt, link.nc and NOEXT.
    EXPECT_EQ(listFiles(dir.path(), QStringLiteral("*.*")).size(), 6);
    EXPECT_TRUE(listFiles(dir.filePath(QStringLiteral("missing")), QStringLiteral("*.*")).isEmpty());

    FileList list;
    list.setFolder(dir.path());
    list.setPattern(QStringLiteral("*.txt;noext"));
    list.refresh();
    // The order ignores case; by character code the capital N of NOEXT would come before c.txt.
    // Row 1 selected below is therefore NOEXT.
    EXPECT_EQ(list.fileNames(), QStringList({QStringLiteral("c.txt"), QStringLiteral("NOEXT")}));
    list.item(1)->setSelected(true);
    EXPECT_EQ(list.selectedFileNames(), QStringList{QStringLiteral("NOEXT")});
}

TEST(FolderFileLists, StartingPointsBeginWithRootAndHomeAndHoldAFolderMostClosely) {
    const QStringList points = startingPoints();
    // Stops the test here if the list is too short, since the next lines index into it.
    ASSERT_GE(points.size(), 2);
    EXPECT_EQ(points[0], QStringLiteral("/"));
    EXPECT_EQ(points[1], QDir::homePath());

    // A fixed list makes the rest independent of what is mounted on the computer. /media/usb/progs
    // lies under both / and /media/usb, and the longer of the two wins, index 2.
    const QStringList fixed{QStringLiteral("/"), QStringLiteral("/home/op"), QStringLiteral("/media/usb")};
    EXPECT_EQ(startingPointOf(fixed, QStringLiteral("/media/usb/progs")), 2);
    EXPECT_EQ(startingPointOf(fixed, QStringLiteral("/home/op")), 1);
    EXPECT_EQ(startingPointOf(fixed, QStringLiteral("/home/operator")), 0); // a name that only begins alike
    EXPECT_EQ(startingPointOf(fixed, QStringLiteral("/srv")), 0);
}

TEST(FolderFileLists, FolderTreeShowsOnlyFoldersThatOpen) {
    QTemporaryDir dir;
    const QString progs = dir.filePath(QStringLiteral("progs"));
    ASSERT_TRUE(QDir().mkpath(progs));
    FolderTree tree;
    QStringList changes;
    // Connected before the first showFolder, so that its signal is recorded as well.
    QObject::connect(&tree, &FolderTree::folderChanged, [&](const QString& folder) { changes << folder; });
    // The trailing slash must not survive into currentFolder or the signal.
    ASSERT_TRUE(tree.showFolder(progs + QStringLiteral("/")));
    EXPECT_EQ(tree.currentFolder(), progs);
    EXPECT_EQ(changes, QStringList{progs});
    // A folder that cannot be shown returns false, keeps the current one and sends no signal, so
    // the count stays at 1.
    EXPECT_FALSE(tree.showFolder(dir.filePath(QStringLiteral("missing"))));
    EXPECT_EQ(tree.currentFolder(), progs);
    EXPECT_EQ(changes.size(), 1);
}
