/*
 * Covers the path and file helpers: splitting paths, testing for files, cleaning names, checking
 * mounts, making temporary files and deleting. Most tests work in a TempProgramFolder, which
 * supplies scratch program, system and trash folders for as long as it lives. GetTempName adds
 * each file it makes to a list kept for the run, and deleteTempFilesMadeThisRun removes those
 * files and empties the list. A test that makes temporary files therefore has to clear them before
 * it ends.
 */
#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace lumvo;
using lumvo::test::TempProgramFolder;

namespace {

// The argument is changed in place as well as returned, and a second call adds nothing. An empty
// variable turns into "/", the root folder, so a caller without a folder must check for that
// first.
TEST(AddDirSep, AppendsOneSlashToTheCallersVariable) {
    QString a = "/nc";
    EXPECT_EQ(AddDirSep(a), "/nc/");
    EXPECT_EQ(a, "/nc/");
    EXPECT_EQ(AddDirSep(a), "/nc/");
    EXPECT_EQ(a, "/nc/");
    QString empty;
    EXPECT_EQ(AddDirSep(empty), "/");
}

// The stem ends at the first dot and the extension starts after the last one, so "P1.OLD.NC" gives
// "P1" and "NC" and the middle part appears in neither. The folder part keeps its slash and is
// empty when the path has none.
TEST(PathParts, TableOfLinuxPaths) {
    struct Case {
        QString path, name, stem, folder, extension;
    } cases[] = {
        {"/nc/P1.NC", "P1.NC", "P1", "/nc/", "NC"},
        {"/nc/P1.OLD.NC", "P1.OLD.NC", "P1", "/nc/", "NC"},
        {"/nc/PROG", "PROG", "PROG", "/nc/", ""},
        {"/a.b/FILE", "FILE", "FILE", "/a.b/", "b/FILE"}, // a dot in a folder counts when the name has none
        {"P1.NC", "P1.NC", "P1", "", "NC"},
        {"/nc/", "", "", "/nc/", ""},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getFileNameFromPath(c.path), c.name) << qPrintable(c.path);
        EXPECT_EQ(ExtractFile(c.path, false), c.stem) << qPrintable(c.path);
        EXPECT_EQ(ExtractFile(c.path, true), c.name) << qPrintable(c.path);
        EXPECT_EQ(getFolderPart(c.path), c.folder) << qPrintable(c.path);
        EXPECT_EQ(getExtension(c.path), c.extension) << qPrintable(c.path);
    }
    // A QString can carry a null character in its middle. The text is cut at the first one, and
    // text without any stays whole.
    EXPECT_EQ(trimAtNull(QString("abc") + QChar(0) + "def"), "abc");
    EXPECT_EQ(trimAtNull("abc"), "abc");
}

