/*
 * Collects files into an ordered list, joins them into one file and passes that file on. File1
 * shows the files of the folder picked in Dir1 or Drive1 that fit the type chosen in cmbDirs0;
 * Insert and drops from outside add to the merge list. That list is kept twice, names in List2 and
 * full paths in List1, and an entry must have the same row in both, since merge() reads List1
 * while the operator works on List2. mnuMerge runs the dialog and afterwards sends the file named
 * in programState().dialogResult, if there is one.
 */
#include "nctools/ui/frmMerge.h"

#include "foundation/EditorWindowsLink.h"
#include "foundation/FolderFileLists.h"
#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "foundation/ui/DialogKeys.h"
#include "foundation/ui/DialogParts.h"
#include "foundation/ui/FolderFileWidgets.h"
#include "foundation/ui/modLanguage.h"
#include "machines/ControlCodeList.h"
#include "machines/MachineProfile.h"
#include "machines/ui/CaptionEditing.h"
#include "nctools/FileMerge.h"
#include "platform/ProgramFolders.h"
#include "platform/Prompts.h"
#include "platform/Services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace lumvo {

namespace {

const QString allFiles = QStringLiteral("{All Files}");

} // namespace

frmMerge::frmMerge(EditorWindowsLink* editors, QWidget* parent) : QDialog(parent, Qt::Tool), editors_(editors) {
    setObjectName(QStringLiteral("frmMerge"));
    setWindowTitle(QStringLiteral("Merge Files"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setModal(true);

    Frame1 = dialog::frame(QStringLiteral("Frame1"), QStringLiteral("&Select File And Then Click Insert Button"), this);
    File1 = new FileList(Frame1);
    File1->setObjectName(QStringLiteral("File1"));
    File1->setMinimumSize(200, 220);
    Dir1 = new FolderTree(Frame1);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setMinimumSize(220, 190);
    Drive1 = new StartingPointList(Frame1);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Command2[0] = dialog::button(QStringLiteral("Command2(0)"), QStringLiteral("&Insert >>"), this,
                                 QStringLiteral("Add To Merged List"));
    Command2[1] = dialog::button(QStringLiteral("Command2(1)"), QStringLiteral("<< &Remove"), this,
                                 QStringLiteral("Remove From Merged List..."));
    Command2[1]->setEnabled(false);
    Label1 = dialog::label(QStringLiteral("Label1"), QStringLiteral("File T&ypes"));
    cmbDirs0 = dialog::dropDown(QStringLiteral("cmbDirs(0)"), this);
    cmbDirs0->setToolTip(QStringLiteral("Click To Select Your File Types"));
    Label1->setBuddy(cmbDirs0);
    // The row gives the label no more than it asks for, and on a scaled desktop font the drawn text can run a few
    // pixels past the measured one: a character's room more keeps the last letter from being cut by the list.
    Label1->setMinimumWidth(Label1->sizeHint().width() + Label1->fontMetrics().averageCharWidth());
    chkTrim = new QCheckBox(QStringLiteral("Trim %s"), this);
    chkTrim->setObjectName(QStringLiteral("chkTrim"));
    // The index, not the place on screen, decides what Command1_Click does: 0 merges to a file, 1
    // quits, 2 merges for DNC. The bottom row shows them in the order 0, 2, 1.
    Command1[0] = dialog::button(QStringLiteral("Command1(0)"), QStringLiteral("&Merge To File"), this,
                                 QStringLiteral("Send Merged Output To File"));
    Command1[0]->setDefault(true);
    Command1[2] = dialog::button(QStringLiteral("Command1(2)"), QStringLiteral("Merge To &DNC"), this,
                                 QStringLiteral("Send The Merged Output Direct To Your CNC"));
    Command1[1] = dialog::button(QStringLiteral("Command1(1)"), QString(), this, QStringLiteral("Quit Merge..."));
    Command1[1]->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    Frame2 = dialog::frame(QStringLiteral("Frame2"), QString(), this);
    List2 = new QListWidget(Frame2);
    List2->setObjectName(QStringLiteral("List2"));
    List2->setToolTip(QStringLiteral("Double Click To Remove From List"));
    List2->setMinimumSize(200, 220);
    List2->setAcceptDrops(true);
    // Drag and drop events of a scrolling list go to its viewport, so the viewport accepts drops
    // and carries the filter.
    List2->viewport()->setAcceptDrops(true);
    List2->viewport()->installEventFilter(this);
    picture1 = new QProgressBar(this);
    picture1->setObjectName(QStringLiteral("picture1"));
    picture1->setRange(0, 100);
    picture1->hide();

    auto* browse = new QGridLayout(Frame1);
    browse->addWidget(File1, 0, 0, 2, 1);
    browse->addWidget(Dir1, 0, 1);
    browse->addWidget(Drive1, 1, 1);
    auto* merged = new QVBoxLayout(Frame2);
    merged->addWidget(List2);

    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(Command2[0]);
    middle->addWidget(Command2[1]);
    middle->addStretch(1);
    auto* lists = new QHBoxLayout;
    lists->addWidget(Frame1, 2);
    lists->addLayout(middle);
    lists->addWidget(Frame2, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label1);
    bottom->addWidget(cmbDirs0);
    bottom->addWidget(chkTrim);
    bottom->addStretch(1);
    bottom->addWidget(Command1[0]);
    bottom->addWidget(Command1[2]);
    bottom->addWidget(Command1[1]);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addWidget(picture1);
    layout->addLayout(bottom);

    for (int i = 0; i < 2; ++i)
        connect(Command2[i], &QPushButton::clicked, this, [this, i] { Command2_Click(i); });
    for (int i = 0; i < 3; ++i)
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    // activated is sent for the operator's choices only, not for changes made by code; that is why
    // the load steps below call cmbDirs_Click themselves.
    connect(cmbDirs0, &QComboBox::activated, this, [this] { cmbDirs_Click(); });
    connect(Drive1, &QComboBox::activated, this, [this] { Drive1_Change(); });
    connect(Dir1, &FolderTree::folderChanged, this, [this] { Dir1_Change(); });
    connect(File1, &QListWidget::itemDoubleClicked, this, [this] {
        if (Command2[0]->isEnabled())
            Command2_Click(0);
    });
    connect(List2, &QListWidget::itemDoubleClicked, this, [this] {
        if (List2->count() > 0)
            Command2_Click(1);
    });
    enableCaptionEditing(this, false, true);

    // Load, in order; a step that fails is passed over.
    const MachineSettings machine(programState().machineSection, MachineReader::Merge);
    QString start = QDir::currentPath();
    if (leadingTruth(machine.text(QStringLiteral("DefaultToDirectories"))))
        start = machine.text(QStringLiteral("SendDirectory"), platform::programFolder());
    Drive1->choosePointOf(start);
    if (!Dir1->showFolder(start))
        Dir1->showFolder(platform::programFolder());
    dialog::setCheckValue(chkTrim, leadingInteger(machine.text(QStringLiteral("trimPercents"), QStringLiteral("1"))));
    // Builds the type list from SendExtension1 to 6 and then ReceiveExtension1 to 6. Blank entries
    // are skipped, and MatchFixedString compares whole texts without regard to case, so with NC
    // stored for sending, an nc for receiving adds nothing.
    for (const char* family : {"SendExtension", "ReceiveExtension"}) {
        for (int i = 1; i <= 6; ++i) {
            const QString extension = machine.text(QLatin1String(family) + QString::number(i), QString()).trimmed();
            if (!extension.isEmpty() && cmbDirs0->findText(extension, Qt::MatchFixedString) < 0)
                cmbDirs0->addItem(extension);
        }
    }
    // Added last, so the first stored extension is preselected; with none stored this is the only
    // item and index 0 picks it.
    cmbDirs0->addItem(allFiles);
    cmbDirs0->setCurrentIndex(0);
    cmbDirs_Click();
    applyCaptions(this);
}

// Turns the chosen type into a pattern, NC into *.NC for example, so stored extensions are taken
// to have no dot of their own. Dir1_Change then reloads the files and updates Insert.
void frmMerge::cmbDirs_Click() {
    const QString chosen = cmbDirs0->currentText();
    File1->setPattern(chosen == allFiles ? QStringLiteral("*.*") : QStringLiteral("*.") + chosen);
    Dir1_Change();
}

// An empty folder name keeps File1 where it is, but the refresh still runs, because the pattern
// may have changed. Insert is enabled when files are listed, whether or not one is selected.
void frmMerge::Dir1_Change() {
    const QString folder = Dir1->currentFolder();
    if (!folder.isEmpty())
        File1->setFolder(folder);
    File1->refresh();
    Command2[0]->setEnabled(File1->count() > 0);
}

void frmMerge::Drive1_Change() {
    const QString point = Drive1->currentPoint();
    if (!Dir1->showFolder(point)) {
        platform::prompts().message(point + QStringLiteral(" Cannot Be Read"), platform::Buttons::Ok,
                                    platform::Icon::Information, platform::programTitle());
        Drive1->choosePointOf(Dir1->currentFolder());
    }
}

// Index 0 inserts the selected files, any other index removes the current entry. Insert joins the
// folder to each name at once, so later browsing does not affect the entry. Duplicates are not
// checked: a file inserted twice is listed twice.
void frmMerge::Command2_Click(int index) {
    const QStringList selected = File1->selectedFileNames();
    if (index == 0) {
        for (const QString& name : selected) {
            List1 << AddDirSep(File1->folder()) + name;
            List2->addItem(name);
        }
        if (!selected.isEmpty())
            listChanged();
        return;
    }
    const int row = List2->currentRow();
    if (row < 0 || row >= List2->count())
        return;
    // takeItem hands over ownership, so the item is deleted here. row was read beforehand and
    // serves both lists, which keeps them in step.
    delete List2->takeItem(row);
    List1.removeAt(row);
    // The entry before the removed one becomes current: after removing row 2 of four it is row 1,
    // and after removing row 0 it is the new row 0.
    if (List2->count() > 0)
        List2->setCurrentRow(std::max(0, row - 1));
    listChanged();
}

void frmMerge::dropFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        List1 << path;
        List2->addItem(ExtractFile(path, true));
    }
    if (!paths.isEmpty())
        listChanged();
}

