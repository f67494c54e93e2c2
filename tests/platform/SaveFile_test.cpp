#include "platform/SaveFile.h"

#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using lumvo::platform::commitWhole;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Small writes stay in the file's buffer until the commit; when the disk takes only part of them there, the
// target keeps its old text and the reason is given. Whole writes still land.
TEST(CommitWhole, AShortLastWriteLeavesTheTargetAsItWas) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("O1000.nc"));
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("O1000 (OLD)\n");
    }
    const QByteArray line = "N10 G01 X1.5 Y2.5 F100\r\n";
    {
        const lumvo::test::FileSizeLimit limit(4000);
        QSaveFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        bool written = true;
        for (int i = 0; i < 200; ++i) // 4 800 bytes, all in the buffer until the end
            written = file.write(line) == line.size() && written;
        ASSERT_TRUE(written);
        EXPECT_FALSE(commitWhole(file));
        EXPECT_EQ(file.errorString(), QStringLiteral("File too large"));
    }
    EXPECT_EQ(readAll(target), "O1000 (OLD)\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1); // no copy left behind

    QSaveFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(line.repeated(200));
    EXPECT_TRUE(commitWhole(file));
    EXPECT_EQ(readAll(target), line.repeated(200));
}

} // namespace
