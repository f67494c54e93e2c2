// The queue's own rules: counts as text, the queue file, the machine section and where a dragged entry lands.
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "support/TempProgramFolder.h"
#include "transmit/SendQueue.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace lumvo;

// Blanks go from both ends of paths and counts, but the one inside "shop floor" stays. The bytes
// are compared with a fixture before reading back, since a mistake shared by writer and reader
// would cancel out in a round trip.
TEST(SendQueue, ASavedQueueFileIsTrimmedCrLfWithoutTheChoiceAndLoadsBack) {
    test::TempProgramFolder folder;
    const QList<QueueEntry> entries = {{"  /nc/O1000.nc ", " 2 "}, {"/nc/shop floor/O2000.nc\t", "1"}};
    const QString path = folder.file("jobs.QUE");
    ASSERT_TRUE(writeQueueFile(path, entries, "3"));
    EXPECT_EQ(folder.read("jobs.QUE"), test::fixture("SendQueue/saved.QUE"));

    const QueueFile loaded = readQueueFile(path);
    EXPECT_EQ(loaded.entries, (QList<QueueEntry>{{"/nc/O1000.nc", "2"}, {"/nc/shop floor/O2000.nc", "1"}}));
    EXPECT_EQ(loaded.loopCount, "3");
}

TEST(SendQueue, SavingOverAFileReplacesItWhole) {
    test::TempProgramFolder folder;
    // The old content is far longer than the new, so a write that failed to truncate would leave a
    // tail of x.
    folder.write("jobs.QUE", QByteArray(4096, 'x'));
    ASSERT_TRUE(writeQueueFile(folder.file("jobs.QUE"), {{"/nc/A.nc", "1"}}, "1"));
    EXPECT_EQ(folder.read("jobs.QUE"), QByteArray("[Queue]\r\nQueue1=/nc/A.nc\r\nQty1=1\r\nQueueRepeat=1\r\n"));
}

TEST(SendQueue, AQueueFileClosesGapsAndKeepsOnlyTheDigitsOfItsCounts) {
    // Entry 2 is missing; counts "12x", "-3", "x" and none; no loop count.
    const QueueFile loaded = readQueueFile(test::fixturePath("SendQueue/gaps.QUE"));
    // C moves up into the place of the missing entry 2. "-3" gives "3" because the minus isn't a
    // digit; "x" has no digits and gives an empty count, whereas an entry with no count at all
    // gets "1".
    EXPECT_EQ(loaded.entries,
              (QList<QueueEntry>{{"/nc/A.nc", "12"}, {"/nc/C.nc", "3"}, {"/nc/D.nc", ""}, {"/nc/E.nc", "1"}}));
    EXPECT_EQ(loaded.loopCount, "1");
}

TEST(SendQueue, TypedCountsAndStoredLoopCountsReadAsTheOperatorMeantThem) {
    const struct {
        const char* answer;
        std::optional<QString> count;
    } typed[] = {
        {"", std::nullopt}, // cancelled: nothing changes
        {"0", "1"},         {"-2", "1"},
        {"abc", "1"},       {"7.9", "7"},
        {"0.5", "0"},       {" 1 2 ", "12"},                                    // blanks anywhere are ignored
        {"3x", "3"},        {"99999999999999999999999", "9223372036854775807"}, // clamped, never wrapped
    };
    // No value means cancelled, which differs from a count of "1". Fractions are cut, not rounded:
    // "7.9" gives "7", and "0.5" gives "0" even though a typed "0" is raised to "1".
    for (const auto& t : typed)
        EXPECT_EQ(typedCount(QString::fromLatin1(t.answer)), t.count) << t.answer;

    // Unlike typed counts, stored zero and negative loop counts pass through unchanged. A number
    // too large for an int falls back to 1 instead of being clamped.
    const struct {
        const char* stored;
        int loops;
    } loops[] = {{"2", 2}, {"", 1}, {"abc", 1}, {"2.5", 2}, {"0", 0}, {"-1", -1}, {"99999999999", 1}};
    for (const auto& l : loops)
        EXPECT_EQ(queueLoopCount(QString::fromLatin1(l.stored)), l.loops) << l.stored;

    EXPECT_EQ(countLessOne("2"), "1");
    // An empty count is taken as 0, hence "-1". The lowest 64-bit value stays as it is, because
    // one less would overflow.
    EXPECT_EQ(countLessOne(""), "-1");
    EXPECT_EQ(countLessOne("-9223372036854775808"), "-9223372036854775808");
}

TEST(SendQueue, TheMachineSectionHoldsFiftyEntriesUpToTheFirstEmptyKey) {
    test::TempProgramFolder folder;
    QList<QueueEntry> many;
    // Three entries more than the section holds, so 51 to 53 must be dropped without the store
    // failing.
    for (int i = 1; i <= 53; ++i)
        many.append({QStringLiteral("/nc/P%1.nc").arg(i), QString::number(i)});
    ASSERT_TRUE(storeMachineQueue("Machine1", many, 0));
    EXPECT_EQ(readMachineQueue("Machine1"), many.mid(0, maxQueueEntries));
    EXPECT_EQ(GetSettingX("Machine1", "Queue51", "none"), "none");
    EXPECT_EQ(GetSettingX("Machine1", "QueueType", ""), "0");

    // A shorter list empties the keys after it; the reader stops at the first empty one.
    ASSERT_TRUE(storeMachineQueue("Machine1", {{"/nc/A.nc", "2"}}, -1));
    // The default "none" tells the two states apart: a key that was emptied reads as "", one never
    // written reads as "none", like Queue51 above.
    EXPECT_EQ(GetSettingX("Machine1", "Queue2", "none"), "");
    EXPECT_EQ(GetSettingX("Machine1", "Qty50", "none"), "");
    EXPECT_EQ(GetSettingX("Machine1", "QueueType", ""), "-1");
    SaveSettingX("Machine1", "Queue3", "/nc/after-a-gap.nc");
    SaveSettingX("Machine1", "Qty1", "");
    // Queue3 is not reached because Queue2 is empty. An empty Qty1 doesn't end the list; the entry
    // keeps its empty count.
    EXPECT_EQ(readMachineQueue("Machine1"), (QList<QueueEntry>{{"/nc/A.nc", ""}}));
}

// The landing index counts after the dragged entry has been taken out. Dragging A (0) onto C (2)
// leaves B, C, where C is now at 1, so A lands at 1. Dragging upwards shifts nothing before the
// target, so C onto A gives 0.
TEST(SendQueue, ADraggedEntryLandsBeforeTheEntryItIsDroppedOn) {
    // In A, B, C (indexes 0, 1, 2): the index the moved entry gets, nullopt when nothing moves.
    const struct {
        const char* what;
        int dragged;
        std::optional<int> onto;
        bool belowLast;
        std::optional<int> landing;
    } cases[] = {
        {"A onto C gives B, A, C", 0, 2, false, 1},
        {"C onto A gives C, A, B", 2, 0, false, 0},
        {"A onto B, the entry below: order kept", 0, 1, false, 0},
        {"B onto A", 1, 0, false, 0},
        {"A below the last", 0, std::nullopt, true, 2},
        {"C below the last: order kept", 2, std::nullopt, true, 2},
        {"onto itself", 1, 1, false, std::nullopt},
        {"above the first", 1, std::nullopt, false, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(queueDropIndex(3, c.dragged, c.onto, c.belowLast), c.landing) << c.what;
}
