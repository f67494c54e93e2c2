/*
 * Drives file searches over a small real folder tree and checks the order of the paths, the ways a
 * walk can end, and how patterns are parsed and matched. The fixture builds the tree on disk, and
 * search() runs one walk over it, gathering results through the found callback and cancelling from
 * letEventsRun. The pattern and path-joining test needs no disk.
 */
#include "compare/FileSearch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace lumvo::compare {
namespace {

// start/ a.nc B.NC notes.txt .hidden.nc  sub1/x.nc  sub2/y.nc  sub2/deep/z.nc  .git/h.nc  loop -> start
class SearchTree : public ::testing::Test {
protected:
    SearchTree() {
        for (const char* file :
             {"a.nc", "B.NC", "notes.txt", ".hidden.nc", "sub1/x.nc", "sub2/y.nc", "sub2/deep/z.nc", ".git/h.nc"}) {
            const QString path = start() + "/" + file;
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // The link points back at its own parent, so a walk that followed it would meet the same
        // files again; no expected list holds a path through it.
        EXPECT_TRUE(QFile::link(start(), start() + "/loop"));
    }
    QString start() const { return dir.path() + "/start"; }
    QStringList search(const QString& pattern, int capacity = FileSearch::listCapacity, SearchEnd* end = nullptr,
                       int cancelAfter = -1) {
        FileSearch walk(*SearchPattern::parse(pattern), capacity);
        QStringList paths;
        walk.found = [&](const QString& path) { paths << path.mid(start().size() + 1); };
        walk.letEventsRun = [&] {
            // The default of -1 equals no list size, so the walk is cancelled only when a test
            // passes a count.
            if (paths.size() == cancelAfter)
                walk.cancel();
        };
        const SearchEnd ended = walk.run(start());
        EXPECT_EQ(walk.count(), paths.size());
        if (end)
            *end = ended;
        return paths;
    }

    QTemporaryDir dir;
};

// Within one folder the order ignores case, a.nc before B.NC, and so does the matching: ?.NC finds
// both.
TEST_F(SearchTree, SubfoldersLastToFirstDepthFirstThenTheFolderItself) {
    struct Case {
        const char* pattern;
        QStringList expected;
    };
    const Case cases[] = {
        {"*.nc", {"sub2/deep/z.nc", "sub2/y.nc", "sub1/x.nc", "a.nc", "B.NC"}},
        {"?.NC", {"sub2/deep/z.nc", "sub2/y.nc", "sub1/x.nc", "a.nc", "B.NC"}},
        {"*.txt", {"notes.txt"}},
        {"b*;*.TXT", {"B.NC", "notes.txt"}},
        {"*.tap", {}},
    };
    for (const Case& c : cases) {
        SearchEnd end = SearchEnd::Failed;
        EXPECT_EQ(search(c.pattern, FileSearch::listCapacity, &end), c.expected) << c.pattern;
        EXPECT_EQ(end, SearchEnd::Completed) << c.pattern;
    }
}

TEST_F(SearchTree, CancelAndAFullListStopTheWalkWhereTheyCame) {
    SearchEnd end = SearchEnd::Completed;
    EXPECT_EQ(search("*.nc", FileSearch::listCapacity, &end, 1), QStringList{"sub2/deep/z.nc"});
    EXPECT_EQ(end, SearchEnd::Cancelled);
    // Five files match, yet a capacity of 2 ends the walk after the second path and reports
    // ListFull.
    EXPECT_EQ(search("*.nc", 2, &end), QStringList({"sub2/deep/z.nc", "sub2/y.nc"}));
    EXPECT_EQ(end, SearchEnd::ListFull);
}

TEST(SearchPattern, RefusesWhatCannotNameAFileAndJoinsWithOneSeparator) {
    for (const char* refused : {"", " ; ", "sub/*.nc"})
        EXPECT_FALSE(SearchPattern::parse(refused)) << refused;
    EXPECT_TRUE(SearchPattern::parse("*.nc; *.tap")->matches("O1.TAP"));
    EXPECT_FALSE(SearchPattern::parse("*.nc")->matches("O1.nc.bak"));
    // A root folder already ends in the separator and gets no second one.
    EXPECT_EQ(FileSearch::joined("/", "O1.nc"), "/O1.nc");
    EXPECT_EQ(FileSearch::joined("/nc/mill", "O1.nc"), "/nc/mill/O1.nc");
}

} // namespace
} // namespace lumvo::compare
