/*
 * Shows the transfer log as a table and carries out a logged transfer again. The constructor
 * builds the widgets and calls Form_Load, which turns each log line of the right shape into a row.
 * repeatAction takes the current row, looks its machine up in the main window's list, hides the
 * dialog and chooses the transfer by the action text. It reaches the main window only through
 * LogReplayLink, which TerminalLogReplay implements with the machine combo box and functions set
 * from outside. The window size is kept in the settings and written once per dialog, whichever way
 * it closes.
 */
#include "app/frmLogFile.h"

#include "app/frmTerminal.h"
#include "foundation/FileLines.h"
#include "foundation/TransferLog.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/DialogKeys.h"
#include "foundation/ui/DialogParts.h"
#include "platform/EventYield.h"
#include "platform/Prompts.h"
#include "platform/ui/WindowPlacement.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lumvo {

namespace {

// The settings and mainSize_ hold twips while widgets take pixels: divide when reading, multiply
// when storing.
constexpr int twipsPerPixel = 15;

void tell(const QString& text) {
    platform::prompts().message(text, platform::Buttons::Ok, platform::Icon::None, platform::programTitle());
}

// Removes the mark wherever it stands. Splitting "A - - B" at " - " leaves "- B" as the second
// field, and this makes it "B".
QString withoutDashSpace(QString text) {
    return text.remove(QStringLiteral("- "));
}

// The four fields of a log line, or none when the line has another shape. An empty last field does not count,
// and a path holding " - " gives more than four: such a line cannot be told apart from a forged one.
QStringList logFields(const QString& line) {
    // "M1 - Send File To CNC - /nc/a.nc - 10:15" gives four fields and is kept. Without the time,
    // but with the last " - " still there, the empty field is dropped, three remain and the line
    // is rejected.
    QStringList fields = line.split(QStringLiteral(" - "));
    if (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    return fields.size() == 4 ? fields : QStringList();
}

} // namespace

// The link is held by reference and must outlive the dialog.
frmLogFile::frmLogFile(LogReplayLink& link, const QSize& mainSize, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), link_(link), mainSize_(mainSize) {
    setObjectName(QStringLiteral("frmLogFile"));
    setModal(true);
    lvDragDrop = new QTreeWidget(this);
    lvDragDrop->setObjectName(QStringLiteral("lvDragDrop"));
    lvDragDrop->setHeaderLabels(
        {QStringLiteral("CNC"), QStringLiteral("Action"), QStringLiteral("Filename"), QStringLiteral("Date")});
    lvDragDrop->setRootIsDecorated(false);
    // Spares the view measuring each row of a long log; it holds only while all rows have the same
    // height.
    lvDragDrop->setUniformRowHeights(true);
    lvDragDrop->setAllColumnsShowFocus(true);
    lvDragDrop->header()->setSectionsClickable(true);
    lvDragDrop->header()->setStretchLastSection(false);
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    const char* captions[3] = {"Clear Logfile", "Repeat Action", "Cancel"};
    auto* row = new QHBoxLayout(Picture1);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    for (int i = 0; i < 3; ++i) {
        Command1[i] = new QPushButton(QString::fromLatin1(captions[i]), Picture1);
        Command1[i]->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the list
        // could then press one, Clear Logfile being the first.
        Command1[i]->setAutoDefault(false);
        row->addWidget(Command1[i]);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    row->addStretch();
    auto* column = new QVBoxLayout(this);
    column->addWidget(lvDragDrop, 1);
    column->addWidget(Picture1);
    // 674 by 308 pixels, which stays in force when Form_Load finds no log or no usable stored
    // size.
    resize(10110 / twipsPerPixel, 4620 / twipsPerPixel);

    // A click on a header fits that column. The signal comes only because the sections were made
    // clickable above.
    connect(lvDragDrop->header(), &QHeaderView::sectionClicked, lvDragDrop, &QTreeWidget::resizeColumnToContents);
    connect(lvDragDrop, &QTreeWidget::itemDoubleClicked, this, [this] { repeatAction(); });
    Form_Load();
}

void frmLogFile::Form_Load() {
    logPath_ = transferLogPath();
    lvDragDrop->clear();
    // Leaves before the busy pointer is set, so there is nothing to restore. Every path after that
    // call must reach the restore at the end.
    if (!QFile::exists(logPath_)) {
        setWindowTitle(QStringLiteral("0 Items In Logfile"));
        return;
    }
    dialog::busyMousePointer();
    // With nothing stored, a main window 800 pixels wide (12000 twips) gives 11800, or 786 pixels
    // after the integer division. That is saved as 11790, which loads as 786 again, so the window
    // does not shrink from one opening to the next.
    const int width =
        GetSettingX(QStringLiteral("Settings"), QStringLiteral("LFormW"), QString::number(mainSize_.width() - 200))
            .toInt();
    const int height =
        GetSettingX(QStringLiteral("Settings"), QStringLiteral("LFormH"), QString::number(mainSize_.height() - 200))
            .toInt();
    // A stored text that is not a number reads as 0 and leaves the size as it is. The minimum size
    // hint keeps a tiny stored size from hiding the buttons.
    if (width > 0 && height > 0)
        resize(qMax(width / twipsPerPixel, minimumSizeHint().width()),
               qMax(height / twipsPerPixel, minimumSizeHint().height()));
    platform::keepOnScreen(this);
    QFile log(logPath_);
    if (!log.open(QIODevice::ReadOnly)) {
        new QTreeWidgetItem(lvDragDrop, {QStringLiteral("Error Loading ") + logPath_});
    } else {
        const QByteArray bytes = log.readAll();
        // The rows are collected without a parent and handed over in one call, after which the
        // tree owns them; this avoids updating the view for every line.
        QList<QTreeWidgetItem*> items;
        // A line of another shape gets no row, so the title counts the rows shown and not the
        // lines in the file.
        forEachLine(bytes, [&items](QByteArrayView line) {
            const QStringList fields = logFields(QString::fromUtf8(line));
            if (fields.isEmpty())
                return;
            // The file stays as logged: the repeat must act on exactly that file.
            items << new QTreeWidgetItem(
                {fields[0].trimmed(), withoutDashSpace(fields[1]), fields[2], withoutDashSpace(fields[3])});
        });
        lvDragDrop->addTopLevelItems(items);
    }
    if (const int count = lvDragDrop->topLevelItemCount(); count > 0) {
        fitColumns();
        QTreeWidgetItem* last = lvDragDrop->topLevelItem(count - 1);
        // Makes the newest entry current, so Repeat Action without any further choice repeats the
        // last transfer.
        lvDragDrop->setCurrentItem(last);
        lvDragDrop->scrollToItem(last, QAbstractItemView::PositionAtBottom);
    }
    setWindowTitle(QStringLiteral("Log File %1 Entries...").arg(lvDragDrop->topLevelItemCount()));
    dialog::restoreMousePointer();
}

void frmLogFile::fitColumns() {
    for (int c = 0; c < lvDragDrop->columnCount(); ++c)
        lvDragDrop->resizeColumnToContents(c);
}

// The indexes follow the order of the captions in the constructor.
void frmLogFile::Command1_Click(int index) {
    switch (index) {
    case 0: {
        // Looked up again, as the file may have gone since the list was filled.
        if (!QFile::exists(logPath_)) {
            tell(QStringLiteral("Log File Does Not Exist"));
            return;
        }
        if (platform::prompts().message(QStringLiteral("Ok To Delete Logfile"), platform::Buttons::YesNo,
                                        platform::Icon::None, platform::programTitle()) != platform::Answer::Yes)
            return;
        QFile log(logPath_);
        // The viewer stays open with an empty list, where a repeat only reports that there are no
        // items. On failure the error text is read from the same QFile object, which holds the
        // reason.
        if (log.remove()) {
            lvDragDrop->clear();
            setWindowTitle(QStringLiteral("No Log File"));
        } else {
            tell(log.errorString());
        }
        return;
    }
    case 1:
        repeatAction();
        return;
    case 2:
        reject();
        return;
    }
}

void frmLogFile::repeatAction() {
    if (lvDragDrop->topLevelItemCount() == 0) {
        tell(QStringLiteral("No Items In Log File"));
        return;
    }
    QTreeWidgetItem* entry = lvDragDrop->currentItem();
    if (!entry)
        entry = lvDragDrop->topLevelItem(lvDragDrop->topLevelItemCount() - 1);
    const QString machine = entry->text(0);
    const QStringList machines = link_.visibleMachines();
    // The first alias that matches without regard to case wins: a logged "mill1" finds "MILL1".
    int place = -1;
    for (int i = 0; i < machines.size() && place < 0; ++i) {
        if (machines[i].compare(machine, Qt::CaseInsensitive) == 0)
            place = i;
    }
    if (place < 0) {
        tell(QStringLiteral("Cant Find That CNC In The List"));
        dialog::busyMousePointer();
        link_.chooseMachine();
        dialog::restoreMousePointer();
    } else if (place != link_.visibleMachine()) {
        link_.selectVisibleMachine(place);
    }
    platform::yieldEventsNow();
    // This is the column text, already stripped of "- ", so a text compared with it below must not
    // contain that mark.
    const QString action = entry->text(1);
    const QString file = entry->text(2);
    // Takes the viewer off the screen before the transfer starts. The object lives on until this
    // method returns, because exec() in viewLog cannot return earlier, and accept() at the end
    // still finds the hidden window's size to save.
    hide();
    platform::yieldEventsNow();
    // A send's end line ("Send File To CNC : Cancelled At 31 %") repeats that send as its first line does.
    if (action == QLatin1String("Send File To CNC") || action.startsWith(QLatin1String("Send File To CNC : "))) {
        if (file == link_.currentWindowFile())
            link_.sendCurrentWindow(file);
        else
            link_.sendFileNoWindow(file);
    } else if (action.startsWith(QLatin1String("File Received From CNC"))) { // a stopped one too
        link_.receiveFileToDisk(file);
    } else if (action.contains(QLatin1String("FTP Upload"))) {
        // The FTP entries are recognised by words anywhere in the action, the two kinds above by
        // how it begins.
        link_.startFtp(QStringLiteral("U"), file);
    } else if (action.contains(QLatin1String("FTP Download"))) {
        link_.startFtp(QStringLiteral("D"), file);
    } else {
        tell(QStringLiteral("Unable To Do This"));
    }
    accept();
}

// Closing by the window's close button passes through closeEvent and then, by way of QDialog,
// through done. The flag makes the first call the one that stores.
void frmLogFile::saveSize() {
    if (sizeSaved_)
        return;
    sizeSaved_ = true;
    SaveSettingX(QStringLiteral("Settings"), QStringLiteral("LFormW"), QString::number(width() * twipsPerPixel));
    SaveSettingX(QStringLiteral("Settings"), QStringLiteral("LFormH"), QString::number(height() * twipsPerPixel));
}

void frmLogFile::closeEvent(QCloseEvent* event) {
    saveSize();
    QDialog::closeEvent(event);
}

// Accept, reject and Escape all end here, so the size is saved even when no close event comes.
void frmLogFile::done(int result) {
    saveSize();
    QDialog::done(result);
    platform::yieldEventsNow();
}

void frmLogFile::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The newest entry in view once the list has its size.
    if (QTreeWidgetItem* current = lvDragDrop->currentItem())
        lvDragDrop->scrollToItem(current, QAbstractItemView::PositionAtBottom);
}

// F1 is passed on with the object name set in the constructor, so changing that name changes what
// the help receives. Other keys keep their dialog meaning, such as Escape to cancel.
void frmLogFile::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        forwardHelpKey(objectName(), *event);
        return;
    }
    QDialog::keyPressEvent(event);
}

