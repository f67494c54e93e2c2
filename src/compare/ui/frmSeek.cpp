/*
 * Searches a folder tree for files that match a pattern and hands the chosen one to the editor or,
 * through programState().dialogResult, to the sender. The window switches between the criteria in
 * Frame1 and the results in Frame2, and the caption of cmdSearch records which of them is due.
 * openFolder_ is the folder a search starts from; the tree's highlight may differ from it until
 * that folder is opened. The walk runs inside the Find click while events are let through, so Quit
 * and closing ask searching() first. findFile is the entry point and does the sending after the
 * window is gone.
 */
#include "compare/ui/frmSeek.h"

#include "foundation/EditorWindowsLink.h"
#include "foundation/FolderFileLists.h"
#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/RecentFiles.h"
#include "foundation/ValueReaders.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/DialogKeys.h"
#include "foundation/ui/modLanguage.h"
#include "machines/MachineProfile.h"
#include "platform/EventYield.h"
#include "platform/ProgramFolders.h"
#include "platform/Prompts.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace lumvo::compare {

namespace {

constexpr int twipsPerPixel = 15;
const QString settings = QStringLiteral("Settings");
const QString findCaption = QStringLiteral("&Find");
// Also serves as state: cmdSearch_Click compares the button's text with this constant to tell a
// reset from a search, so the text set after a search must be exactly this one.
const QString resetCaption = QStringLiteral("&Reset");
const QString quitCaption = QStringLiteral("&Quit");
const QString cancelCaption = QStringLiteral("Cancel");

QLabel* namedLabel(const QString& name, const QString& caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

frmSeek::frmSeek(SeekLinks links, Mode mode, QWidget* parent) : QDialog(parent), links_(std::move(links)), mode_(mode) {
    setObjectName(QStringLiteral("frmSeek"));
    useFixedDialogFrame(this);
    setModal(true);

    Frame1 = new QWidget(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    lblCriteria = namedLabel(QStringLiteral("lblCriteria"), QStringLiteral("Search &Criteria:"), Frame1);
    cmbSearchSpec = new QLineEdit(Frame1);
    cmbSearchSpec->setObjectName(QStringLiteral("cmbSearchSpec"));
    cmbSearchSpec->installEventFilter(this);
    lblCriteria->setBuddy(cmbSearchSpec);
    Label1[2] = namedLabel(QStringLiteral("Label1(2)"), QStringLiteral("Drive:"), Frame1);
    drvList = new QComboBox(Frame1);
    drvList->setObjectName(QStringLiteral("drvList"));
    drvList->addItems(lumvo::startingPoints());
    Label1[1] = namedLabel(QStringLiteral("Label1(1)"), QStringLiteral("Directory:"), Frame1);
    model_ = new QFileSystemModel(this);
    // Dot folders are hidden folders: the list leaves them out as the walk does.
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model_->setRootPath(QStringLiteral("/"));
    dirList = new QTreeView(Frame1);
    dirList->setObjectName(QStringLiteral("dirList"));
    dirList->setModel(model_);
    // Hides every column of the file model but the first, leaving just the folder names.
    for (int column = 1; column < model_->columnCount(); ++column)
        dirList->hideColumn(column);
    dirList->setHeaderHidden(true);
    dirList->setMinimumHeight(150);
    dirList->installEventFilter(this);
    // The model reads folders in the background and sorts their rows later: the folder that is open is
    // shown again as they come in, until the operator highlights another.
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this] {
        if (!openFolder_.isEmpty() && highlightedFolder() == openFolder_)
            highlightFolder(openFolder_);
    });
    Label1[1]->setBuddy(dirList);
    auto* criteria = new QGridLayout(Frame1);
    criteria->setContentsMargins(0, 0, 0, 0);
    criteria->addWidget(lblCriteria, 0, 0);
    criteria->addWidget(cmbSearchSpec, 1, 0);
    criteria->addWidget(Label1[2], 0, 1);
    criteria->addWidget(drvList, 1, 1);
    criteria->addWidget(Label1[1], 2, 0, 1, 2);
    criteria->addWidget(dirList, 3, 0, 1, 2);
    criteria->setColumnStretch(0, 1);
    criteria->setColumnStretch(1, 1);

    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->hide();
    Label2 = namedLabel(QStringLiteral("Label2"), QStringLiteral("CNC Profile"), this);
    Label2->hide();

    Frame2 = new QWidget(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    lblfound = namedLabel(QStringLiteral("lblfound"), QStringLiteral("&Files Found:"), Frame2);
    lstFoundFiles = new QListWidget(Frame2);
    lstFoundFiles->setObjectName(QStringLiteral("lstFoundFiles"));
    lblfound->setBuddy(lstFoundFiles);
    lblCount = namedLabel(QStringLiteral("lblCount"), QStringLiteral("0"), Frame2);
    auto* results = new QGridLayout(Frame2);
    results->setContentsMargins(0, 0, 0, 0);
    results->addWidget(lblfound, 0, 0);
    results->addWidget(lblCount, 0, 1, Qt::AlignRight);
    results->addWidget(lstFoundFiles, 1, 0, 1, 2);
    Frame2->hide();

    cmdSearch = new QPushButton(findCaption, this);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    cmdSearch->setToolTip(QStringLiteral("Find Matching Files..."));
    // Enter clicks Find from the pattern box; the other buttons have autoDefault off so that they
    // do not take over Enter when focused.
    cmdSearch->setDefault(true);
    cmdExit = new QPushButton(quitCaption, this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setToolTip(QStringLiteral("Quit..."));
    cmdExit->setAutoDefault(false);
    Command1 = new QPushButton(mode_ == Send ? QStringLiteral("DNC >>") : QStringLiteral("Edit >>"), this);
    Command1->setObjectName(QStringLiteral("Command1(0)"));
    Command1->setAutoDefault(false);
    // Stays off until a search has ended with at least one file listed; clearFoundFiles switches
    // it off again.
    Command1->setEnabled(false);
    cmdLanguageSelect = new QPushButton(this);
    cmdLanguageSelect->setObjectName(QStringLiteral("cmdLanguageSelect"));
    cmdLanguageSelect->setToolTip(QStringLiteral("Edit the captions of this window"));
    cmdLanguageSelect->setFixedSize(14, 14);
    cmdLanguageSelect->setAutoDefault(false);
    // Without focus of its own, a click here does not count as leaving the folder tree, which
    // would open the highlighted folder.
    cmdLanguageSelect->setFocusPolicy(Qt::NoFocus);
    cmdLanguageSelect->setStyleSheet(QStringLiteral("background-color: #1fa21f; border: 1px solid #136313;"));

    connect(cmdSearch, &QPushButton::clicked, this, &frmSeek::cmdSearch_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmSeek::cmdExit_Click);
    connect(Command1, &QPushButton::clicked, this, &frmSeek::Command1_Click);
    connect(lstFoundFiles, &QListWidget::itemClicked, this, &frmSeek::lstFoundFiles_Click);
    // Rows appear while the walk is still running, but the button is enabled only afterwards, so
    // the check makes an early double-click do nothing.
    connect(lstFoundFiles, &QListWidget::itemDoubleClicked, this, [this] {
        if (Command1->isEnabled())
            Command1_Click();
    });
    connect(dirList, &QTreeView::activated, this,
            [this](const QModelIndex& index) { openFolderAt(model_->filePath(index)); });
    connect(drvList, &QComboBox::activated, this, [this] {
        // If the chosen place cannot be opened, the list goes back to the entry equal to the first
        // character of the open folder, "/" for "/nc/jobs", or to the first entry when findText
        // returns -1.
        if (!openFolderAt(drvList->currentText()))
            drvList->setCurrentIndex(std::max(0, drvList->findText(openFolder_.left(1))));
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSearch);
    buttons->addWidget(cmdExit);
    buttons->addWidget(Command1);
    buttons->addStretch(1);
    buttons->addWidget(cmdLanguageSelect, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1, 1);
    layout->addWidget(Frame2, 1);
    layout->addLayout(buttons);

    // Needs the search box, folder tree, drive list and Combo1 to exist already, as it fills or
    // sets all of them.
    loadMachines();
    setWindowTitle(QStringLiteral("Find File"));
    // The width is stored in twips: 7515 / 15 gives 501 pixels. Text that is not a number falls
    // back to 7515, and a stored width below 200 pixels is raised to 200. The height is not stored
    // and starts at 5235 / 15 = 349.
    const double width = wholeTextNumber(GetSettingX(settings, QStringLiteral("seekWidth"), 7515)).value_or(7515);
    setMinimumHeight(5235 / twipsPerPixel);
    resize(std::max(int(width / twipsPerPixel), 200), 5235 / twipsPerPixel);
    platform::keepOnScreen(this);
    enableCaptionEditing(this, true, false);
    applyLanguage(this);
}

frmSeek::~frmSeek() = default;

void frmSeek::loadMachines() {
    SettingsBatch aliases;
    QString currentAlias;
    // Goes through sections Machine1 to Machine64. One without an alias gets its section name as
    // alias, and these additions are collected in the batch and committed together after the loop.
    for (int i = 1; i <= 64; ++i) {
        const QString section = QStringLiteral("Machine%1").arg(i);
        QString alias = GetSettingX(section, QStringLiteral("Alias"), QString());
        if (alias.isEmpty()) {
            alias = section;
            aliases.SaveSettingX(section, QStringLiteral("Alias"), alias);
        }
        // Only an explicit "0" keeps a machine out of the list; a missing Visible entry counts as
        // visible. The section name travels as item data because the alias shown may differ from
        // it.
        if (GetSettingX(section, QStringLiteral("Visible"), QString()) != QLatin1String("0"))
            Combo1->addItem(alias, section);
        if (section.compare(programState().machineSection, Qt::CaseInsensitive) == 0)
            currentAlias = alias;
    }
    aliases.commit();
    // A current machine that is not visible was never added, so findText returns -1 and nothing is
    // selected.
    Combo1->setCurrentIndex(Combo1->findText(currentAlias));

    const MachineSettings machine = MachineSettings::current(MachineReader::Other);
    // A send folder that cannot be opened is replaced by the program's own folder.
    if (!openFolderAt(machine.text(QStringLiteral("SendDirectory"))))
        openFolderAt(platform::programFolder());
    const QString extension = GetSettingX(machine.section(), QStringLiteral("SendExtension1"), QStringLiteral("TXT"));
    // With no stored extension the pattern becomes "*.TXT". It is parsed here only to report a bad
    // setting at once; cmdSearch_Click parses the text again.
    cmbSearchSpec->setText(QStringLiteral("*.") + extension);
    if (!SearchPattern::parse(cmbSearchSpec->text()))
        platform::prompts().message(QStringLiteral("Invalid Search Pattern"), platform::Buttons::Ok,
                                    platform::Icon::Information, platform::programTitle());
}

// Falls back to openFolder_ when the tree has no current row, so the callers that compare the two
// then see no pending change.
QString frmSeek::highlightedFolder() const {
    const QModelIndex index = dirList->currentIndex();
    return index.isValid() ? model_->filePath(index) : openFolder_;
}

// Moves the highlight without changing openFolder_. The ancestors are expanded so that the row can
// be seen; a path the model has no index for returns false and leaves the tree untouched.
bool frmSeek::highlightFolder(const QString& folder) {
    const QModelIndex index = model_->index(QDir::cleanPath(folder));
    if (!index.isValid())
        return false;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        dirList->expand(parent);
    dirList->setCurrentIndex(index);
    dirList->scrollTo(index, QAbstractItemView::PositionAtCenter);
    return true;
}

// The one place that sets openFolder_, and only after both the folder check and the highlight
// succeed; on failure the earlier folder stays open. The path is cleaned first, "/nc/jobs/"
// becoming "/nc/jobs", so that it can be compared as text with the paths the model returns.
bool frmSeek::openFolderAt(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    if (!openableFolder(clean) || !highlightFolder(clean))
        return false;
    openFolder_ = clean;
    dirList->expand(dirList->currentIndex());
    QStringList points;
    for (int i = 0; i < drvList->count(); ++i)
        points << drvList->itemText(i);
    // Setting the index from code does not emit activated, so this does not call openFolderAt
    // again through the drive list's handler.
    drvList->setCurrentIndex(startingPointOf(points, clean));
    return true;
}

void frmSeek::cmdSearch_Click() {
    if (cmdSearch->text() == resetCaption) {
        clearFoundFiles();
        return;
    }
    // A folder highlighted but not opened is opened first; the next click searches.
    if (highlightedFolder() != openFolder_) {
        // Leaving the tree already opens its highlighted folder, so this catches a Find triggered
        // while the tree keeps the focus, for instance by its shortcut.
        openFolderAt(highlightedFolder());
        return;
    }
    const std::optional<SearchPattern> pattern = SearchPattern::parse(cmbSearchSpec->text());
    if (!pattern) {
        platform::prompts().message(QStringLiteral("Invalid Search Pattern"), platform::Buttons::Ok,
                                    platform::Icon::Critical, platform::programTitle());
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Frame1->hide();
    Frame2->show();
    cmdExit->setText(cancelCaption);
    // Held in a member so that cmdExit_Click can cancel it while run is still on the stack.
    search_ = std::make_unique<FileSearch>(*pattern, capacity_);
    // Lets the window repaint and the Cancel click arrive during the walk.
    search_->letEventsRun = [] { platform::yieldEvents(); };
    search_->found = [this](const QString& path) {
        lstFoundFiles->addItem(path);
        // Keeps the newest file selected, so when the search ends Command1 acts on the last one
        // found unless the operator picks another.
        lstFoundFiles->setCurrentRow(lstFoundFiles->count() - 1);
        lblCount->setText(QLatin1Char(' ') + QString::number(lstFoundFiles->count()));
    };
    const SearchEnd end = search_->run(openFolder_);
    QApplication::restoreOverrideCursor();
    if (end == SearchEnd::ListFull)
        platform::prompts().message(QStringLiteral("The List Box Is Full \nAbondoning Further Search...!"),
                                    platform::Buttons::Ok, platform::Icon::Critical, platform::programTitle());
    else if (end == SearchEnd::Failed)
        platform::prompts().message(search_->error(), platform::Buttons::Ok, platform::Icon::Critical,
                                    platform::programTitle());
    // Files found before a cancelled, full or failed search ended remain usable, so only the count
    // decides.
    Command1->setEnabled(lstFoundFiles->count() > 0);
    cmdSearch->setText(resetCaption);
    cmdExit->setText(quitCaption);
}

// Returns from the results to the criteria. The focus it sets at the end makes eventFilter select
// the whole pattern, ready to be typed over.
void frmSeek::clearFoundFiles() {
    lstFoundFiles->clear();
    lblCount->setText(QStringLiteral("0"));
    if (search_)
        search_->cancel();
    Frame2->hide();
    Frame1->show();
    cmdSearch->setText(findCaption);
    cmdExit->setText(quitCaption);
    Command1->setEnabled(false);
    cmbSearchSpec->setFocus();
}

// During a walk the click only asks it to stop, and the window stays with the files found so far;
// a further click then quits. The choice rests on searching(), not on the button's caption.
void frmSeek::cmdExit_Click() {
    if (searching()) {
        search_->cancel();
        return;
    }
    done(QDialog::Rejected);
}

void frmSeek::reject() {
    cmdExit_Click();
}

void frmSeek::done(int result) {
    if (searching())
        return; // the walk still runs inside the Find click: Cancel first
    // Stored in twips to match the constructor: 501 pixels become 7515. This happens on every
    // completed close, whether a file was chosen or not.
    SaveSettingX(settings, QStringLiteral("seekWidth"), width() * twipsPerPixel);
    QDialog::done(result);
}

void frmSeek::lstFoundFiles_Click() {
    if (QListWidgetItem* item = lstFoundFiles->currentItem())
        Command1->setToolTip((mode_ == Send ? QStringLiteral("DNC File ") : QStringLiteral("Edit File ")) +
                             item->text());
}

void frmSeek::Command1_Click() {
    QListWidgetItem* item = lstFoundFiles->currentItem();
    if (!item)
        return;
    // Taken as a copy before events run and the window closes, since the row belongs to the list.
    const QString path = item->text();
    hide();
    platform::yieldEventsNow();
    if (mode_ == Send) {
        // Nothing is sent here: the path is left for findFile, which sends it once this window has
        // been destroyed. The editing branch clears dialogResult instead, so findFile then sends
        // nothing.
        programState().dialogResult = path;
    } else {
        if (links_.editors)
            links_.editors->openFileInNewWindow(path);
        addRecentFile(path, QStringLiteral("open"));
        if (links_.refreshRecentOpenedMenu)
            links_.refreshRecentOpenedMenu();
        programState().dialogResult.clear();
    }
    done(QDialog::Accepted);
}

void frmSeek::keyPressEvent(QKeyEvent* event) {
    forwardHelpKey(objectName(), *event);
    QDialog::keyPressEvent(event);
}

bool frmSeek::eventFilter(QObject* watched, QEvent* event) {
    // The selection waits for the next turn of the event loop, because the mouse press that brings
    // the focus would otherwise place the cursor and drop it. With the box as context, the call is
    // discarded if the box is destroyed first.
    if (watched == cmbSearchSpec && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, cmbSearchSpec, [box = cmbSearchSpec] { box->selectAll(); });
    // Opens the highlighted folder as the focus leaves the tree, so a following Find click
    // searches the folder the operator sees marked.
    if (watched == dirList && event->type() == QEvent::FocusOut)
        openFolderAt(highlightedFolder());
    return QDialog::eventFilter(watched, event);
}

// Mode 1 opens the window for sending, any other value for editing.
void findFile(int mode, const SeekLinks& links, QWidget* parent) {
    if (MainWindowLink* main = mainWindowLink())
        main->hideFindWindow();
    // Clears an answer left by another dialog; quitting does not touch dialogResult, so an old
    // value would be taken as the chosen file.
    programState().dialogResult.clear();
    {
        // The inner block destroys the window before sending starts.
        frmSeek window(links, mode == 1 ? frmSeek::Send : frmSeek::Edit, parent);
        window.exec();
    }
    const QString chosen = programState().dialogResult;
    // The file may have vanished since the search listed it, so it is checked again before
    // sending.
    if (!chosen.isEmpty() && FileExists(chosen) && links.sendFileNoWindow)
        links.sendFileNoWindow(chosen);
}

} // namespace lumvo::compare
