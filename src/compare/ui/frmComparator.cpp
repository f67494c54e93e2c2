/*
 * Sets received files beside those of the send folder and acts on the selected pair. The row
 * chosen in the received list leads: pair() looks up its namesake, selects it in the send list and
 * sets labels and buttons, and compare() and update() read both paths back from the two
 * selections. Comparing goes on to frmFileCompare, while updating and recycling change files on
 * disk and then reread the received list, which selects its first file again. Button clicks and
 * Esc come together in Command1_Click, whose numbers are the indexes of Command1.
 */
#include "compare/ui/frmComparator.h"

#include "compare/CompareUpdate.h"
#include "compare/modFileCompareStuff.h"
#include "compare/ui/frmFileCompare.h"
#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "foundation/ui/DialogKeys.h"
#include "foundation/ui/FolderFileWidgets.h"
#include "foundation/ui/modLanguage.h"
#include "machines/MachineProfile.h"
#include "platform/ProgramFolders.h"
#include "platform/Prompts.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumvo::compare {

namespace {

void inform(const QString& text) {
    platform::prompts().message(text, platform::Buttons::Ok, platform::Icon::Information, platform::programTitle());
}

// Any answer but Yes counts as a refusal, so the callers go on only after a clear consent.
bool ask(const QString& question) {
    return platform::prompts().message(question, platform::Buttons::YesNo, platform::Icon::Question,
                                       platform::programTitle()) == platform::Answer::Yes;
}

// Gives the text shown under a list: a PART.TXT of 1250 bytes becomes "PART.TXT [1250 Bytes]".
// QFileInfo reports size 0 for a file that is gone.
QString sizeText(const QString& path) {
    return QFileInfo(path).fileName() + QStringLiteral(" [") + QString::number(QFileInfo(path).size()) +
           QStringLiteral(" Bytes]");
}

} // namespace

