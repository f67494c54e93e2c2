/*
 * Drives the window that chooses where receive temporary files go, using real settings in a
 * throwaway program folder and scripted answers to its messages. The fixture names the current
 * machine and stores a receive folder. A test then writes any further settings, builds the window,
 * picks a radio button and clicks. The window reads the stored choice while it is constructed, so
 * settings have to be saved first. Results are read back from the settings, from the shared
 * program state or from the recorded prompts.
 */
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "machines/ui/frmTempLocation.h"
#include "platform/ProgramFolders.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace lumvo;

namespace {

class TempLocationTest : public ::testing::Test {
protected:
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    QString receive;

    void SetUp() override {
        // OK stores the choice under the section named here, so it must match the "Machine2" that
        // the tests pass to SaveSettingX and GetSettingX.
        programState().machineSection = "Machine2";
        receive = folder.root() + "/received";
        ASSERT_TRUE(QDir().mkpath(receive));
        SaveSettingX("Machine2", "ReceiveDirectory", receive);
    }
    // As the opener prepares the window.
    void prepare(frmTempLocation& dialog, const QString& receiveFolder) {
        dialog.Option1[0]->setToolTip(platform::programFolder());
        // This tool tip is working data, not just a hint: the locked-folder test passes its folder
        // to Test Access through it alone, while the stored ReceiveDirectory still names another
        // one.
        dialog.Option1[1]->setToolTip(receiveFolder);
    }
    // QDir::Files without QDir::Hidden leaves out subfolders and hidden files, so an empty list
    // speaks for visible plain files only.
    QStringList filesIn(const QString& path) { return QDir(path).entryList(QDir::Files); }
};

} // namespace

TEST_F(TempLocationTest, LoadSelectsTheStoredChoice) {
    struct Case {
        const char* stored; // nullptr: key missing
        int selected;
    };
    // The missing-key case must run first, because a value saved by a later case stays in the
    // settings for the rest of the loop. Only "1" or no key selects the first button; an empty or
    // unknown text selects the second.
    for (const Case& c : {Case{nullptr, 0}, Case{"1", 0}, Case{"0", 1}, Case{"", 1}, Case{"yes", 1}}) {
        if (c.stored)
            SaveSettingX("Machine2", "UseLocalTemp", c.stored);
        frmTempLocation dialog;
        EXPECT_TRUE(dialog.Option1[c.selected]->isChecked()) << (c.stored ? c.stored : "missing");
    }
    frmTempLocation dialog;
    EXPECT_EQ(dialog.windowTitle(), "Temporary File Location");
    EXPECT_EQ(dialog.Frame1->title(), "Where Do You Want To Create Receive Temporaray Files?");
    EXPECT_EQ(dialog.Option1[0]->text(), "Lumvo Application Folder (Default Option)");
    EXPECT_EQ(dialog.Option1[1]->text(), "Your Defined Receive Folder Location");
    EXPECT_EQ(dialog.cmdTest->text(), "Test Access");
    EXPECT_TRUE(dialog.Label1->text().startsWith("Tip : You need to be able to create temporary files"));
    EXPECT_TRUE(dialog.cmdOK->isDefault());
    EXPECT_EQ(dialog.cmdCancel->text(), "Cancel");
}

TEST_F(TempLocationTest, OkStoresTheChoiceAndNamesTheNextReceptionFileThere) {
    struct Case {
        int option;
        QString stored;
        QString folder;
    };
    // The stored flag runs opposite to the button index: button 1, the receive folder, stores "0"
    // and button 0 stores "1".
    for (const Case& c : {Case{1, "0", receive}, Case{0, "1", QDir::cleanPath(platform::workFolder())}}) {
        frmTempLocation dialog;
        prepare(dialog, receive);
        dialog.Option1[c.option]->setChecked(true);
        dialog.cmdOK->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(GetSettingX("Machine2", "UseLocalTemp", "(missing)"), c.stored);
        const QString name = programState().receiveTempFile;
        EXPECT_EQ(QFileInfo(name).absolutePath(), c.folder);
        EXPECT_TRUE(QFileInfo(name).fileName().startsWith("dnc")) << qPrintable(name);
        EXPECT_FALSE(QFile::exists(name)) << "only the name is kept";
    }
}

TEST_F(TempLocationTest, CancelChangesNothing) {
    SaveSettingX("Machine2", "UseLocalTemp", "1");
    programState().receiveTempFile = "/keep/this";
    frmTempLocation dialog;
    // The pick differs from the stored "1", so a Cancel that saved anyway would show up as "0".
    dialog.Option1[1]->setChecked(true);
    dialog.cmdCancel->click();
    EXPECT_EQ(GetSettingX("Machine2", "UseLocalTemp", ""), "1");
    EXPECT_EQ(programState().receiveTempFile, "/keep/this");
}

TEST_F(TempLocationTest, TestAccessOnAWritableFolderLeavesTheFolderAsItWas) {
    // An operator's file of the name an older test used is never touched.
    const QByteArray operatorFile = "O1000 (KEEP)\n";
    QFile old(receive + "/test.tmp");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(operatorFile);
    old.close();

    frmTempLocation dialog;
    prepare(dialog, receive);
    dialog.Option1[1]->setChecked(true);
    // The answer has to be queued before the click, since the message is raised inside
    // cmdTest_Click.
    prompts.answer(platform::Answer::Ok);
    dialog.cmdTest_Click();
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_EQ(prompts.seen()[0].text, "File Created, Read & Deleted OK In This Folder - " + receive + "/");
    EXPECT_EQ(prompts.seen()[0].icon, platform::Icon::Information);
    EXPECT_EQ(filesIn(receive), QStringList{"test.tmp"});
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), operatorFile);
    // The default "(missing)" tells an absent key from one stored as empty.
    EXPECT_EQ(GetSettingX("Machine2", "UseLocalTemp", "(missing)"), "(missing)") << "the test stores nothing";
}

TEST_F(TempLocationTest, TestAccessOnAFolderThatCannotBeWrittenFailsAtCreation) {
    // Root may write into any folder whose permissions say otherwise; /proc refuses even root.
    QString locked = "/proc";
    if (::geteuid() != 0) {
        locked = folder.root() + "/locked";
        ASSERT_TRUE(QDir().mkpath(locked));
        // Read and execute without write still lets the folder be listed, which the check for
        // leftovers at the end depends on.
        ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    }
    frmTempLocation dialog;
    prepare(dialog, locked);
    dialog.Option1[1]->setChecked(true);
    prompts.answer(platform::Answer::Ok);
    dialog.cmdTest_Click();
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_TRUE(prompts.seen()[0].text.endsWith(" -2")) << qPrintable(prompts.seen()[0].text);
    // The suffix " -2" is itself three characters long, so a longer text proves that something
    // stands before it.
    EXPECT_GT(prompts.seen()[0].text.size(), 3) << "the system's reason comes first";
    EXPECT_EQ(prompts.seen()[0].icon, platform::Icon::None);
    if (locked != "/proc") {
        EXPECT_TRUE(filesIn(locked).isEmpty());
    }
}
