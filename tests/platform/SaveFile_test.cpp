#include "platform/SaveFile.h"

#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using lumvo::platform::commitWhole;
using lumvo::platform::writeWhole;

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

// A write that the disk takes only in part, whether it goes straight to the disk (a large piece) or flushes the
// file's buffer on the way (small pieces), ends with the system's reason, never Qt's "Unknown error".
TEST(WriteWhole, AWriteTheDiskTookOnlyInPartNamesTheSystemsReason) {
    const QByteArray line = "N10 G01 X1.5 Y2.5 F100\r\n";
    for (const qsizetype piece : {line.size() * 2000, line.size()}) {
        SCOPED_TRACE(piece);
        QTemporaryDir dir;
        const lumvo::test::FileSizeLimit limit(20000);
        QSaveFile file(dir.filePath(QStringLiteral("O1000.nc")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray bytes = line.repeated(2000); // 48 000 bytes
        bool written = true;
        for (qsizetype at = 0; written && at < bytes.size(); at += piece)
            written = writeWhole(file, QByteArrayView(bytes).sliced(at, piece));
        EXPECT_FALSE(written);
        EXPECT_EQ(file.errorString(), QStringLiteral("File too large"));
    }
}

} // namespace