// Has to follow a change to the merge list, as it alone brings the count in the title and the
// state of Remove up to date.
void frmMerge::listChanged() {
    Frame2->setTitle(QStringLiteral("There are %1 File(s) Ready To Merge..").arg(List2->count()));
    Command2[1]->setEnabled(List2->count() > 0);
}

void frmMerge::Command1_Click(int index) {
    if (index == 1) {
        reject();
        return;
    }
    merge(index == 2);
}

void frmMerge::merge(bool toDnc) {
    if (List1.isEmpty())
        return;
    dialog::busyMousePointer();
    picture1->setValue(0);
    picture1->show();
    const MachineSettings machine(programState().machineSection, MachineReader::Merge);
    MergeOptions options;
    options.trimPercents = chkTrim->isChecked();
    options.headerHasPercent = ParseIntoString(machine.codeList(QStringLiteral("HeaderSend"))).contains('%');
    options.trailerHasPercent = ParseIntoString(machine.codeList(QStringLiteral("TrailerSend"))).contains('%');
    const QString target = mergeFilePath();
    QString why;
    // The callback runs while mergeFiles is working and drops the fraction, so 37.9 shows as 37.
    const bool merged =
        mergeFiles(List1, target, options, &why, [this](double percent) { picture1->setValue(int(percent)); });
    picture1->hide();
    dialog::restoreMousePointer();
    if (!merged) {
        platform::prompts().message(why, platform::Buttons::Ok, platform::Icon::Exclamation, platform::programTitle());
        // accept() is not reached, so the dialog stays open and the operator can change the list
        // and try again.
        return;
    }
    if (toDnc) {
        programState().dialogResult = target;
    } else {
        // The empty text keeps mnuMerge from sending a file that was only meant for the editor.
        // Without editors_ the file is written but not opened.
        programState().dialogResult.clear();
        if (editors_)
            editors_->openFileInNewWindow(target);
    }
    accept();
}

