#include "platform/IniFile.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using lumvo::platform::IniFile;
using lumvo::test::TempProgramFolder;

namespace {

struct ReadCase {
    const char* file;
    const char* section;
    const char* key;
    std::optional<QString> expected;
};

TEST(IniFile, ReadsByCaseInsensitiveNamesFirstMatchWins) {
    TempProgramFolder folder;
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
    EXPECT_EQ(IniFile::keys(folder.file("a.ini"), "machine1"),
              QStringList({"lastFileSent", "Alias", "Empty", "alias"}));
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
    expected.replace("Capitalise = 0", "Capitalise =1");
    EXPECT_EQ(folder.read("s.ini"), expected);
}

TEST(IniFile, WriteAddsKeysAfterTheLastKeyAndNewSectionsAtTheEnd) {
    TempProgramFolder folder;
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
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(IniFile, WriteKeepsTheModeOfAnExistingFile) {
    TempProgramFolder folder;
    folder.write("s.ini", "[A]\nk=1\n");
    const QByteArray name = QFile::encodeName(folder.file("s.ini"));
    ::chmod(name.constData(), 0640);
    ASSERT_TRUE(IniFile::write(folder.file("s.ini"), "A", "k", "2"));
    struct stat st {};
    ::stat(name.constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(IniFile, RemoveSectionLeavesEveryOtherByte) {
    TempProgramFolder folder;
    folder.write("l.ini", "[Language-Buttons]\r\nbtnToolBar-0=Send\r\n\r\n[Language-Menus]\r\nmnuFile=File\r\n"
                          "[Language-frmTip]\r\nCaption=Tip\r\n");
    ASSERT_TRUE(IniFile::removeSection(folder.file("l.ini"), "language-menus"));
    EXPECT_EQ(folder.read("l.ini"),
              QByteArray("[Language-Buttons]\r\nbtnToolBar-0=Send\r\n\r\n[Language-frmTip]\r\nCaption=Tip\r\n"));
    ASSERT_TRUE(IniFile::removeSection(folder.file("l.ini"), "Language-frmTip"));
    EXPECT_EQ(folder.read("l.ini"), QByteArray("[Language-Buttons]\r\nbtnToolBar-0=Send\r\n\r\n"));
    EXPECT_TRUE(IniFile::removeSection(folder.file("l.ini"), "Nowhere"));
    EXPECT_TRUE(IniFile::removeSection(folder.file("none.ini"), "Nowhere"));
}

TEST(IniFile, RefusesNamesAndValuesThatWouldForgeLines) {
    TempProgramFolder folder;
    folder.write("s.ini", "[A]\nk=1\n");
    struct Case {
        QString section, key, value;
    };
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
    EXPECT_EQ(folder.read("s.ini"), QByteArray("[A]\nk=1\n"));
}

TEST(IniFile, ABatchLeavesTheBytesOfTheSameSingleWrites) {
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
        for (const auto& w : writes)
            allSingle = IniFile::write(folder.file("single.ini"), w.section, w.key, w.value) && allSingle;
        QString error;
        const bool batch = IniFile::writeMany(folder.file("batch.ini"), writes, &error);
        EXPECT_EQ(folder.read("batch.ini").toStdString(), folder.read("single.ini").toStdString()) << start.name;
        EXPECT_FALSE(allSingle);
        EXPECT_FALSE(batch) << start.name;
        EXPECT_TRUE(error.contains("Bad]Section") && error.contains("k=x") && error.contains("Machine1/Bad"))
            << qPrintable(error);
    }
}

TEST(IniFile, ABatchOnAFileThatMustNotChangeTakesNoneOfItsWrites) {
    TempProgramFolder folder;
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
    const QByteArray latin1 = "[A]\nname=Fr\xE4se\n\xFF\xFE junk line\nk=1\n";
    folder.write("s.ini", latin1);
    EXPECT_EQ(IniFile::read(folder.file("s.ini"), "A", "k"), QString("1"));
    ASSERT_TRUE(IniFile::write(folder.file("s.ini"), "A", "k", "2"));
    QByteArray expected = latin1;
    expected.replace("k=1", "k=2");
    EXPECT_EQ(folder.read("s.ini"), expected);

    const QByteArray binary("[A]\nk=1\n\0\x01\x02", 11);
    folder.write("b.ini", binary);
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
    EXPECT_FALSE(IniFile::write(folder.file("ro.ini"), "A", "k", "2", &error));
    EXPECT_TRUE(error.contains("read-only"));
    EXPECT_EQ(folder.read("ro.ini"), QByteArray("[A]\nk=1\n"));

    folder.write("locked/s.ini", "[A]\nk=1\n");
    const QByteArray dir = QFile::encodeName(folder.file("locked"));
    ::chmod(dir.constData(), 0555);
    EXPECT_FALSE(IniFile::write(folder.file("locked/s.ini"), "A", "k", "2", &error));
    ::chmod(dir.constData(), 0755);
    EXPECT_EQ(folder.read("locked/s.ini"), QByteArray("[A]\nk=1\n"));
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
    if (child == 0) {
        for (int round = 0; round < 200; ++round)
            IniFile::write(path, "Machine1", "Counter", QString::number(round));
        ::_exit(0);
    }
    int torn = 0;
    for (int i = 0; i < 400; ++i) {
        const auto n = IniFile::keys(path, "Machine1").size();
        const auto v = IniFile::read(path, "Machine1", "Key199");
        if (n < 200 || v != QString(100, 'x')) {
            ++torn;
            ADD_FAILURE() << n << " " << (v ? qPrintable(*v) : "none");
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(IniFile::read(path, "Machine1", "Counter"), QString("199"));
}

} // namespace
