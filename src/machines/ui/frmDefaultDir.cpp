/*
 * Lets the operator choose a folder from a tree and a list of starting points, using
 * programState().dialogResult both as the start folder and as the answer. showFolder moves the
 * tree and the list together, and the constructor, Drive1_Change and the error path of
 * Command1_Click go through it. Ok checks the folder again before storing it; quitting in any way
 * passes through reject(), which empties the result.
 */
#include "machines/ui/frmDefaultDir.h"

#include "foundation/FolderFileLists.h"
#include "foundation/ProgramState.h"
#include "foundation/ui/DialogKeys.h"
#include "machines/ui/CaptionEditing.h"
#include "machines/ui/DialogButtons.h"
#include "platform/ProgramFolders.h"
#include "platform/Prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumvo {

frmDefaultDir::frmDefaultDir(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDefaultDir"));
    setWindowTitle(QStringLiteral("Get Folder Location"));
    useFixedDialogFrame(this);
    setModal(true);

    Label1 = new QLabel(QStringLiteral("Default &Folder"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Dir1 = new FolderTree(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setMinimumSize(300, 260);
    Label2 = new QLabel(QStringLiteral("Dr&ive"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Drive1 = new StartingPointList(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Label1->setBuddy(Dir1);
    Label2->setBuddy(Drive1);
    editCaptionOn(Label1, CaptionTrigger::DoubleClick);
    editCaptionOn(Label2, CaptionTrigger::DoubleClick);

    makeCommand1(this, Command1, QStringLiteral("&Ok"), QStringLiteral("&Quit"), [this](int i) { Command1_Click(i); });
    Command1[0]->setDefault(true);
    cmdLanguageSelect = languageSelectButton(this);

    auto* buttons = bottomButtonRow(cmdLanguageSelect, {Command1[0], Command1[1]});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Dir1, 1);
    layout->addWidget(Label2);
    layout->addWidget(Drive1);
    layout->addLayout(buttons);

    // An empty or missing start folder leaves the tree at the first starting point.
    const QString start = QDir::cleanPath(programState().dialogResult);
    if (openableFolder(start))
        showFolder(start);
    else
        Drive1_Change();
    // The activated signal comes only from the operator's own choice, so choosePointOf can move
    // the list from code without starting Drive1_Change again.
    connect(Drive1, &QComboBox::activated, this, &frmDefaultDir::Drive1_Change);
    applyCaptions(this);
}

// The tree goes first because it can refuse the folder; on failure the starting-point list is left
// untouched.
bool frmDefaultDir::showFolder(const QString& folder) {
    if (!Dir1->showFolder(folder))
        return false;
    Drive1->choosePointOf(folder);
    return true;
}

QString frmDefaultDir::currentFolder() const {
    const QString folder = Dir1->currentFolder();
    return folder.isEmpty() ? Drive1->currentText() : folder;
}

// The folder shown is read before the tree is moved, so that there is something to go back to when
// the new root is refused.
void frmDefaultDir::Drive1_Change() {
    const QString previous = currentFolder();
    const QString root = Drive1->currentText();
    // A starting point that cannot be opened: back to the one of the folder shown, silently.
    if (!showFolder(root))
        Drive1->choosePointOf(previous);
}

void frmDefaultDir::Command1_Click(int index) {
    if (index != 0) {
        reject();
        return;
    }
    const QString folder = currentFolder();
    // The folder may have become unavailable since it was highlighted, for instance an unmounted
    // volume. The window then stays open with the tree moved to the program folder, and
    // dialogResult is not changed.
    if (!openableFolder(folder)) {
        platform::prompts().message(QStringLiteral("Make Sure Drive Is Ready"), platform::Buttons::Ok,
                                    platform::Icon::Critical);
        showFolder(platform::programFolder());
        return;
    }
    programState().dialogResult = folder;
    accept();
}

void frmDefaultDir::reject() {
    programState().dialogResult.clear();
    QDialog::reject();
}

} // namespace lumvo