// The main window's pixels become twips here, as the constructor expects: 800 by 600 turns into
// 12000 by 9000.
void viewLog(frmTerminal& terminal, LogReplayLink& link) {
    frmLogFile viewer(link, QSize(terminal.width() * twipsPerPixel, terminal.height() * twipsPerPixel), &terminal);
    viewer.exec();
}

// Nothing may be filtered or sorted here, since repeatAction hands the position in this list back
// to selectVisibleMachine as the combo box index.
QStringList TerminalLogReplay::visibleMachines() const {
    QStringList names;
    const QComboBox* list = terminal_.controls().cmbCNCVisible;
    for (int i = 0; i < list->count(); ++i)
        names << list->itemText(i);
    return names;
}

int TerminalLogReplay::visibleMachine() const {
    return terminal_.controls().cmbCNCVisible->currentIndex();
}

void TerminalLogReplay::selectVisibleMachine(int place) {
    terminal_.controls().cmbCNCVisible->setCurrentIndex(place);
}

// Calling an empty std::function throws, so this and the methods below test theirs first and do
// nothing when it is not set.
void TerminalLogReplay::chooseMachine() {
    if (chooseMachineWindow)
        chooseMachineWindow();
}

// Without the function the path is empty, so a logged path that is not empty does not match and
// its file is sent from disk.
QString TerminalLogReplay::currentWindowFile() const {
    return currentFilePath ? currentFilePath() : QString();
}

void TerminalLogReplay::sendCurrentWindow(const QString& file) {
    if (sendWindow)
        sendWindow(file);
}

void TerminalLogReplay::sendFileNoWindow(const QString& file) {
    if (sendFromDisk)
        sendFromDisk(file);
}

void TerminalLogReplay::receiveFileToDisk(const QString& file) {
    if (receiveFile)
        receiveFile(file);
}

void TerminalLogReplay::startFtp(const QString& direction, const QString& file) {
    if (ftpLaunch)
        ftpLaunch(direction, file);
}

} // namespace lumvo