TEST(FileExists, FilesAndPatternsButNotFolders) {
    TempProgramFolder folder;
    folder.write("nc/P1.NC", "%\n");
    QDir().mkpath(folder.file("empty"));
    // A folder named like a program file. It must not count as a file, even though its name would
    // fit the pattern "*.NC".
    QDir().mkpath(folder.file("nc/SUB.NC"));
    const QString nc = folder.file("nc/");
    struct Case {
        QString path;
        // A path that ends in a slash asks whether the folder holds a file: "nc/" does and
        // "empty/" does not. The same folder without the slash is false because it is no file
        // itself. Names are compared with their case, so "p1.nc" does not find "P1.NC".
        bool exists;
    } cases[] = {
        {nc + "P1.NC", true},
        {nc + "p1.nc", false},
        {nc + "*.NC", true},
        {nc + "P?.NC", true},
        {nc + "*.TXT", false},
        {nc + "SUB.NC", false},
        {nc, true},
        {folder.file("empty/"), false},
        {folder.file("nc"), false},
        {folder.file("none/*.NC"), false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileExists(c.path), c.exists) << qPrintable(c.path);
}

// Every forbidden character becomes one "!", so the length stays the same, but different names can
// end up equal: "A/B" and "A:B" both give "A!B". "." and ".." are replaced because they mean
// folders, while "..." is an ordinary name.
TEST(removeInvalidFileCharacters, ReplacesTheNineAndNamesThatClimbOut) {
    struct Case {
        QString in, out;
    } cases[] = {
        {"O1234 (A/B: 3)", "O1234 (A!B! 3)"},
        {"a\\b:c?d*e\"f>g<h|i", "a!b!c!d!e!f!g!h!i"},
        {"", ""},
        {".", "!"},
        {"..", "!!"},
        {"...", "..."},
        {QString("a") + QChar(0) + "b", "a!b"},
        {"Fräse 1", "Fräse 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(removeInvalidFileCharacters(c.in), c.out) << qPrintable(c.in);
}

TEST(notValidDrive, AbsolutePathsOnListableMounts) {
    TempProgramFolder folder;
    QDir().mkpath(folder.file("mnt/empty"));
    QDir().mkpath(folder.file("mnt/full"));
    folder.write("mnt/full/P1.NC", "%");
    const QString mounts = folder.file("mounts");
    // Nothing is really mounted. The table only claims that two scratch folders are mount points,
    // one without content and one with a file, and the function is pointed at this table by its
    // second argument.
    folder.write("mounts", QStringLiteral("/dev/vda / ext4 rw 0 0\n"
                                          "tmpfs %1 tmpfs rw 0 0\n"
                                          "//srv/nc %2 cifs rw 0 0\n")
                               .arg(folder.file("mnt/empty"), folder.file("mnt/full"))
                               .toUtf8());
    struct Case {
        QString path;
        bool notValid;
    } cases[] = {
        {"relative/P1.NC", true},
        {"", true},
        {folder.file("mnt/empty/P1.NC"), true}, // the mount holds nothing: not ready
        {folder.file("mnt/full/P1.NC"), false},
        {folder.file("mnt/emptyish/P1.NC"), false}, // not below the empty mount: lies on /
        {"/", false},
        {"//server/share/P1.NC", false},
        {"smb://server//share", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(notValidDrive(c.path, mounts), c.notValid) << qPrintable(c.path);
    // Without a readable mount table an absolute local path counts as not valid.
    EXPECT_TRUE(notValidDrive("/nc/P1.NC", folder.file("no-mount-table")));
}

TEST(GetTempName, NewEmptyExclusiveFilesInTheRightFolder) {
    TempProgramFolder folder;
    // Anchored so that the whole name must fit. Only three letters of the prefix are used: "dncx"
    // must give "dnc" plus one to four hex digits, and an "x" left in the name would not match.
    const QRegularExpression shape(QRegularExpression::anchoredPattern(R"(dnc[0-9A-F]{1,4}\.TMP)"));
    const QString a = GetTempName("dncx");
    const QString b = GetTempName("dnc");
    ASSERT_FALSE(a.isEmpty());
    // The first call has already created its file, which keeps that name taken when the second
    // call looks for a free one.
    ASSERT_NE(a, b);
    for (const QString& name : {a, b}) {
        // The program's own working folder: the program folder is also a machine's default send folder.
        EXPECT_EQ(getFolderPart(name), folder.home() + "/temp/");
        EXPECT_TRUE(shape.match(getFileNameFromPath(name)).hasMatch()) << qPrintable(name);
        EXPECT_TRUE(QFileInfo(name).isFile());
        EXPECT_EQ(QFileInfo(name).size(), 0);
    }
    // The list keeps the order of creation. Deleting returns the number of files removed, here 2,
    // and empties the list.
    EXPECT_EQ(tempFilesMadeThisRun(), QStringList({a, b}));
    EXPECT_EQ(deleteTempFilesMadeThisRun(), 2);
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_TRUE(tempFilesMadeThisRun().isEmpty());
    EXPECT_TRUE(QDir(folder.home() + "/temp").isEmpty()); // nothing is left behind at exit
}

// The clean-up neither creates the working folder nor removes it, even when it is empty. Removing
// it would break another instance that still relies on the path.
TEST(deleteTempFilesMadeThisRun, LeavesTheWorkingFolderAsItIs) {
    TempProgramFolder folder;
    const QString work = folder.home() + "/temp";
    EXPECT_EQ(deleteTempFilesMadeThisRun(), 0);
    EXPECT_FALSE(QFileInfo::exists(work)); // none is made at exit
    // Another instance holds the folder's path and writes into it later.
    ASSERT_TRUE(QDir().mkpath(work));
    EXPECT_EQ(deleteTempFilesMadeThisRun(), 0);
    EXPECT_TRUE(QFileInfo(work).isDir());
}

TEST(GetTempName, FolderChoiceAndFallback) {
    TempProgramFolder folder;
    QDir().mkpath(folder.file("recv"));
    struct Case {
        // No value means the key is absent, which differs from a stored text. Only "0" and "False"
        // choose the receive folder. A missing key, "1" and an unknown text such as "garbage" keep
        // the working folder.
        std::optional<QString> useLocal;
        QString receive;
        QString expectedFolder;
    } cases[] = {
        {std::nullopt, folder.file("recv"), folder.home() + "/temp/"},
        {QString("1"), folder.file("recv"), folder.home() + "/temp/"},
        {QString("0"), folder.file("recv"), folder.file("recv/")},
        {QString("False"), folder.file("recv/"), folder.file("recv/")},
        {QString("0"), "/nonexistent/share/NC", folder.home() + "/temp/"}, // disconnected share: working folder
        {QString("garbage"), folder.file("recv"), folder.home() + "/temp/"},
    };
    for (const auto& c : cases) {
        const QString section = programState().machineSection;
        // Without a key the whole section is removed. Otherwise the UseLocalTemp of the previous
        // case would still be there when a case leaves it out.
        writeIniFileValue(section, std::nullopt, "", TheIni());
        if (c.useLocal)
            SaveSettingX(section, "UseLocalTemp", *c.useLocal);
        SaveSettingX(section, "ReceiveDirectory", c.receive);
        const QString name = GetTempName("dnc");
        EXPECT_EQ(getFolderPart(name), c.expectedFolder) << (c.useLocal ? qPrintable(*c.useLocal) : "missing");
        EXPECT_TRUE(QFileInfo(name).isFile());
    }
    // Has to run while the scratch folder still exists. It also empties the list kept for the run,
    // which other tests compare as a whole.
    deleteTempFilesMadeThisRun();
}

TEST(deleteFilesByShell, TrashOrDeleteWithOperatorConfirmation) {
    // Taken before the inner block. The scratch folder redirects this variable when it is built
    // and has to put it back when the block ends, so the braces below matter.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    {
        TempProgramFolder folder; // the trash is in its scratch folder while it lasts
        EXPECT_EQ(qgetenv("XDG_DATA_HOME"), QFile::encodeName(folder.root() + "/xdg"));
        test::ScriptedPrompts prompts;
        folder.write("a.nc", "1");
        folder.write("b.nc", "2");
        // Declined: nothing happens.
        prompts.answer(platform::Answer::No);
        // shellAllowUndo alone still asks the operator. A refusal has its own result,
        // shellOperationAborted, and leaves the file in place.
        EXPECT_EQ(deleteFilesByShell(shellAllowUndo, {folder.file("a.nc")}), shellOperationAborted);
        EXPECT_TRUE(QFileInfo::exists(folder.file("a.nc")));
        // Silent permanent delete: no question.
        EXPECT_EQ(deleteFilesByShell(shellNoConfirmation | shellSilent, {folder.file("a.nc")}), 0);
        EXPECT_FALSE(QFileInfo::exists(folder.file("a.nc")));
        // A missing file is a failure code, the others still go.
        EXPECT_EQ(deleteFilesByShell(shellNoConfirmation, {folder.file("gone.nc"), folder.file("b.nc")}),
                  shellOperationFailed);
        EXPECT_FALSE(QFileInfo::exists(folder.file("b.nc")));
        // Only the first call asked. Both calls with shellNoConfirmation went ahead without a
        // prompt.
        EXPECT_EQ(prompts.seen().size(), 1u);
    }
    // A later trash in this binary must still go to the scratch trash of the test main, not the user's own.
    EXPECT_EQ(qgetenv("XDG_DATA_HOME"), dataHome);
}

TEST(SystemFolders, ComeFromTheEnvironmentOwnerOnly) {
    TempProgramFolder folder;
    // The folder comes from LUMVO_SYSTEM_DIR and is returned with a slash at its end.
    EXPECT_EQ(getSystemFolder(), folder.system() + "/");
    EXPECT_TRUE(getWindowsFolder().endsWith('/'));
    // An existing path comes back unchanged, and a missing one gives an empty text.
    EXPECT_EQ(getShortPath(folder.home()), folder.home());
    EXPECT_EQ(getShortPath(folder.file("none")), "");
    EXPECT_GE(getWindowsMajorVersion(), 6);

    // This folder does not exist yet, so getSystemFolder has to read the changed variable again
    // and create the folder itself.
    const QString fresh = folder.root() + "/fresh-system";
    qputenv("LUMVO_SYSTEM_DIR", QFile::encodeName(fresh));
    EXPECT_EQ(getSystemFolder(), fresh + "/");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &st), 0);
    // The mask keeps the nine permission bits and drops the file type. 0700 gives access to the
    // owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

} // namespace
