/*
 * Exercises the window that pairs files in a receive folder with their namesakes in a send folder,
 * using real files in a temporary program folder. The fixture writes the folders and extensions
 * into the settings; a test then places its files, queues the answers to expected prompts, opens
 * frmComparator and clicks its buttons. Results are read from the window's state, from the disk
 * and trash, and from the recorded prompts. Files and answers must be in place first, because the
 * window lists the folders, and may already prompt, while it is being constructed.
 */
#include "compare/ui/frmComparator.h"

#include "compare/ui/frmFileCompare.h"

#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/FolderFileWidgets.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace lumvo::compare {
namespace {

using platform::Answer;

class SyncTest : public ::testing::Test {
protected:
    SyncTest() {
        QDir().mkpath(folder.file("rcv"));
        QDir().mkpath(folder.file("snd"));
        // The window looks its folders up under the current machine, so this must name the section
        // that the settings below are written to.
        programState().machineSection = "Machine1";
        SaveSettingX("Machine1", "ReceiveDirectory", folder.file("rcv"));
        SaveSettingX("Machine1", "SendDirectory", folder.file("snd"));
        SaveSettingX("Machine1", "ReceiveExtension1", "NC");
        // The two extensions differ in case on purpose: O1234.NC must still be found in the send
        // folder under nc.
        SaveSettingX("Machine1", "SendExtension1", "nc");
    }
    QString received(const QString& name) const { return folder.file("rcv/" + name); }
    QString sent(const QString& name) const { return folder.file("snd/" + name); }
    void put(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        // A failed ASSERT returns from put() only; the calling test carries on without the file.
        // The bytes reach the disk when file goes out of scope.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Declared first, so the folder is destroyed after the prompts and the modal driver.
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    test::ModalDriver noOtherWindow; // any modal window the test does not expect fails it
};

TEST_F(SyncTest, AReceivedFilePairsWithItsExactNamesakeBeforeOneInOtherCase) {
    struct Case {
        const char* what;
        QStringList sentFiles;
        QString expected; // the paired name, empty for none
    };
    const Case cases[] = {
        {"other case only", {"o1234.nc"}, "o1234.nc"},
        {"exact and other case", {"o1234.nc", "O1234.NC"}, "O1234.NC"},
        {"no namesake", {"O5.nc"}, ""},
        {"other extension", {"O1234.txt"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The send folder is emptied for each case, or the names of the case before would still be
        // there to pair with. The received file is simply overwritten.
        QDir(folder.file("snd")).removeRecursively();
        QDir().mkpath(folder.file("snd"));
        put(received("O1234.NC"), "G0\n");
        for (const QString& name : c.sentFiles)
            put(sent(name), "G00\n");
        frmComparator w;
        EXPECT_EQ(w.receivedPath(), received("O1234.NC"));
        EXPECT_EQ(w.sentPath(), c.expected.isEmpty() ? QString() : sent(c.expected));
        // Comparing (button 0) and updating (button 1) both need a pair, so they are enabled
        // together or not at all.
        EXPECT_EQ(w.Command1[0]->isEnabled(), !c.expected.isEmpty());
        EXPECT_EQ(w.Command1[1]->isEnabled(), !c.expected.isEmpty());
        // The size is that of the received file: "G0\n" is 3 bytes, while the sent files hold 4.
        EXPECT_EQ(w.Label1[0]->text(), "O1234.NC [3 Bytes]");
        EXPECT_EQ(w.Label1[1]->isHidden(), c.expected.isEmpty());
    }
}

TEST_F(SyncTest, IdenticalFilesAreSaidIdenticalWithoutTheCompareWindow) {
    put(received("O1.NC"), "G0 X1\n");
    put(sent("O1.NC"), "G0 X1\n");
    frmComparator w;
    prompts.answer(Answer::Ok);
    w.Command1[0]->click();
    EXPECT_EQ(prompts.texts(), QStringList{"Files Are Identical"});
    EXPECT_EQ(noOtherWindow.dialogsSeen(), 0);
}

TEST_F(SyncTest, DifferentFilesOpenTheCompareWindowComparingReceivedWithSent) {
    put(received("O1.NC"), "G0 X1\nG1 X2\n");
    put(sent("O1.NC"), "G0 X1\nG1 X3\n");
    frmComparator w;
    int rows = -1;
    int polls = 0;
    // The window shows itself before it compares: the step waits, on a generous bound, for the compare to end.
    std::function<void(QWidget*)> quitOnceCompared = [&](QWidget* dialog) {
        auto* compareWindow = qobject_cast<frmFileCompare*>(dialog);
        ASSERT_TRUE(compareWindow);
        // Not running is also true before the compare has begun. The Update button is enabled
        // after a finished compare, so both together mark the end.
        const bool compared = !compareWindow->engine().running() && compareWindow->cmdUpdate->isEnabled();
        if (!compared && ++polls < 2000) {
            // The step queues itself again by name, and the lambda refers to its own variable,
            // which therefore has to live until the click below returns.
            noOtherWindow.then(quitOnceCompared);
            return;
        }
        // The engine's grid counts one row more than the file has lines, so two lines give 3 - 1 =
        // 2.
        rows = int(compareWindow->engine().result().grids[0].rowCount()) - 1;
        compareWindow->cmdQuit->click();
    };
    noOtherWindow.then(quitOnceCompared);
    w.Command1[0]->click();
    EXPECT_TRUE(noOtherWindow.allStepsDone());
    EXPECT_EQ(rows, 2);
    // The two paths are handed over through these settings: the received file is the first side,
    // the sent file the second.
    EXPECT_EQ(GetSettingX("Settings", "FileCompare1", ""), received("O1.NC"));
    EXPECT_EQ(GetSettingX("Settings", "FileCompare2", ""), sent("O1.NC"));
    EXPECT_TRUE(prompts.seen().empty());
}

TEST_F(SyncTest, UpdatingTheOnlyFileReplacesTheSentOneAndReloadsItsEditors) {
    put(received("O1.NC"), "NEW\n");
    put(sent("O1.NC"), "OLD\n");
    QStringList reloaded;
    frmComparator w([&](const QString& path) { reloaded << path; });
    prompts.answer(Answer::Yes);
    prompts.answer(Answer::Ok);
    w.Command1[1]->click();

    EXPECT_EQ(prompts.seen()[0].text, "OK To Overwrite The File In Send Directory '" + sent("O1.NC") +
                                          "'\n\nWith The File From Receive Directory '" + received("O1.NC") + "'");
    EXPECT_EQ(prompts.lastText(), "Update Succesful");
    EXPECT_EQ(folder.read("snd/O1.NC"), "NEW\n");
    EXPECT_FALSE(QFile::exists(received("O1.NC")));
    EXPECT_EQ(reloaded, QStringList{sent("O1.NC")});
    EXPECT_EQ(w.File1[0]->count(), 0);
    EXPECT_EQ(w.Label1[0]->text(), "");
    EXPECT_FALSE(w.Command1[0]->isEnabled());
    EXPECT_FALSE(w.Command1[1]->isEnabled());
    // Buttons 2 and 4 stay enabled after an update that empties the receive list, unlike in a
    // window opened on an empty receive folder.
    EXPECT_TRUE(w.Command1[2]->isEnabled());
    EXPECT_TRUE(w.Command1[4]->isEnabled());
}

TEST_F(SyncTest, UpdateOnAnAccountWithoutADataFolderMakesTheTrashAndPutsTheReplacedFileThere) {
    // An account whose ~/.local/share does not exist yet; the program runs in the send folder.
    const QString data = folder.root() + "/account/.local/share";
    // Only the account folder is made here; .local, share and the trash below it have to be
    // created by the update itself.
    QDir().mkpath(folder.root() + "/account");
    const QByteArray dataBefore = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    const QString workingBefore = QDir::currentPath();
    // With the send folder as working folder, a trash made at a relative path would show up in the
    // listing checked at the end.
    QDir::setCurrent(folder.file("snd"));
    put(received("O1.NC"), "NEW\n");
    put(sent("O1.NC"), "OLD\n");
    {
        frmComparator w;
        prompts.answer(Answer::Yes);
        prompts.answer(Answer::Ok);
        w.Command1[1]->click();
    }
    // Both process-wide settings are put back before the first ASSERT of this test body, since a
    // failing one returns at once and would leave them changed for later tests.
    QDir::setCurrent(workingBefore);
    qputenv("XDG_DATA_HOME", dataBefore);

    EXPECT_EQ(prompts.lastText(), "Update Succesful");
    EXPECT_EQ(folder.read("snd/O1.NC"), "NEW\n");
    QFile trashed(data + "/Trash/files/O1.NC");
    ASSERT_TRUE(trashed.open(QIODevice::ReadOnly));
    EXPECT_EQ(trashed.readAll(), "OLD\n");
    EXPECT_TRUE(QFile::exists(data + "/Trash/info/O1.NC.trashinfo"));
    // The folders the freedesktop rules ask for, the owner's only; nothing beside the send folder.
    for (const QString& made :
         {folder.root() + "/account/.local", data, data + "/Trash", data + "/Trash/files", data + "/Trash/info"}) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &info), 0) << made.toStdString();
        // The mask drops the file type bits that st_mode also carries; 0700 leaves group and
        // others no access.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made.toStdString();
    }
    EXPECT_EQ(QDir(folder.file("snd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"O1.NC"});
    EXPECT_EQ(QDir(folder.file("rcv")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
}

TEST_F(SyncTest, RecyclingTheLastReceivedFileLeavesNothingSelected) {
    put(received("O1.NC"), "NEW\n");
    frmComparator w;
    prompts.answer(Answer::Yes);
    w.Command1[4]->click();
    // The question is also the last prompt: recycling succeeds without a message of its own, so
    // one answer is enough.
    EXPECT_EQ(prompts.lastText(), "OK To Send '" + received("O1.NC") + "' To Recycle Bin?");
    EXPECT_EQ(QDir(folder.root() + "/xdg/Trash/files").entryList(QDir::Files), QStringList{"O1.NC"});
    EXPECT_EQ(w.File1[0]->count(), 0);
    EXPECT_EQ(w.receivedPath(), "");
}

TEST_F(SyncTest, AnEmptyReceiveFolderLeavesOnlyQuit) {
    put(sent("O1.NC"), "OLD\n");
    // The message comes from the constructor, so its answer has to be queued before the window
    // exists.
    prompts.answer(Answer::Ok);
    frmComparator w;
    EXPECT_EQ(prompts.texts(), QStringList{"There Are No Matching Files In The Receive Directory"});
    for (int i : {0, 1, 2, 4})
        EXPECT_FALSE(w.Command1[i]->isEnabled()) << i;
    EXPECT_TRUE(w.Command1[3]->isEnabled());
}

} // namespace
} // namespace lumvo::compare
