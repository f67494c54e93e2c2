/*
 * Checks how a dated copy of a program file is kept for each machine. The first tests take the
 * naming rules alone, as plain functions from text and time to text. The fixture then calls
 * AuditTrailFileName on real files: the machine's settings come from the ini file, the time from a
 * clock that stands still, and the copy lands in AuditTrail, in a folder named after the machine's
 * alias. The returned path is the copy's, and an empty one means that no copy was made.
 */
#include "foundation/AuditTrail.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace lumvo;

namespace {

// The base name ends at the first dot and the extension starts at the last, so PART.OLD.NC loses
// its middle part. 14:07:09 is written 02-07-09 PM, and the hours 0 and 12 both show as 12, told
// apart by AM and PM.
TEST(AuditTrail, CopyNameCutsAtFirstDotAndKeepsLastExtensionOnTheTwelveHourClock) {
    struct Case {
        const char* file;
        QTime time;
        const char* name;
    };
    const Case cases[] = {
        {"/nc/O1234.NC", QTime(14, 7, 9), "O1234[05-Mar-2024@02-07-09 PM].NC"},
        {"/nc/PART.OLD.NC", QTime(9, 0, 0), "PART[05-Mar-2024@09-00-00 AM].NC"},
        {"/nc/O1234", QTime(0, 30, 0), "O1234[05-Mar-2024@12-30-00 AM]"},
        {"/nc/O1234", QTime(12, 30, 0), "O1234[05-Mar-2024@12-30-00 PM]"},
        // A dot in a folder name is no part of the file's name.
        {"/nc/v1.2/O77", QTime(23, 59, 59), "O77[05-Mar-2024@11-59-59 PM]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(auditCopyName(QString::fromLatin1(c.file), QDateTime(QDate(2024, 3, 5), c.time)),
                  QLatin1String(c.name))
            << c.file;
}

// Slashes and the null character become underscores, which turns ../x into the single name .._x.
// Dots are replaced only when they are the whole name, because . and .. would point to a folder
// that already exists; ..x is an ordinary name and stays.
TEST(AuditTrail, FolderNameIsOneSafePathComponent) {
    struct Case {
        QString alias;
        const char* folder;
    };
    const Case cases[] = {
        {"Lathe-2", "Lathe-2"},
        {"../x", ".._x"},
        {"a/b", "a_b"},
        {".", "_"},
        {"..", "__"},
        {"..x", "..x"},
        {QString("a") + QChar(0) + "b", "a_b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(auditFolderName(c.alias), QLatin1String(c.folder)) << qPrintable(c.alias);
}

// Only the ending after the last dot counts: TMP without a dot is a plain name, and a.tmp.nc ends
// in nc.
TEST(AuditTrail, TemporaryNamesInAnyCase) {
    for (const char* name : {"/nc/O1234.TMP", "/nc/O1234.tmp", "dnc1A.Tmp"})
        EXPECT_TRUE(isTemporaryName(QString::fromLatin1(name))) << name;
    for (const char* name : {"/nc/O1234.NC", "/nc/TMP", "/nc/a.tmp.nc"})
        EXPECT_FALSE(isTemporaryName(QString::fromLatin1(name))) << name;
}

class AuditCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        programState().settingsFile = TheIni();
        // This has to be the section that machine() writes to, or the settings a test makes would
        // not be the ones read.
        programState().machineSection = QStringLiteral("Machine2");
        clock.setWall(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        folder.write(QStringLiteral("nc/O1234.NC"), "O1234\nG0X1\n");
    }
    void machine(const char* key, const QString& value) {
        SaveSettingX(QStringLiteral("Machine2"), QString::fromLatin1(key), value);
    }
    test::TempProgramFolder folder;
    test::VirtualClock clock;
    QString source() const { return folder.file(QStringLiteral("nc/O1234.NC")); }
};

TEST_F(AuditCopyTest, OnlyWhenTheMachineAsksForIt) {
    machine("Alias", "Lathe-2");
    EXPECT_TRUE(AuditTrailFileName(source()).isEmpty()); // key missing
    machine("AuditTrail", "0");
    EXPECT_TRUE(AuditTrailFileName(source()).isEmpty());
    // With the trail off, not even the top folder may appear.
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("AuditTrail"))));

    machine("AuditTrail", "1");
    const QString copy = AuditTrailFileName(source());
    EXPECT_EQ(copy, folder.file(QStringLiteral("AuditTrail/Lathe-2/O1234[05-Mar-2024@02-07-09 PM].NC")));
    EXPECT_EQ(folder.read(QStringLiteral("AuditTrail/Lathe-2/O1234[05-Mar-2024@02-07-09 PM].NC")), "O1234\nG0X1\n");
    // The shop's programs stay the operator's own.
    const auto ownerOnlyFolder =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    // Qt reports the owner's rights a second time as User rights when the current user owns the
    // file, so both sets are listed. Comparing for equality also rules out rights for group and
    // others.
    EXPECT_EQ(QFileInfo(folder.file(QStringLiteral("AuditTrail"))).permissions(), ownerOnlyFolder);
    EXPECT_EQ(QFileInfo(folder.file(QStringLiteral("AuditTrail/Lathe-2"))).permissions(), ownerOnlyFolder);
    EXPECT_EQ(QFileInfo(copy).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    // The trail is still switched on here, so it is the temporary name alone that prevents the
    // copy.
    folder.write(QStringLiteral("nc/O1234.tmp"), "x");
    EXPECT_TRUE(AuditTrailFileName(folder.file(QStringLiteral("nc/O1234.tmp"))).isEmpty());
}

TEST_F(AuditCopyTest, SameSecondTwiceKeepsTheLaterCopy) {
    machine("AuditTrail", "1");
    machine("Alias", "Mill");
    const QString first = AuditTrailFileName(source());
    folder.write(QStringLiteral("nc/O1234.NC"), "second\n");
    // The clock has not moved, so the second call arrives at the same name and must replace the
    // file already there.
    EXPECT_EQ(AuditTrailFileName(source()), first);
    EXPECT_EQ(folder.read(QStringLiteral("AuditTrail/Mill/O1234[05-Mar-2024@02-07-09 PM].NC")), "second\n");
    EXPECT_EQ(QDir(folder.file(QStringLiteral("AuditTrail/Mill"))).entryList(QDir::Files).size(), 1);
}

TEST_F(AuditCopyTest, AliasCannotLeaveTheAuditFolder) {
    machine("AuditTrail", "1");
    for (const char* alias : {"../x", "a/b", ".."}) {
        machine("Alias", QString::fromLatin1(alias));
        const QString copy = AuditTrailFileName(source());
        ASSERT_FALSE(copy.isEmpty()) << alias;
        // Going up twice from the copy must end at AuditTrail itself, which proves that the alias
        // added exactly one level: AuditTrail/.._x/copy passes, while a/b taken as two folders
        // would not.
        EXPECT_EQ(QFileInfo(QFileInfo(copy).absolutePath()).absolutePath(),
                  QFileInfo(folder.file(QStringLiteral("AuditTrail"))).absoluteFilePath())
            << alias;
    }
    // Following ../x out of AuditTrail would have created this folder beside it.
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("x"))));
}

} // namespace
