// lumvo-nodewatch started as a user starts it, from a shell with no display.
#include "support/TempProgramFolder.h"

#include <QProcess>
#include <gtest/gtest.h>

// Runs the built program in an environment without a display and waits up to a minute for it to
// end. A hang, a crash, an exit code other than 5 or a missing message on standard error fails the
// test.
TEST(NodeWatchProcess, WithNoDisplayItSaysItNeedsOneAndEndsWithFive) {
    lumvo::test::TempProgramFolder folder;
    QProcess monitor;
    monitor.setProcessEnvironment(folder.noDisplayEnvironment());
    monitor.start(QStringLiteral(LUMVO_NODEWATCH_EXECUTABLE), {});
    ASSERT_TRUE(monitor.waitForFinished(60000));
    const QByteArray err = monitor.readAllStandardError();
    EXPECT_EQ(monitor.exitStatus(), QProcess::NormalExit) << err.constData();
    EXPECT_EQ(monitor.exitCode(), 5) << err.constData();
    EXPECT_TRUE(err.contains("lumvo-nodewatch: there is no display: the node monitor is a window and needs one"))
        << err.constData();
}