frmComparator::frmComparator(std::function<void(const QString&)> reloadEditorsShowing, QWidget* parent)
    : QDialog(parent), reloadEditorsShowing_(std::move(reloadEditorsShowing)) {
    setObjectName(QStringLiteral("frmComparator"));
    setWindowTitle(
        QStringLiteral("Synchronize Files Received Back From CNC With Those Files Already In Send to CNC Folder"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    setModal(true);

    auto* strip = new QHBoxLayout;
    // The index is the button's place in Command1 and its case in Command1_Click. The order of the
    // entries is only the order on screen, so Recycle Bin stands third but is number 4.
    const struct {
        int index;
        const char* caption;
        const char* tip;
    } buttons[] = {
        {0, "&Compare", "Compare Files"},
        {1, "&Update", "Update The File In The Send Folder With Same File In Receive Folder"},
        {4, "&Recycle Bin", "Send Received File To Recycle Bin"},
        {2, "&Refresh", "Refresh Files In Both Folders"},
        {3, "&Quit", "Quit"},
    };
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.caption), this);
        button->setObjectName(QStringLiteral("Command1(%1)").arg(b.index));
        button->setToolTip(QString::fromLatin1(b.tip));
        button->setAutoDefault(false);
        // The index is copied into the lambda, because b refers to an entry of a local array that
        // no longer exists when a click comes.
        connect(button, &QPushButton::clicked, this, [this, i = b.index] { Command1_Click(i); });
        Command1[b.index] = button;
        strip->addWidget(button);
    }
    strip->addStretch(1);

    auto* lists = new QGridLayout;
    const QString headings[2] = {QStringLiteral("Files In Receive Folder"), QStringLiteral("Files In Send Folder")};
    // Labels 2 and 3 are the headings above the lists; labels 0 and 1 below them get the name and
    // size of the paired files from pair().
    for (int i = 0; i < 2; ++i) {
        Label1[2 + i] = new QLabel(headings[i], this);
        Label1[2 + i]->setObjectName(QStringLiteral("Label1(%1)").arg(2 + i));
        File1[i] = new FileList(this);
        File1[i]->setObjectName(QStringLiteral("File1(%1)").arg(i));
        File1[i]->setSelectionMode(QAbstractItemView::SingleSelection);
        Label1[i] = new QLabel(this);
        Label1[i]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        lists->addWidget(Label1[2 + i], 0, i);
        lists->addWidget(File1[i], 1, i);
        lists->addWidget(Label1[i], 2, i);
    }
    // The operator cannot select here: the row of the send list follows the received list through
    // pair().
    File1[1]->setEnabled(false);
    auto* languageButton = new QPushButton(this);
    languageButton->setObjectName(QStringLiteral("cmdLanguageSelect"));
    languageButton->setToolTip(QStringLiteral("Edit the captions of this window"));
    languageButton->setFixedSize(14, 14);
    languageButton->setAutoDefault(false);
    languageButton->setFocusPolicy(Qt::NoFocus);
    languageButton->setStyleSheet(QStringLiteral("background-color: #1fa21f; border: 1px solid #136313;"));
    connect(File1[0], &QListWidget::currentRowChanged, this, [this] { pair(); });
    // A double click bypasses the button, so it has to keep the button's condition: Compare is
    // disabled while the received file has no namesake.
    connect(File1[0], &QListWidget::itemDoubleClicked, this, [this] {
        if (Command1[0]->isEnabled())
            compare();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(strip);
    layout->addLayout(lists, 1);
    layout->addWidget(languageButton, 0, Qt::AlignRight);

    // 800 / 15 is a whole-number division and gives 53 pixels, so a main window of 1000 by 700
    // makes this one 947 by 647, with 300 by 200 as the lower limit.
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr)
        resize(std::max(main->width() - 800 / 15, 300), std::max(main->height() - 800 / 15, 200));
    else
        resize(700, 450);

    const MachineSettings machine = MachineSettings::current(MachineReader::Other);
    const auto folder = [&machine](const char* key) {
        const QString stored = machine.text(QString::fromLatin1(key));
        return stored.isEmpty() ? platform::programFolder() : stored;
    };
    const auto pattern = [&machine](const char* key) {
        return QStringLiteral("*.") + machine.text(QString::fromLatin1(key), QStringLiteral("TXT"));
    };
    File1[1]->setFolder(folder("SendDirectory"));
    File1[0]->setFolder(folder("ReceiveDirectory"));
    File1[1]->setPattern(pattern("SendExtension1"));
    File1[0]->setPattern(pattern("ReceiveExtension1"));
    readLists(true);
    // With nothing received, the buttons except Quit (number 3) are switched off, Refresh among
    // them.
    if (File1[0]->count() == 0) {
        File1[0]->setEnabled(false);
        inform(QStringLiteral("There Are No Matching Files In The Receive Directory"));
        for (int i : {0, 1, 2, 4})
            Command1[i]->setEnabled(false);
        nothingSelected();
    }
    enableCaptionEditing(this, true, true);
    applyLanguage(this);
}

// The send list is read first, because selecting a received row pairs it at once with the names
// held there. Without sendListToo those names stay as they were last read.
void frmComparator::readLists(bool sendListToo) {
    if (sendListToo)
        File1[1]->refresh();
    File1[0]->refresh();
    if (File1[0]->count() > 0)
        selectReceived(0);
    else
        nothingSelected();
}

void frmComparator::selectReceived(int row) {
    File1[0]->setCurrentRow(row);
    pair(); // also when the row was current already
}

// Recycle Bin is not switched off here, so recycle() itself has to return when the received path
// is empty.
void frmComparator::nothingSelected() {
    Label1[0]->clear();
    Label1[1]->clear();
    Label1[1]->hide();
    Command1[0]->setEnabled(false);
    Command1[1]->setEnabled(false);
}

QString frmComparator::receivedPath() const {
    const QListWidgetItem* item = File1[0]->currentItem();
    return item ? AddDirSep(File1[0]->folder()) + item->text() : QString();
}

// A list can have a current row that is not selected, and such a row is no namesake. The empty
// path makes compare() and update() do nothing.
QString frmComparator::sentPath() const {
    const QListWidgetItem* item = File1[1]->currentItem();
    return item && item->isSelected() ? AddDirSep(File1[1]->folder()) + item->text() : QString();
}

