/*
 * Checks the update step, in which the modified file takes the place of the original and both old
 * files go to the trash. One test follows the successful path, the other makes a step fail and
 * compares the folder before and after. TempProgramFolder gives each case its own folder and
 * trash, so nothing outside is touched.
 */
#include "compare/CompareUpdate.h"

#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace lumvo::compare {
namespace {

QStringList trashed(const test::TempProgramFolder& folder) {
    return QDir(folder.root() + "/xdg/Trash/files").entryList(QDir::Files, QDir::Name);
}

TEST(CompareUpdate, ReplacesTheOriginalAndTrashesBothOldFiles) {
    test::TempProgramFolder folder;
    folder.write("O1000.nc", "G0 X1\n");
    folder.write("O1000.rcv", "G0 X2\n");

    EXPECT_EQ(replaceOriginalByModified(folder.file("O1000.nc"), folder.file("O1000.rcv")), UpdateOutcome::Succeeded);

    EXPECT_EQ(folder.read("O1000.nc"), "G0 X2\n");
    EXPECT_FALSE(QFile::exists(folder.file("O1000.rcv")));
    // The old original is in the trash under its own name, so the operator can still get the
    // earlier program back.
    EXPECT_EQ(trashed(folder), QStringList({"O1000.nc", "O1000.rcv"}));
    EXPECT_EQ(updateMessage(UpdateOutcome::Succeeded), "Update Succesful");
}

TEST(CompareUpdate, AFailedStepLeavesNoCopyBehindAndTheOriginalInPlace) {
    struct Case {
        const char* what;
        QString modified; // relative to the program folder unless absolute
        // When false, old.nc is never created, so the modified file can be read but there is no
        // original to move to the trash.
        bool originalThere;
    };
    // /proc/self/mem is an ordinary file whose first bytes cannot be read, even by root.
    const Case cases[] = {
        {"unreadable modified file", "/proc/self/mem", true},
        {"original gone before the trash step", "new.nc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempProgramFolder folder;
        folder.write("new.nc", "NEW\n");
        if (c.originalThere)
            folder.write("old.nc", "OLD\n");
        const QString modified = c.modified.startsWith('/') ? c.modified : folder.file(c.modified);
        // Hidden files are listed too, so a working copy left behind under a hidden name would
        // show up in the comparison after the call.
        const QStringList before = QDir(folder.home()).entryList(QDir::Files | QDir::Hidden, QDir::Name);

        EXPECT_EQ(replaceOriginalByModified(folder.file("old.nc"), modified), UpdateOutcome::Failed);

        EXPECT_EQ(QDir(folder.home()).entryList(QDir::Files | QDir::Hidden, QDir::Name), before);
        if (c.originalThere) {
            EXPECT_EQ(folder.read("old.nc"), "OLD\n");
        }
        // The modified file must survive a failed update, as it may be the only place that holds
        // the new text.
        EXPECT_EQ(folder.read("new.nc"), "NEW\n");
        EXPECT_TRUE(trashed(folder).isEmpty());
    }
    EXPECT_EQ(updateMessage(UpdateOutcome::Failed), "Update Failed");
}

} // namespace
} // namespace lumvo::compare
