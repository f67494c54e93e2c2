/*
 * Checks an INI file store by putting known bytes in a temporary folder, calling the static
 * IniFile functions on them and comparing the values read back or the raw bytes left on disk.
 * Reads may be answered from a copy kept in memory, while writes replace the file under a lock
 * file beside it; IniWriteHold gathers writes in memory until its commit or its end. The counters
 * fileLoads() and fileReplaces() are running totals, so tests compare them with a value taken
 * earlier. Forked children stand for other programs using the same file, and they leave through
 * _exit so that they never run the parent's cleanup.
 */
#include "platform/IniFile.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <thread>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using lumvo::platform::IniFile;
using lumvo::platform::IniWriteHold;
using namespace std::chrono_literals;
using lumvo::test::TempProgramFolder;

namespace {

struct ReadCase {
    const char* file;
    const char* section;
    const char* key;
    // nullopt means that the key was not found, which is a different answer from a key that is
    // present with nothing after its equals sign.
    std::optional<QString> expected;
};

TEST(IniFile, ReadsByCaseInsensitiveNamesFirstMatchWins) {
    TempProgramFolder folder;
    // The bytes mix LF and CR LF line ends on purpose: the reader has to take both within one
    // file, without a CR sticking to the values of the last section.
    folder.write("a.ini", "; a comment\n"
                          "[Machine1]\n"
                          "lastFileSent=/nc/P1.NC\n"
                          "Alias = Mazak \n"
                          "Empty=\n"
                          "alias=second\n"
                          "[machine1]\n"
                          "Other=in the second section\n"
                          "[Settings]\r\n"
                          "UseLanguageSupport=1\r\n"
                          "Eq=a=b\r\n"
                          "# Hash=comment\r\n"
                          "NoEquals\r\n");
    const ReadCase cases[] = {
        {"a.ini", "Machine1", "lastfilesent", QStringLiteral("/nc/P1.NC")},
        {"a.ini", "MACHINE1", "LASTFILESENT", QStringLiteral("/nc/P1.NC")},
        {"a.ini", "Machine1", "Alias", QStringLiteral("Mazak")}, // blanks around trimmed, first of two wins
        {"a.ini", "Machine1", "Empty", QString("")},
        {"a.ini", "Machine1", "Other", std::nullopt}, // only the first section of a name counts
        {"a.ini", "Settings", "UseLanguageSupport", QStringLiteral("1")},
        {"a.ini", "Settings", "Eq", QStringLiteral("a=b")},
        {"a.ini", "Settings", "# Hash", std::nullopt},
        {"a.ini", "Settings", "NoEquals", std::nullopt},
        {"a.ini", "Missing", "Alias", std::nullopt},
        {"missing.ini", "Machine1", "Alias", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = IniFile::read(folder.file(c.file), c.section, c.key);
        EXPECT_EQ(got, c.expected) << c.section << "/" << c.key;
    }
    // Listing differs from lookup: both Alias and alias appear, in their stored spelling, although
    // a read only ever reaches the first. Other is absent because it stands in the second section
    // of that name.
    EXPECT_EQ(IniFile::keys(folder.file("a.ini"), "machine1"),
              QStringList({"lastFileSent", "Alias", "Empty", "alias"}));
    // Both spellings of the section are listed, even though lookups by name stop at the first.
    EXPECT_EQ(IniFile::sections(folder.file("a.ini")), QStringList({"Machine1", "machine1", "Settings"}));
}

TEST(IniFile, WriteChangesOnlyTheValueAndKeepsEveryOtherByte) {
    TempProgramFolder folder;
    const QByteArray before = "; settings of the shop\r\n"
                              "\r\n"
                              "[Settings]\r\n"
                              "Capitalise = 0\r\n"
                              "   ; indented comment\r\n"
                              "\r\n"
                              "[Machine1]\r\n"
                              "Alias=Lathe\r\n";
    folder.write("s.ini", before);
    ASSERT_TRUE(IniFile::write(folder.file("s.ini"), "settings", "capitalise", "1"));
    QByteArray expected = before;
    // Everything up to the equals sign stays as stored, including the blank before it, and
    // everything after it is replaced. So "Capitalise = 0" becomes "Capitalise =1", without the
    // blank that stood before the 0.
    expected.replace("Capitalise = 0", "Capitalise =1");
    EXPECT_EQ(folder.read("s.ini"), expected);
}

TEST(IniFile, WriteAddsKeysAfterTheLastKeyAndNewSectionsAtTheEnd) {
    TempProgramFolder folder;
    // The last line has no line end, so adding y to B must first end "x=1", or the two would run
    // together as "x=1y=2". The new k2 belongs directly under k1, ahead of the blank line and the
    // comment that introduce B.
    folder.write("s.ini", "[A]\nk1=1\n\n; between\n[B]\nx=1");
    ASSERT_TRUE(IniFile::write(folder.file("s.ini"), "A", "k2", "2"));
    ASSERT_TRUE(IniFile::write(folder.file("s.ini"), "B", "y", "2"));
    ASSERT_TRUE(IniFile::write(folder.file("s.ini"), "C", "z", "3"));
    EXPECT_EQ(folder.read("s.ini"), QByteArray("[A]\nk1=1\nk2=2\n\n; between\n[B]\nx=1\ny=2\n[C]\nz=3\n"));
}

TEST(IniFile, WriteCreatesAMissingFileOwnerOnly) {
    TempProgramFolder folder;
    ASSERT_TRUE(IniFile::write(folder.file("new.ini"), "Settings", "Key", "Value"));
    EXPECT_EQ(folder.read("new.ini"), QByteArray("[Settings]\nKey=Value\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder.file("new.ini")).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(IniFile, TheLockFileIsReadableByOtherAccountsWhateverTheUmask) {
    // Another account takes the lock through a read-only descriptor when the lock file is not its own.
    TempProgramFolder folder;
    // With this umask a plain create asking for 0644 would end as 0600, so the mode has to be set
    // independently of it. The umask belongs to the whole process and is put back before any
    // assertion can leave the test.
    const mode_t umaskBefore = ::umask(077);
    const bool written = IniFile::write(folder.file("shared.ini"), "Settings", "Key", "Value");
    ::umask(umaskBefore);
    ASSERT_TRUE(written);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder.file(".shared.ini.lock")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    const int readOnly = ::open(QFile::encodeName(folder.file(".shared.ini.lock")).constData(), O_RDONLY);
    ASSERT_GE(readOnly, 0);
    // flock needs no write access to the descriptor. LOCK_NB makes the call fail instead of
    // waiting, so a result of 0 also shows that the finished write let go of its lock.
    EXPECT_EQ(::flock(readOnly, LOCK_EX | LOCK_NB), 0);
    ::close(readOnly);
    // A later write opens the lock file it finds.
    EXPECT_TRUE(IniFile::write(folder.file("shared.ini"), "Settings", "Key", "Other"));
}

TEST(IniFile, WriteKeepsTheModeOfAnExistingFile) {
    TempProgramFolder folder;
    folder.write("s.ini", "[A]\nk=1\n");
    const QByteArray name = QFile::encodeName(folder.file("s.ini"));
    ::chmod(name.constData(), 0640);
    // 0640 differs from the 0600 that a newly created file gets, so a write that swapped in a
    // fresh file without carrying the mode over would show here.
    ASSERT_TRUE(IniFile::write(folder.file("s.ini"), "A", "k", "2"));
    struct stat st {};
    ::stat(name.constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(IniFile, RemoveSectionLeavesEveryOtherByte) {
    TempProgramFolder folder;
    folder.write("l.ini", "[Language-Buttons]\r\nbtnToolBar-0=Send\r\n\r\n[Language-Menus]\r\nmnuFile=File\r\n"
                          "[Language-frmTip]\r\nCaption=Tip\r\n");
    // A section runs from its header to the next header. The blank line above [Language-Menus]
    // therefore belongs to Language-Buttons and stays.
    ASSERT_TRUE(IniFile::removeSection(folder.file("l.ini"), "language-menus"));
    EXPECT_EQ(folder.read("l.ini"),
              QByteArray("[Language-Buttons]\r\nbtnToolBar-0=Send\r\n\r\n[Language-frmTip]\r\nCaption=Tip\r\n"));
    ASSERT_TRUE(IniFile::removeSection(folder.file("l.ini"), "Language-frmTip"));
    EXPECT_EQ(folder.read("l.ini"), QByteArray("[Language-Buttons]\r\nbtnToolBar-0=Send\r\n\r\n"));
    // Removing what is not there counts as success, whether the section or the whole file is
    // missing.
    EXPECT_TRUE(IniFile::removeSection(folder.file("l.ini"), "Nowhere"));
    EXPECT_TRUE(IniFile::removeSection(folder.file("none.ini"), "Nowhere"));
}

TEST(IniFile, RefusesNamesAndValuesThatWouldForgeLines) {
    TempProgramFolder folder;
    folder.write("s.ini", "[A]\nk=1\n");
    struct Case {
        QString section, key, value;
    };
    // Each entry would change the meaning of the file if written as it stands. The value
    // "1\n[B]\nk=2" would open a section B with a key of its own, a key ";k" would read back as a
    // comment, and " k" would lose its blank on reading and never be found under that name.
    const Case cases[] = {
        {"A]\n[B", "k", "v"}, {"A[", "k", "v"}, {"", "k", "v"},    {"A", "k=x", "v"},
        {"A", "k\nz", "v"},   {"A", "", "v"},   {"A", "[B]", "v"}, {"A", "k", "1\n[B]\nk=2"},
        {"A", "k", "1\r2"},   {"A", " k", "v"}, {"A", ";k", "v"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(IniFile::write(folder.file("s.ini"), c.section, c.key, c.value, &error))
            << qPrintable(c.section) << "/" << qPrintable(c.key);
        EXPECT_FALSE(error.isEmpty());
    }
    // One comparison after the loop is enough, since a single accepted case would have left its
    // mark in the bytes.
    EXPECT_EQ(folder.read("s.ini"), QByteArray("[A]\nk=1\n"));
}

TEST(IniFile, ABatchLeavesTheBytesOfTheSameSingleWrites) {
    // Order matters: NewKey is written twice, so the second write has to find the line that the
    // first one added within the same batch.
    const std::vector<lumvo::platform::IniWrite> writes = {
        {"machine1", "alias", "Lathe 2"}, // existing key, other case: the stored spelling stays
        {"Machine1", "NewKey", "1"},      // new key after the last key, before the blank line
        {"Machine1", "NewKey", "2"},      // a key the batch itself added changes again
        {"Machine1", "Bad", "a\r\nb=c"},  // refused value: skipped, the rest goes on
        {"Machine2", "Alias", "Mill"},    // new section at the end
        {"Machine2", "k=x", "v"},         // refused key
        {"Machine2", "Empty", ""},        {"Settings", "Capitalise", "1"}, {"Bad]Section", "k", "v"}, // refused section
        {"Machine9", "Tail", "x"},
    };
    struct Start {
        const char* name;
        std::optional<QByteArray> bytes; // nullopt: no file yet
    };
    const Start starts[] = {
        {"CR LF with comments", QByteArray("; shop\r\n[Settings]\r\nCapitalise = 0\r\n\r\n"
                                           "[Machine1]\r\nAlias=Lathe\r\nx=1\r\n\r\n[Other]\r\ny=2\r\n")},
        {"LF, last line without end", QByteArray("[Machine1]\nAlias=Lathe")},
        {"no file", std::nullopt},
    };
    for (const Start& start : starts) {
        TempProgramFolder folder;
        if (start.bytes) {
            folder.write("single.ini", *start.bytes);
            folder.write("batch.ini", *start.bytes);
        }
        bool allSingle = true;
        // The call stands to the left of && so that it runs even after an earlier refusal; the
        // other way round, the first refused write would stop the rest and the two files would
        // differ.
        for (const auto& w : writes)
            allSingle = IniFile::write(folder.file("single.ini"), w.section, w.key, w.value) && allSingle;
        QString error;
        const bool batch = IniFile::writeMany(folder.file("batch.ini"), writes, &error);
        EXPECT_EQ(folder.read("batch.ini").toStdString(), folder.read("single.ini").toStdString()) << start.name;
        EXPECT_FALSE(allSingle);
        EXPECT_FALSE(batch) << start.name;
        // Three of the writes are refused, and the single error text has to name all of them, not
        // just the first or the last.
        EXPECT_TRUE(error.contains("Bad]Section") && error.contains("k=x") && error.contains("Machine1/Bad"))
            << qPrintable(error);
    }
}

TEST(IniFile, ABatchOnAFileThatMustNotChangeTakesNoneOfItsWrites) {
    TempProgramFolder folder;
    // The length is passed because a QByteArray made from a plain C string ends at the first NUL,
    // and that NUL is what makes the file count as binary.
    const QByteArray binary("[A]\nk=1\n\0\x01", 9);
    folder.write("b.ini", binary);
    QString error;
    EXPECT_FALSE(IniFile::writeMany(folder.file("b.ini"), {{"A", "k", "2"}, {"A", "j", "3"}}, &error));
    EXPECT_TRUE(error.contains("binary"));
    EXPECT_EQ(folder.read("b.ini"), binary);
    EXPECT_TRUE(IniFile::writeMany(folder.file("none.ini"), {}));
    EXPECT_FALSE(QFile::exists(folder.file("none.ini"))); // an empty batch makes no file
}

TEST(IniFile, UndecodableLinesSurviveAndBinaryFilesAreNotRewritten) {
    TempProgramFolder folder;
    // In UTF-8 neither the lone E4 nor FF FE is valid. Decoding the whole file to text and
    // encoding it again would turn them into replacement characters, so the write must keep
    // untouched lines as raw bytes.
    const QByteArray latin1 = "[A]\nname=Fr\xE4se\n\xFF\xFE junk line\nk=1\n";
    folder.write("s.ini", latin1);
    EXPECT_EQ(IniFile::read(folder.file("s.ini"), "A", "k"), QString("1"));
    ASSERT_TRUE(IniFile::write(folder.file("s.ini"), "A", "k", "2"));
    QByteArray expected = latin1;
    expected.replace("k=1", "k=2");
    EXPECT_EQ(folder.read("s.ini"), expected);

    const QByteArray binary("[A]\nk=1\n\0\x01\x02", 11);
    folder.write("b.ini", binary);
    // Only rewriting is refused for a binary file; reading its keys still works.
    EXPECT_EQ(IniFile::read(folder.file("b.ini"), "A", "k"), QString("1"));
    QString error;
    EXPECT_FALSE(IniFile::write(folder.file("b.ini"), "A", "k", "2", &error));
    EXPECT_TRUE(error.contains("binary"));
    EXPECT_EQ(folder.read("b.ini"), binary);
}

TEST(IniFile, ReadOnlyFileOrFolderRefusesTheWriteAndStaysWhole) {
    TempProgramFolder folder;
    folder.write("ro.ini", "[A]\nk=1\n");
    const QByteArray file = QFile::encodeName(folder.file("ro.ini"));
    ::chmod(file.constData(), 0444);
    QString error;
    // The folder is still writable here, so renaming a new file over this one would succeed. The
    // refusal therefore has to come from the mode of the file itself.
    EXPECT_FALSE(IniFile::write(folder.file("ro.ini"), "A", "k", "2", &error));
    EXPECT_TRUE(error.contains("read-only"));
    EXPECT_EQ(folder.read("ro.ini"), QByteArray("[A]\nk=1\n"));

    folder.write("locked/s.ini", "[A]\nk=1\n");
    // Mode 0555 keeps an ordinary account from creating or renaming anything in the folder; root
    // is not bound by it. The mode goes back to 0755 right after the write so that the folder can
    // be emptied again.
    const QByteArray dir = QFile::encodeName(folder.file("locked"));
    ::chmod(dir.constData(), 0555);
    EXPECT_FALSE(IniFile::write(folder.file("locked/s.ini"), "A", "k", "2", &error));
    ::chmod(dir.constData(), 0755);
    EXPECT_EQ(folder.read("locked/s.ini"), QByteArray("[A]\nk=1\n"));
    // Hidden names are not listed here, so this shows that no visible temporary file stays behind
    // after the failed write.
    EXPECT_EQ(QDir(folder.file("locked")).entryList(QDir::Files), QStringList{"s.ini"});
}

TEST(IniFile, AReaderNeverSeesATornFileWhileAnotherProcessWrites) {
    TempProgramFolder folder;
    const QString path = folder.file("s.ini");
    // Enough keys that a write is not a single small block.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(IniFile::write(path, "Machine1", QString("Key%1").arg(i), QString(100, 'x')));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child rewrites one extra key 200 times while the parent reads, so many of the reads meet
    // a replace in progress.
    if (child == 0) {
        for (int round = 0; round < 200; ++round)
            IniFile::write(path, "Machine1", "Counter", QString::number(round));
        ::_exit(0);
    }
    int torn = 0;
    for (int i = 0; i < 400; ++i) {
        const auto n = IniFile::keys(path, "Machine1").size();
        const auto v = IniFile::read(path, "Machine1", "Key199");
        // The child's Counter can raise the count to 201, hence "fewer than 200" and not "other
        // than 200". Key199 is the last of the original keys, so a file cut short would lose it
        // first.
        if (n < 200 || v != QString(100, 'x')) {
            ++torn;
            ADD_FAILURE() << n << " " << (v ? qPrintable(*v) : "none");
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(torn, 0);
    // The last round writes 199, and the child has ended by now, so a lower number would mean that
    // its final write failed.
    EXPECT_EQ(IniFile::read(path, "Machine1", "Counter"), QString("199"));
}

// Waits until a read of the file is kept for the next read: its last change is then older than the file
// system's clock granularity.
void waitUntilReadsAreKept(const QString& path) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    for (;;) {
        // The first call may load the file and the second shows whether that load was kept: if the
        // counter stands still between them, the answer came from memory.
        IniFile::sections(path);
        const quint64 before = IniFile::fileLoads();
        IniFile::sections(path);
        if (IniFile::fileLoads() == before)
            return;
        // An ASSERT leaves only this helper, not the test that called it; the caller goes on with
        // the failure already recorded.
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "reads of an unchanged file are never kept";
        std::this_thread::sleep_for(10ms);
    }
}

struct stat statOf(const QString& path) {
    // Zeroed first, so a failed stat yields zeros and not leftover memory.
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

TEST(IniFile, ReadsOfAnUnchangedFileReadItOnceAndEveryChangeIsSeen) {
    TempProgramFolder folder;
    const QString path = folder.file("s.ini");
    folder.write("s.ini", "[Machine1]\nlastline=N10 G01 X1.\n[Settings]\nFontName=Courier\n");
    waitUntilReadsAreKept(path);
    // Taken after the wait, so the 200 reads below must add nothing to it.
    const quint64 loads = IniFile::fileLoads();
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(IniFile::read(path, "settings", "fontname"), QString("Courier"));
        EXPECT_EQ(IniFile::keys(path, "Machine1"), QStringList{"lastline"});
    }
    EXPECT_EQ(IniFile::fileLoads(), loads);

    // Changed in place to the same size, with the old modification time put back: the change time still
    // tells, since nobody can set it.
    const struct stat before = statOf(path);
    folder.write("s.ini", "[Machine1]\nlastline=N20 G01 X2.\n[Settings]\nFontName=Courier\n");
    // The access and modification times go back to their old values. Setting them updates the
    // change time, so size and modification time alone would make the file look unchanged.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    EXPECT_EQ(IniFile::read(path, "Machine1", "lastline"), QString("N20 G01 X2."));

    // Replaced by another process with a file of the same size.
    waitUntilReadsAreKept(path);
    // A write by this process could refresh the kept copy directly; one made by a child can only
    // be noticed from the file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(IniFile::write(path, "Machine1", "lastline", "N30 G01 X3.") ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(IniFile::read(path, "Machine1", "lastline"), QString("N30 G01 X3."));

    // Changed twice in place, same size, as fast as can be: the second change may fall in the same tick of
    // the file system's clock as the first, and must be seen all the same.
    for (const char digit : {'4', '5', '6', '7'}) {
        QByteArray bytes = folder.read("s.ini");
        bytes.replace("N30", QByteArray("N3") + digit);
        // The first replacement works only in the first round, N30 to N34; later rounds rely on
        // this one, N34 to N35 and so on. There is no wait between rounds, so each read comes
        // right after its change.
        bytes.replace(QByteArray("N3") + char(digit - 1), QByteArray("N3") + digit);
        folder.write("s.ini", bytes);
        EXPECT_EQ(IniFile::read(path, "Machine1", "lastline"), QString("N3%1 G01 X3.").arg(digit));
    }

    QFile::remove(path);
    // The kept copy must not answer for a file that is gone.
    EXPECT_EQ(IniFile::read(path, "Machine1", "lastline"), std::nullopt);
}

TEST(IniFile, AWriteThatChangesNothingLeavesTheFileUntouched) {
    TempProgramFolder folder;
    const QString path = folder.file("s.ini");
    folder.write("s.ini", "[Settings]\r\nFontName = Courier\r\nRunBefore=Yes\r\n");
    const struct stat before = statOf(path);
    const quint64 replaces = IniFile::fileReplaces();
    EXPECT_TRUE(IniFile::write(path, "settings", "RunBefore", "Yes"));
    // The blank before Courier is part of the value here: the stored line has " Courier" after its
    // equals sign, so writing exactly that gives back the same bytes.
    EXPECT_TRUE(IniFile::writeMany(path, {{"Settings", "RunBefore", "Yes"}, {"Settings", "FontName", " Courier"}}));
    EXPECT_TRUE(IniFile::removeSection(path, "Nowhere"));
    EXPECT_TRUE(IniFile::removeKey(path, "Settings", "Missing"));
    // A batch whose writes end where the file began changes nothing either.
    EXPECT_TRUE(IniFile::writeMany(path, {{"Settings", "RunBefore", "No"}, {"Settings", "RunBefore", "Yes"}}));
    EXPECT_EQ(IniFile::fileReplaces(), replaces);
    const struct stat after = statOf(path);
    // A replace by rename would bring a new inode even with identical content, so an equal number
    // shows that the file was not swapped.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    EXPECT_TRUE(IniFile::write(path, "Settings", "RunBefore", "No"));
    EXPECT_EQ(IniFile::fileReplaces(), replaces + 1);
    EXPECT_EQ(folder.read("s.ini"), QByteArray("[Settings]\r\nFontName = Courier\r\nRunBefore=No\r\n"));
}

// Each write reads the file, changes it and replaces it. Without a lock around all three steps,
// both processes could start from the same bytes and the later replace would drop the key of the
// earlier one.
TEST(IniFile, TwoProcessesWritingAtOnceKeepEveryKeyOfBoth) {
    TempProgramFolder folder;
    const QString path = folder.file("lumvo-settings.ini");
    folder.write("lumvo-settings.ini", "; shop settings\n[Settings]\nRunBefore=Yes\n");
    constexpr int keysEach = 200;
    pid_t children[2] = {};
    for (int writer = 0; writer < 2; ++writer) {
        children[writer] = ::fork();
        ASSERT_GE(children[writer], 0);
        if (children[writer] == 0) {
            bool ok = true;
            for (int i = 0; i < keysEach; ++i) {
                // One process adds keys one by one, the other in small batches, into sections of both.
                const QString section = QStringLiteral("Machine%1").arg(1 + i % 2);
                // The writer's number keeps the key names apart, while the section alternates by
                // i: W0Key5 and W1Key5 both land in Machine2. Both processes thus keep inserting
                // at the same places.
                const QString key = QStringLiteral("W%1Key%2").arg(writer).arg(i);
                if (writer == 0)
                    ok = IniFile::write(path, section, key, QString::number(i)) && ok;
                else
                    ok = IniFile::writeMany(path, {{section, key, QString::number(i)}, {"Settings", "Last1", key}}) &&
                         ok;
            }
            ::_exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        // WIFEXITED comes first because the exit status means nothing for a child ended by a
        // signal.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int lost = 0;
    for (int writer = 0; writer < 2; ++writer)
        for (int i = 0; i < keysEach; ++i)
            if (IniFile::read(path, QStringLiteral("Machine%1").arg(1 + i % 2),
                              QStringLiteral("W%1Key%2").arg(writer).arg(i)) != QString::number(i))
                ++lost;
    EXPECT_EQ(lost, 0);
    // Only the second writer sets Last1, each time to the key of the same batch, so its final
    // value is W1Key199.
    EXPECT_EQ(IniFile::read(path, "Settings", "Last1"), QString("W1Key%1").arg(keysEach - 1));
    EXPECT_TRUE(folder.read("lumvo-settings.ini").startsWith("; shop settings\n[Settings]\nRunBefore=Yes\n"));
    // The lock file is hidden beside the settings file; nothing else is left behind.
    const QStringList ours{"*lumvo-settings.ini*"};
    EXPECT_EQ(QDir(folder.home()).entryList(ours, QDir::Files), QStringList{"lumvo-settings.ini"});
    EXPECT_EQ(QDir(folder.home()).entryList(ours, QDir::Files | QDir::Hidden),
              QStringList({".lumvo-settings.ini.lock", "lumvo-settings.ini"}));
}

TEST(IniFile, HeldWritesAreReadAtOnceAndReachTheFileInOneReplaceKeepingOtherWriters) {
    TempProgramFolder folder;
    const QString path = folder.file("s.ini");
    const QByteArray start = "[Settings]\nFormW=9900\n[Language-Menus]\nmnuFile=File\n";
    folder.write("s.ini", start);
    // Another process that writes while the writes are held, when told to through a pipe.
    int go[2] = {};
    ASSERT_EQ(::pipe(go), 0);
    // Forked before the hold exists, so the child has no copy of it and works on the file like an
    // unrelated program.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char byte = 0;
        // Blocks until the parent sends its byte, which fixes the order: the child writes only
        // after the parent has made its held changes.
        const bool told = ::read(go[0], &byte, 1) == 1;
        const bool ok = told && IniFile::write(path, "ftp", "Host", "10.0.0.5") &&
                        !IniFile::read(path, "Machine1", "Visible").has_value();
        ::_exit(ok ? 0 : 1);
    }
    const quint64 replaces = IniFile::fileReplaces();
    {
        IniWriteHold hold(path);
        EXPECT_TRUE(IniFile::write(path, "Settings", "FormW", "12000"));
        {
            IniWriteHold inner(path); // a holder inside another: only the outer one writes
            EXPECT_TRUE(IniFile::writeMany(path, {{"Machine1", "Visible", "-1"}, {"Machine2", "Visible", "0"}}));
            // The inner commit succeeds without touching the file, as the unchanged bytes and
            // replace count further down confirm.
            EXPECT_TRUE(inner.commit());
        }
        EXPECT_TRUE(IniFile::removeSection(path, "language-menus"));
        EXPECT_FALSE(IniFile::write(path, "Settings", "Bad", "a\nb")); // still refused at once
        EXPECT_EQ(IniFile::read(path, "settings", "formw"), QString("12000"));
        EXPECT_EQ(IniFile::sections(path), QStringList({"Settings", "Machine1", "Machine2"}));
        EXPECT_EQ(folder.read("s.ini"), start);
        EXPECT_EQ(IniFile::fileReplaces(), replaces);

        // The other process writes meanwhile: its key stays, and it does not see the held ones.
        ASSERT_EQ(::write(go[1], "w", 1), 1);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_EQ(status, 0);
        // The held view is not frozen at the moment the hold began: it takes in the new file
        // content with the held changes applied on top.
        EXPECT_EQ(IniFile::read(path, "ftp", "Host"), QString("10.0.0.5"));
    }
    // The child's replace is not in this count, which belongs to the process; all the held changes
    // together add one.
    EXPECT_EQ(IniFile::fileReplaces(), replaces + 1);
    // The held changes are applied to the file as the child left it. That is why [ftp] stands
    // before Machine1 and Machine2, although the parent wrote those first: they are appended to a
    // file that already has it.
    EXPECT_EQ(folder.read("s.ini"), QByteArray("[Settings]\nFormW=12000\n[ftp]\nHost=10.0.0.5\n[Machine1]\nVisible=-1\n"
                                               "[Machine2]\nVisible=0\n"));
}

// Every section, key and value a reader of the file sees, in file order.
QStringList everythingIn(const QString& path) {
    // A name that occurs twice is listed twice but read by name, so both entries show the value of
    // the first. That is enough here, as the result only serves to compare two files.
    QStringList seen;
    for (const QString& section : IniFile::sections(path))
        for (const QString& key : IniFile::keys(path, section))
            seen << section + "/" + key + "=" + IniFile::read(path, section, key).value_or("(none)");
    return seen;
}

// Held changes are made on the file in memory one after the other, with reads between them. After each, the held
// view reads as the same change made on the file itself, read afresh; at the end the file holds the same bytes.
// The files mix the line ends that could join across a change (a lone CR before a removed line, then a blank line
// of a lone LF) and begin with a long line.
TEST(IniWriteHold, HeldChangesReadAsTheFileTheSameChangesMake) {
    // 3 MiB, so that every later line starts at a large offset that the changes in memory have to
    // keep right.
    const QByteArray longLine(3 << 20, 'x');
    const QByteArray files[] = {
        "[Settings]\nRunBefore=No\nOld=1\n\n[Gone]\na=1\n[Machine1]\nAlias=x",
        "[Settings]\r\nRunBefore=No\r\nOld=1\r\n\r\n[Gone]\r\na=1\r\n",
        "[Settings]\rRunBefore=No\rOld=1\r[Gone]\ra=1\r",
        "[Settings]\rOld=1\n\nRunBefore=No\n[Gone]\r\na=1\r",
        "\xEF\xBB\xBF" + longLine + "\n[Settings]\nRunBefore=No\nOld=1\n[Gone]\na=1\n[Machine1]\nAlias=x\n",
        longLine + "=" + longLine + "\r[Settings]\rOld=1\r\n",
        "",
    };
    struct Step {
        enum { Write, RemoveKey, RemoveSection } kind;
        const char* section;
        const char* key;
        const char* value;
    };
    // The steps build on one another. Alias is removed and then written again, NewKey lands in a
    // section that is later removed, and the last step brings Settings back after its removal, now
    // as a new section. Some starting files lack Machine1, so the same step changes a line in one
    // and adds a section in another.
    const Step steps[] = {
        {Step::Write, "Settings", "RunBefore", "Yes"},   {Step::Write, "machine1", "Alias", "Lathe"},
        {Step::RemoveKey, "Settings", "Old", ""},        {Step::Write, "Settings", "NewKey", "1"},
        {Step::RemoveSection, "Gone", "", ""},           {Step::Write, "Machine2", "Visible", "0"},
        {Step::Write, "Settings", "RunBefore", ""},      {Step::RemoveKey, "Machine1", "Alias", ""},
        {Step::Write, "Machine1", "Alias", "Mill 2"},    {Step::RemoveSection, "Settings", "", ""},
        {Step::Write, "Settings", "RunBefore", "Again"},
    };
    for (const QByteArray& start : files) {
        SCOPED_TRACE(start.left(60).toPercentEncoding().constData());
        TempProgramFolder folder;
        const QString held = folder.file("held.ini");
        const QString direct = folder.file("direct.ini");
        folder.write("held.ini", start);
        folder.write("direct.ini", start);
        {
            IniWriteHold hold(held);
            for (const Step& step : steps) {
                SCOPED_TRACE(QString("%1/%2").arg(step.section, step.key).toUtf8().constData());
                // The same call goes to both files: the hold covers only held.ini, so direct.ini
                // is changed on disk at once and serves as the model.
                for (const QString& path : {held, direct}) {
                    if (step.kind == Step::Write)
                        ASSERT_TRUE(IniFile::write(path, step.section, step.key, step.value));
                    else if (step.kind == Step::RemoveKey)
                        ASSERT_TRUE(IniFile::removeKey(path, step.section, step.key));
                    else
                        ASSERT_TRUE(IniFile::removeSection(path, step.section));
                }
                EXPECT_EQ(everythingIn(held), everythingIn(direct));
            }
            // Checked inside the scope, because the end of the hold is what writes the file.
            EXPECT_EQ(folder.read("held.ini"), start);
        }
        EXPECT_EQ(folder.read("held.ini"), folder.read("direct.ini"));
    }
}

TEST(IniWriteHold, HeldWritesToAFileThatCannotBeChangedFailOnlyAtTheCommit) {
    TempProgramFolder folder;
    const QString path = folder.file("s.ini");
    folder.write("s.ini", "[Settings]\nFormW=9900\n");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser));
    IniWriteHold hold(path);
    EXPECT_TRUE(IniFile::write(path, "Settings", "FormW", "12000")); // held: only acceptable so far
    EXPECT_EQ(IniFile::read(path, "Settings", "FormW"), QString("12000"));
    QString why;
    // A failed commit still ends the hold and drops its changes, so the reads below return 9900
    // from the file again and not the 12000 seen while it was held.
    EXPECT_FALSE(hold.commit(&why));
    EXPECT_TRUE(why.contains("read-only")) << qPrintable(why);
    EXPECT_EQ(IniFile::read(path, "Settings", "FormW"), QString("9900"));
    EXPECT_EQ(folder.read("s.ini"), QByteArray("[Settings]\nFormW=9900\n"));
    // Writes after the hold ended are told at once.
    EXPECT_FALSE(IniFile::write(path, "Settings", "FormW", "13000"));
}

} // namespace