void frmComparator::pair() {
    const QListWidgetItem* received = File1[0]->currentItem();
    if (!received) {
        nothingSelected();
        return;
    }
    // The same name exactly comes before one that differs only in letter case.
    const QStringList sent = File1[1]->fileNames();
    // For a received part1.txt and the sent names PART1.TXT, part1.txt this finds 1; with
    // PART1.TXT alone it finds -1 and the loop below settles on 0. The index also serves as a row
    // number, so fileNames() must keep the order of the rows.
    qsizetype match = sent.indexOf(received->text());
    for (qsizetype i = 0; match < 0 && i < sent.size(); ++i)
        if (sent[i].compare(received->text(), Qt::CaseInsensitive) == 0)
            match = i;
    File1[1]->clearSelection();
    // Has to come before the labels are set, since sentPath() reads this selection. With -1 no row
    // is left current.
    File1[1]->setCurrentRow(int(match), match >= 0 ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Clear);
    Command1[0]->setEnabled(match >= 0);
    Command1[1]->setEnabled(match >= 0);
    Label1[0]->setText(sizeText(receivedPath()));
    Label1[1]->setText(match >= 0 ? sizeText(sentPath()) : QString());
    Label1[1]->setVisible(match >= 0);
    // The send list turns grey when there is no namesake; the empty sheet gives it its normal look
    // back.
    File1[1]->setStyleSheet(match >= 0 ? QString() : QStringLiteral("QListWidget { background-color: #c0c0c0; }"));
}

void frmComparator::Command1_Click(int index) {
    switch (index) {
    case 0:
        compare();
        break;
    case 1:
        update();
        break;
    case 2:
        readLists(true);
        break;
    case 3:
        done(QDialog::Rejected);
        break;
    case 4:
        recycle();
        break;
    default:
        break;
    }
}

void frmComparator::compare() {
    const QString received = receivedPath();
    const QString sent = sentPath();
    if (received.isEmpty() || sent.isEmpty())
        return;
    // The comparer is part of the program, so the compare window is always at hand.
    if (filesAreIdentical(received, sent)) {
        inform(QStringLiteral("Files Are Identical"));
        return;
    }
    // Returns only when the compare window has been left, since that window runs with exec().
    frmFileCompare::openComparing(this, received, sent);
}

void frmComparator::update() {
    const QString received = receivedPath();
    const QString sent = sentPath();
    if (received.isEmpty() || sent.isEmpty())
        return;
    if (!ask(QStringLiteral("OK To Overwrite The File In Send Directory '") + sent + QStringLiteral("'\n\n") +
             QStringLiteral("With The File From Receive Directory '") + received + QStringLiteral("'")))
        return;
    // Checked after the answer, because a file can disappear while the question stands open.
    if (!FileExists(sent) || !FileExists(received))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const UpdateOutcome outcome = replaceOriginalByModified(sent, received);
    // After a failure the lists and the editors stay as they are; the message below tells either
    // outcome.
    if (outcome == UpdateOutcome::Succeeded) {
        readLists(false);
        if (reloadEditorsShowing_)
            reloadEditorsShowing_(sent);
    }
    inform(updateMessage(outcome));
    QApplication::restoreOverrideCursor();
}

void frmComparator::recycle() {
    const QString received = receivedPath();
    if (received.isEmpty())
        return;
    if (!ask(QStringLiteral("OK To Send '") + received + QStringLiteral("' To Recycle Bin?")))
        return;
    // The shell's own confirmation is turned off because the operator has just been asked. Any
    // result other than 0 is a failure, and then the lists are not reread.
    if (deleteFilesByShell(shellAllowUndo | shellNoConfirmation | shellSilent, {received}) != 0) {
        platform::prompts().message(QStringLiteral("Could Not Recycle File"), platform::Buttons::Ok,
                                    platform::Icon::None, platform::programTitle());
        return;
    }
    readLists(true);
}

// QDialog calls this for Esc and for the close button of the title bar, so both leave the way Quit
// does. done() does not call reject() again, so there is no loop.
void frmComparator::reject() {
    Command1_Click(3);
}

void frmComparator::keyPressEvent(QKeyEvent* event) {
    forwardHelpKey(objectName(), *event);
    QDialog::keyPressEvent(event);
}

} // namespace lumvo::compare