bool frmMerge::eventFilter(QObject* watched, QEvent* event) {
    if (watched == List2->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // QDragEnterEvent is a QDragMoveEvent, so one cast serves both. Returning true keeps
            // these events from the list itself, which takes only its own item data and would
            // refuse files.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (drag->mimeData()->hasUrls()) {
                drag->acceptProposedAction();
                return true;
            }
        }
        if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            QStringList paths;
            for (const QUrl& url : drop->mimeData()->urls())
                if (url.isLocalFile())
                    paths << url.toLocalFile();
            dropFiles(paths);
            drop->acceptProposedAction();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmMerge::keyPressEvent(QKeyEvent* event) {
    forwardHelpKey(objectName(), *event);
    QDialog::keyPressEvent(event);
}

// accept() and reject() both pass through done(), so the tick is stored however the dialog is
// closed, on Quit as well.
void frmMerge::done(int result) {
    MachineSettings(programState().machineSection, MachineReader::Merge)
        .setText(QStringLiteral("trimPercents"), chkTrim->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    QDialog::done(result);
}

void mnuMerge(EditorWindowsLink* editors, QWidget* parent, const std::function<void(const QString& file)>& send) {
    // Cleared first because Quit leaves dialogResult untouched; a value from an earlier dialog
    // would otherwise be sent.
    programState().dialogResult.clear();
    if (MainWindowLink* main = mainWindowLink())
        main->hideFindWindow();
    {
        frmMerge dialog(editors, parent);
        dialog.exec();
    }
    const QString file = programState().dialogResult;
    if (!file.isEmpty() && send)
        send(file);
}

} // namespace lumvo
