/*
 * Tests the folder chooser against real directories in a temporary program folder. dialogResult
 * carries the start folder in and the answer out, so each test sets it before building the dialog
 * and reads it after a button is pressed. The tree is backed by a QFileSystemModel that loads
 * folders in the background, so the test of what is displayed has to keep the event loop running
 * until the rows arrive.
 */
#include "foundation/ProgramState.h"
#include "machines/ui/frmDefaultDir.h"
#include "platform/ProgramFolders.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace lumvo;

namespace {

class DefaultDirTest : public ::testing::Test {
protected:
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    QString parts;

    void SetUp() override {
        // The path is cleaned because it is compared as text with currentFolder(), where a doubled
        // or trailing slash would count as a difference.
        parts = QDir::cleanPath(folder.root() + "/parts");
        ASSERT_TRUE(QDir().mkpath(parts + "/lathe"));
    }
    // Selects a folder through the model, which can give an index for a path whose parents are not
    // expanded in the tree. The cast relies on Dir1 using a QFileSystemModel directly, with no
    // proxy between.
    static void highlight(frmDefaultDir& dialog, const QString& path) {
        auto* model = static_cast<QFileSystemModel*>(dialog.Dir1->model());
        dialog.Dir1->setCurrentIndex(model->index(path));
    }
};

} // namespace

TEST_F(DefaultDirTest, OpensOnTheStartFolderAndOkAnswersTheHighlightedFolder) {
    programState().dialogResult = parts;
    frmDefaultDir dialog;
    EXPECT_EQ(dialog.windowTitle(), "Get Folder Location");
    EXPECT_EQ(dialog.Label1->text(), "Default &Folder");
    EXPECT_EQ(dialog.Label2->text(), "Dr&ive");
    EXPECT_EQ(dialog.Command1[0]->text(), "&Ok");
    EXPECT_TRUE(dialog.Command1[0]->isDefault());
    EXPECT_EQ(dialog.Command1[1]->text(), "&Quit");
    EXPECT_EQ(dialog.currentFolder(), parts);
    EXPECT_GE(dialog.Drive1->findText("/"), 0);
    EXPECT_GE(dialog.Drive1->findText(QDir::homePath()), 0);

    highlight(dialog, parts + "/lathe");
    dialog.Command1[0]->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(programState().dialogResult, parts + "/lathe");
}

TEST_F(DefaultDirTest, QuitAnswersTheEmptyText) {
    // Quit must overwrite the start folder with the empty text whether that folder is valid, empty
    // or does not exist.
    for (const QString& start : {parts, QString(), folder.root() + "/no-such-folder"}) {
        programState().dialogResult = start;
        frmDefaultDir dialog;
        dialog.Command1[1]->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(programState().dialogResult, "") << qPrintable(start);
    }
}

TEST_F(DefaultDirTest, MissingStartFolderOpensOnTheFirstStartingPoint) {
    programState().dialogResult = folder.root() + "/no-such-folder";
    frmDefaultDir dialog;
    // With no usable start folder the dialog falls back to entry 0 of Drive1, and Ok then answers
    // that entry.
    EXPECT_EQ(dialog.currentFolder(), dialog.Drive1->itemText(0));
    dialog.Command1[0]->click();
    EXPECT_EQ(programState().dialogResult, dialog.Drive1->itemText(0));
}

TEST_F(DefaultDirTest, StartingPointChangeMovesTheTree) {
    programState().dialogResult = parts;
    frmDefaultDir dialog;
    const int home = dialog.Drive1->findText(QDir::homePath());
    ASSERT_GE(home, 0);
    // The entry is chosen before the handler is called, so the handler finds the home folder
    // already current.
    dialog.Drive1->setCurrentIndex(home);
    dialog.Drive1_Change();
    EXPECT_EQ(dialog.currentFolder(), QDir::homePath());
}

TEST_F(DefaultDirTest, FolderGoneBeforeOkIsToldAndTheDialogStaysOnTheProgramFolder) {
    const QString gone = parts + "/lathe";
    programState().dialogResult = gone;
    frmDefaultDir dialog;
    // Confirms that the dialog really opened on the folder before it is deleted; otherwise the
    // fallback could pass for the expected behaviour.
    ASSERT_EQ(dialog.currentFolder(), gone);
    ASSERT_TRUE(QDir(gone).removeRecursively());
    // The dialog has already taken its start folder, so from here a change to this text could only
    // come from the Ok click.
    programState().dialogResult = "unchanged";
    prompts.answer(platform::Answer::Ok);
    dialog.Command1[0]->click();
    ASSERT_EQ(prompts.seen().size(), 1u);
    EXPECT_EQ(prompts.seen()[0].text, "Make Sure Drive Is Ready");
    EXPECT_EQ(prompts.seen()[0].icon, platform::Icon::Critical);
    EXPECT_EQ(dialog.result(), 0) << "the dialog stays open";
    EXPECT_EQ(programState().dialogResult, "unchanged");
    // After the message the tree moves to the program folder, which gives the operator an existing
    // folder to go on from.
    EXPECT_EQ(dialog.currentFolder(), QDir::cleanPath(platform::programFolder()));
}

TEST_F(DefaultDirTest, TheStartFolderIsShownExpandedOnceReadAndDotFoldersAreLeftOut) {
    // The start folder lies inside a dot-folder, as the program's own folder does.
    const QString start = QDir::cleanPath(folder.root() + "/.shop/parts");
    ASSERT_TRUE(QDir().mkpath(start + "/mill"));
    ASSERT_TRUE(QDir().mkpath(folder.root() + "/.cache"));
    ASSERT_TRUE(QDir().mkpath(folder.root() + "/jobs"));
    programState().dialogResult = start;
    frmDefaultDir dialog;
    dialog.show();
    auto* model = static_cast<QFileSystemModel*>(dialog.Dir1->model());
    const QModelIndex rootIndex = model->index(QDir::cleanPath(folder.root()));
    // True once the start folder is current, expanded and inside the visible area, the root has at
    // least two rows (jobs and .shop), and each ancestor is expanded too.
    auto shown = [&] {
        const QModelIndex current = dialog.Dir1->currentIndex();
        if (model->filePath(current) != start || !dialog.Dir1->isExpanded(current) ||
            !dialog.Dir1->viewport()->rect().contains(dialog.Dir1->visualRect(current)) ||
            model->rowCount(rootIndex) < 2)
            return false;
        for (QModelIndex up = current.parent(); up.isValid(); up = up.parent())
            if (!dialog.Dir1->isExpanded(up))
                return false;
        return true;
    };
    // Polls for up to ten seconds in slices of at most 50 ms, so the test ends as soon as the tree
    // is ready instead of after a fixed wait.
    QDeadlineTimer deadline(10000);
    while (!shown() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(shown());
    QStringList names;
    for (int row = 0; row < model->rowCount(rootIndex); ++row)
        names << model->fileName(model->index(row, 0, rootIndex));
    EXPECT_TRUE(names.contains("jobs")) << names.join(' ').toStdString();
    EXPECT_TRUE(names.contains(".shop")); // on the way to the start folder
    EXPECT_FALSE(names.contains(".cache"));
}
