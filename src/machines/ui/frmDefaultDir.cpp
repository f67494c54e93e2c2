#include "machines/ui/frmDefaultDir.h"

#include "foundation/ProgramState.h"
#include "foundation/ui/DialogKeys.h"
#include "machines/ui/CaptionEditing.h"
#include "machines/ui/DialogButtons.h"
#include "platform/ProgramFolders.h"
#include "platform/Prompts.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace lumvo {

namespace {

bool openableFolder(const QString& folder) {
    const QFileInfo info(folder);
    return !folder.isEmpty() && info.isDir() && info.isReadable() && info.isExecutable();
}

QStringList startingPoints() {
    QStringList points{QStringLiteral("/"), QDir::homePath()};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        if (volume.isValid() && volume.isReady() && !points.contains(root))
            points << root;
    }
    return points;
}

bool isInside(const QString& folder, const QString& root) {
    return root == QLatin1String("/") || folder == root || folder.startsWith(root + QLatin1Char('/'));
}

} // namespace

frmDefaultDir::frmDefaultDir(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDefaultDir"));
    setWindowTitle(QStringLiteral("Get Folder Location"));
    useFixedDialogFrame(this);
    setModal(true);

    Label1 = new QLabel(QStringLiteral("Default &Folder"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    model_ = new QFileSystemModel(this);
    // Dot-folders stay out of the list; one on the way to the folder shown is still opened.
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model_->setRootPath(QStringLiteral("/"));
    Dir1 = new QTreeView(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setModel(model_);
    for (int column = 1; column < model_->columnCount(); ++column)
        Dir1->hideColumn(column);
    Dir1->setHeaderHidden(true);
    Dir1->setMinimumSize(300, 260);
    // The model reads folders in the background and adds and sorts their rows later: the folder shown is
    // expanded and scrolled to again once the model settles.
    revealTimer_ = new QTimer(this);
    revealTimer_->setSingleShot(true);
    revealTimer_->setInterval(0);
    connect(revealTimer_, &QTimer::timeout, this, &frmDefaultDir::revealPending);
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        if (!pending_.isEmpty() && isInside(pending_, QDir::cleanPath(loaded)))
            revealTimer_->start();
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] {
        if (!pending_.isEmpty())
            revealTimer_->start();
    });
    connect(model_, &QAbstractItemModel::layoutChanged, this, [this] {
        if (!pending_.isEmpty())
            revealTimer_->start();
    });
    // Once the operator opens, closes or scrolls the tree, it stays where they put it.
    const auto operatorMoved = [this] {
        if (!revealing_)
            pending_.clear();
    };
    connect(Dir1, &QTreeView::expanded, this, operatorMoved);
    connect(Dir1, &QTreeView::collapsed, this, operatorMoved);
    connect(Dir1->verticalScrollBar(), &QScrollBar::actionTriggered, this, operatorMoved);
    Label2 = new QLabel(QStringLiteral("Dr&ive"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Drive1 = new QComboBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Drive1->addItems(startingPoints());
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
    connect(Drive1, &QComboBox::activated, this, &frmDefaultDir::Drive1_Change);
    applyCaptions(this);
}

void frmDefaultDir::selectStartingPointOf(const QString& folder) {
    int best = 0;
    for (int i = 0; i < Drive1->count(); ++i)
        if (isInside(folder, Drive1->itemText(i)) && Drive1->itemText(i).size() > Drive1->itemText(best).size())
            best = i;
    Drive1->setCurrentIndex(best);
}

bool frmDefaultDir::showFolder(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    if (!openableFolder(clean))
        return false;
    const QModelIndex index = model_->index(clean);
    if (!index.isValid())
        return false;
    revealing_ = true;
    Dir1->setCurrentIndex(index);
    Dir1->expand(index);
    Dir1->scrollTo(index);
    revealing_ = false;
    selectStartingPointOf(clean);
    pending_ = clean;
    return true;
}

void frmDefaultDir::revealPending() {
    if (pending_.isEmpty())
        return;
    // The operator has moved on: the tree is theirs.
    if (currentFolder() != pending_) {
        pending_.clear();
        return;
    }
    const QModelIndex index = model_->index(pending_);
    revealing_ = true;
    Dir1->setCurrentIndex(index);
    Dir1->expand(index);
    Dir1->scrollTo(index, QAbstractItemView::PositionAtCenter);
    revealing_ = false;
}

QString frmDefaultDir::currentFolder() const {
    const QModelIndex index = Dir1->currentIndex();
    return index.isValid() ? model_->filePath(index) : Drive1->currentText();
}

void frmDefaultDir::Drive1_Change() {
    const QString previous = currentFolder();
    const QString root = Drive1->currentText();
    // A starting point that cannot be opened: back to the one of the folder shown, silently.
    if (!showFolder(root))
        selectStartingPointOf(previous);
}

void frmDefaultDir::Command1_Click(int index) {
    if (index != 0) {
        reject();
        return;
    }
    const QString folder = currentFolder();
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
