/*
 * Presents a machine's send queue as a two-column list, lets the user change it, and hands it to a
 * run. The constructor reads the entries from the machine section, and from then on the list
 * widget is the sole copy that `entries()` reads back for storing or saving. Reordering is done by
 * `QueueList`, which moves the row itself on a drop. Whether `storeQueue` writes anything hangs on
 * `programState().queueFormActive`: the Command1 buttons set it, and `dnc()` clears it once the
 * run has returned. The loop count is not held in the window but read from the section each time
 * it is needed.
 */
#include "transmit/ui/frmQueue.h"

#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/ValueReaders.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "foundation/modText.h"
#include "foundation/ui/DialogKeys.h"
#include "machines/ui/frmChangeNameCNC.h"
#include "platform/Prompts.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace lumvo {

namespace {

// Window sizes are stored in twips and divided by this on the way in, so a stored 9000 is 600
// pixels. The division is whole-number: 100 twips become 6 pixels and 80 become 5.
constexpr int twipsPerPixel = 15;
constexpr int edgeTwips = 100; // a drag this near the list's top or bottom scrolls it one line per movement
constexpr int markerSize = 16;

// Looked up at each use rather than kept, so reads and writes go to the section that is current at
// that moment.
QString section() {
    return programState().machineSection;
}

void inform(const QString& text, platform::Icon icon = platform::Icon::Information) {
    platform::prompts().message(text, platform::Buttons::Ok, icon, platform::programTitle());
}

bool askYesNo(const QString& text) {
    return platform::prompts().message(text, platform::Buttons::YesNo, platform::Icon::Question,
                                       platform::programTitle()) == platform::Answer::Yes;
}

// With no main window link the result is empty, which the callers treat like a cancelled choice.
QString chooseFile(const QString& purpose, const QString& title) {
    auto* link = mainWindowLink();
    return link ? link->OpenCNCFile(purpose, title) : QString();
}

// An arrowhead pointing right, in the blues of the marker, on a clear ground.
QPixmap markerPicture() {
    QPixmap picture(markerSize, markerSize);
    // A new pixmap has undefined contents, so it must be cleared before the arrow is painted over
    // it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(2, 1);
    arrow.lineTo(15, 8);
    arrow.lineTo(2, 15);
    arrow.lineTo(6, 8);
    arrow.closeSubpath();
    QLinearGradient blues(0, 0, 0, markerSize);
    blues.setColorAt(0, QColor(8, 107, 214));
    blues.setColorAt(1, QColor(8, 140, 231));
    painter.fillPath(arrow, blues);
    return picture;
}

// Only the path is edited in place; the count goes through Repeat.
class PathOnlyDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Returning no editor for column 1 makes the view leave that cell alone, even though the item
    // as a whole carries the editable flag.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        return index.column() == 0 ? QStyledItemDelegate::createEditor(parent, option, index) : nullptr;
    }
};

} // namespace

QueueList::QueueList(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("lvDragDrop"));
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("Filename"), QStringLiteral("DNC Repeat Count")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    // The view does not take ownership of a delegate; the parent given here is what deletes it.
    setItemDelegate(new PathOnlyDelegate(this));
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false);
    setAutoScroll(false); // the list scrolls itself near its edges, one line per movement

    // The marker is a child of the viewport, so it shares the coordinates of `visualItemRect` and
    // of the drag positions and needs no conversion.
    picL_ = new QLabel(viewport());
    picL_->setObjectName(QStringLiteral("picL"));
    picL_->setPixmap(markerPicture());
    picL_->setFixedSize(markerSize, markerSize);
    // The marker lies over the rows, so the mouse must reach the list through it.
    picL_->setAttribute(Qt::WA_TransparentForMouseEvents);
    picL_->hide();
}

// Returns the row at the height of the point. Without one, `belowLast` tells a point under the
// last row, where a drop appends, from an empty list or a point above the rows, where nothing can
// land. Comparing with the last row's top is enough, because a point on that row has already
// returned.
std::optional<int> QueueList::rowAt(const QPoint& position, bool* belowLast) const {
    *belowLast = false;
    // The row decides, wherever across it the point lies.
    if (const QModelIndex index = indexAt(QPoint(1, position.y())); index.isValid())
        return index.row();
    const int count = topLevelItemCount();
    if (count == 0)
        return std::nullopt;
    *belowLast = position.y() > visualItemRect(topLevelItem(count - 1)).top();
    return std::nullopt;
}

void QueueList::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    // The path takes 0.7 of the list, the count 0.3, each less 80 twips.
    const int margin = 80 / twipsPerPixel;
    // A list 1000 pixels wide gives 700 - 5 = 695 for the path and 300 - 5 = 295 for the count.
    // The lower bound of 0 keeps a very narrow list from asking for a negative width.
    setColumnWidth(0, std::max(0, int(width() * 0.7) - margin));
    setColumnWidth(1, std::max(0, int(width() * 0.3) - margin));
}

// Remembers the selected row as a persistent index, which follows the row if others move and turns
// invalid if it is removed. With nothing selected `dragging_` stays false and `startDrag` gives
// up.
void QueueList::OLEStartDrag() {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    draggedItem_ = selected.isEmpty() ? QPersistentModelIndex() : QPersistentModelIndex(indexFromItem(selected[0]));
    dragging_ = draggedItem_.isValid();
}

// Scrolls near an edge, then puts the marker where the entry would land. The edge is 100 / 15 = 6
// pixels, so in a viewport 300 high a point at 6 or less scrolls up and one at 294 or more scrolls
// down.
void QueueList::OLEDragOver(const QPoint& position) {
    const int edge = edgeTwips / twipsPerPixel;
    if (position.y() <= edge)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (position.y() >= viewport()->height() - edge)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);

    // The row is looked up after the scrolling, since the step may have put another row under the
    // pointer.
    bool belowLast = false;
    const std::optional<int> row = rowAt(position, &belowLast);
    int landing = 0; // the top of the row the entry would go before
    if (row) {
        landing = visualItemRect(topLevelItem(*row)).top();
    } else if (belowLast) {
        landing = visualItemRect(topLevelItem(topLevelItemCount() - 1)).bottom() + 1;
    } else {
        // Neither on a row nor below one: there is no landing place to show.
        picL_->hide();
        return;
    }
    // Centres the marker on the landing edge and keeps it inside the viewport. A row top at 40
    // gives 32; a row top at 0 gives -8, raised to 0. The inner maximum keeps the upper bound from
    // falling below the lower one, which `std::clamp` requires.
    const int top = std::clamp(landing - markerSize / 2, 0, std::max(0, viewport()->height() - markerSize));
    picL_->move(0, top);
    picL_->show();
    picL_->raise();
}

// Carries out the move for a drop. A foreign drag, a drag that is over or a dragged row that no
// longer exists leaves the list as it was, and so does an empty answer from `queueDropIndex`.
void QueueList::OLEDragDrop(const QPoint& position, bool fromThisList) {
    if (!fromThisList || !dragging_ || !draggedItem_.isValid())
        return;
    bool belowLast = false;
    const std::optional<int> row = rowAt(position, &belowLast);
    const int dragged = draggedItem_.row();
    const std::optional<int> landing = queueDropIndex(topLevelItemCount(), dragged, row, belowLast);
    if (!landing)
        return;
    // Taking the item out hands it to this method and shortens the list before the insertion, so
    // `landing` must be an index that no longer counts the dragged row. With rows A, B, C, putting
    // A just before C needs index 1, not 2. The removal also invalidates `draggedItem_`, so a
    // second drop of the same drag does nothing.
    QTreeWidgetItem* item = takeTopLevelItem(dragged);
    insertTopLevelItem(*landing, item);
    setCurrentItem(item);
    item->setSelected(true);
}

// Runs after a drop and after an abandoned drag alike, so no state from one drag reaches the next.
void QueueList::OLECompleteDrag() {
    dragging_ = false;
    draggedItem_ = QPersistentModelIndex();
    picL_->hide();
}

// Replaces the view's own version, which would remove the selected rows after a move action and so
// delete the entry that `OLEDragDrop` has just placed.
void QueueList::startDrag(Qt::DropActions) {
    OLEStartDrag();
    if (!dragging_)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeData(selectedItems()));
    // Blocks until the drag is dropped or cancelled; the enter, move and drop handlers run inside
    // this call, while `dragging_` is true.
    drag->exec(Qt::MoveAction);
    OLECompleteDrag();
}

// The source is the widget that began the drag and is null for one from another program, so
// comparing it with this list turns away outside drags.
void QueueList::dragEnterEvent(QDragEnterEvent* event) {
    if (event->source() == this && dragging_)
        event->acceptProposedAction();
    else
        event->ignore();
}

// The base class is not called; scrolling and the landing mark come from `OLEDragOver` alone.
void QueueList::dragMoveEvent(QDragMoveEvent* event) {
    if (event->source() != this || !dragging_) {
        event->ignore();
        return;
    }
    OLEDragOver(event->position().toPoint());
    event->acceptProposedAction();
}

// Hides the mark but keeps `dragging_` set, because the pointer may come back into the list during
// the same drag.
void QueueList::dragLeaveEvent(QDragLeaveEvent* event) {
    picL_->hide();
    event->accept();
}

// The base class is left out on purpose: it would insert a copy decoded from the mime data beside
// the row that `OLEDragDrop` moves.
void QueueList::dropEvent(QDropEvent* event) {
    const bool fromHere = event->source() == this;
    OLEDragDrop(event->position().toPoint(), fromHere);
    if (fromHere)
        event->acceptProposedAction();
    else
        event->ignore();
    picL_->hide();
}

frmQueue::frmQueue(std::function<void()> sendQueue, QWidget* parent)
    : QDialog(parent), sendQueue_(std::move(sendQueue)) {
    setObjectName(QStringLiteral("frmQueue"));
    setWindowTitle(QStringLiteral("DNC File Queue"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    if (parent)
        setWindowIcon(parent->windowIcon());

    lvDragDrop = new QueueList(this);
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setMinimumHeight(585 / twipsPerPixel);
    // The table order is the order on the bar, while the subscript is the index given to the click
    // handler. Reset stands third but is index 5, so buttons can be rearranged here without
    // touching the `switch`.
    const struct {
        QPushButton** button;
        const char* name;
        const char* caption;
        const char* tip;
    } buttons[] = {
        {&Command1[0], "Command1(0)", "Add", "Add File To Queue"},
        {&Command1[1], "Command1(1)", "Del", "Delete File From Queue"},
        {&Command1[5], "Command1(5)", "Reset", "Delete All From Queue"},
        {&Command1[2], "Command1(2)", "Repeat", "Set File Repeat Count"},
        {&Command1[6], "Command1(6)", "Loop", "Set Queue Loop Count"},
        {&Command1[3], "Command1(3)", "DNC", "DNC Queue"},
        {&Command2[0], "Command2(0)", "Load", "Load Queue From Disk"},
        {&Command2[1], "Command2(1)", "Save", "Save Queue To Disk"},
        {&Command1[4], "Command1(4)", "Quit", "Quit"},
    };
    auto* bar = new QHBoxLayout(Picture1);
    bar->setContentsMargins(4, 4, 4, 4);
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.caption), Picture1);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setToolTip(QString::fromLatin1(b.tip));
        // Without this, Enter in the dialog could press one of the buttons.
        button->setAutoDefault(false);
        // As narrow as the caption allows: nine buttons and the choice share the bottom bar.
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 24);
        bar->addWidget(button);
        *b.button = button;
    }
    Combo1 = new QComboBox(Picture1);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    bar->addWidget(Combo1);
    bar->addStretch(1);
    // The index is captured by value, so each button keeps its own number after the loop has
    // ended.
    for (int i = 0; i < 7; ++i)
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    for (int i = 0; i < 2; ++i)
        connect(Command2[i], &QPushButton::clicked, this, [this, i] { Command2_Click(i); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(lvDragDrop, 1);
    layout->addWidget(Picture1);

    // An edited path that is left empty keeps the old one: an empty key would end the queue at the next load.
    connect(lvDragDrop, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column != 0 || restoring_)
            return;
        // Both branches below change the item and so raise `itemChanged` again; the flag makes
        // that inner call return at once. The user role holds the last accepted path: if "A.NC" is
        // edited to blanks, the text goes back to "A.NC".
        restoring_ = true;
        if (item->text(0).trimmed().isEmpty())
            item->setText(0, item->data(0, Qt::UserRole).toString());
        else
            item->setData(0, Qt::UserRole, item->text(0));
        restoring_ = false;
    });

    // The position in this list is the value stored as the queue type, 0 for delete and 1 for
    // keep, so the order must not change.
    Combo1->addItems({QStringLiteral("Delete From Queue After DNC"), QStringLiteral("Keep In Queue After DNC")});

    // Design size, then the stored one; the smallest the window may be, or more when the fonts need it.
    setMinimumSize(layout->minimumSize().expandedTo(QSize(10200 / twipsPerPixel, 3000 / twipsPerPixel)));
    // These design sizes, 724 by 517 pixels, remain when a stored value does not read as a number.
    // The bounds of 0 and 1e6 keep the conversion to `int` within range. A stored width of 9000
    // asks for 600 pixels, but the minimum of 10200 / 15 = 680 wins.
    int width = 10860;
    int height = 7755;
    if (const auto w = wholeTextNumber(GetSettingX(QStringLiteral("Settings"), QStringLiteral("queueWidth"), 9000)))
        width = int(std::clamp(*w, 0.0, 1e6));
    if (const auto h = wholeTextNumber(GetSettingX(QStringLiteral("Settings"), QStringLiteral("queueHeight"), 6000)))
        height = int(std::clamp(*h, 0.0, 1e6));
    resize(width / twipsPerPixel, height / twipsPerPixel);
    platform::keepOnScreen(this);

    fill(readMachineQueue(section()));
    const auto type = wholeTextRounded(GetSettingX(section(), QStringLiteral("QueueType"), QStringLiteral("1")));
    // A stored value other than 0 or 1 leaves the box with no choice, index -1, and that is what
    // `storeQueue` passes on until the user picks one.
    Combo1->setCurrentIndex(type && (*type == 0 || *type == 1) ? int(*type) : -1);
    setQueueCaption();
}

// Constructing the item with the list as parent appends it. The path goes into the user role as
// well, so that the edit handler has something to restore. The queue limit is not checked here;
// `add()` does that before calling.
void frmQueue::addRow(const QueueEntry& entry) {
    auto* item = new QTreeWidgetItem(lvDragDrop, {entry.path, entry.count});
    item->setData(0, Qt::UserRole, entry.path);
    item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
}

void frmQueue::fill(const QList<QueueEntry>& entries) {
    // Keeps the `itemChanged` handler quiet while the rows are being built.
    restoring_ = true;
    lvDragDrop->clear();
    for (const QueueEntry& entry : entries)
        addRow(entry);
    restoring_ = false;
    setEntryButtonsEnabled(lvDragDrop->topLevelItemCount() > 0);
}

// Reads the rows from top to bottom, so the result has the order left by dragging and the paths as
// last edited.
QList<QueueEntry> frmQueue::entries() const {
    QList<QueueEntry> list;
    for (int i = 0; i < lvDragDrop->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lvDragDrop->topLevelItem(i);
        list.append({item->text(0), item->text(1)});
    }
    return list;
}

// Add, Load and Quit are left out, since they make sense with an empty list. Callers pass whether
// rows exist, and must call this again after changing the number of rows.
void frmQueue::setEntryButtonsEnabled(bool enabled) {
    for (QPushButton* button : {Command1[1], Command1[2], Command1[3], Command1[5], Command2[1], Command1[6]})
        button->setEnabled(enabled);
}

// Reads the loop count back from the section, so it has to be called after `QueueRepeat` is
// written, not before.
void frmQueue::setQueueCaption() {
    setWindowTitle(QStringLiteral("DNC File Queue: [Loop Count ") +
                   QString::number(queueLoopCount(machineQueueRepeat(section()))) + QStringLiteral("]"));
}

// Writes list and choice to the machine section, but does nothing until a Command1 button has set
// the flag. The bar is disabled and the wait cursor shown while writing; both must be undone on
// any path added here.
void frmQueue::storeQueue() {
    if (!programState().queueFormActive)
        return;
    Picture1->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    storeMachineQueue(section(), entries(), Combo1->currentIndex());
    QApplication::restoreOverrideCursor();
    Picture1->setEnabled(true);
}

void frmQueue::Command1_Click(int index) {
    // Set before the choice is carried out, because Quit closes the window inside the `switch` and
    // the closing stores the list only with the flag set.
    programState().queueFormActive = true;
    switch (index) {
    case 0:
        return add();
    case 1:
        return deleteEntry();
    case 2:
        return repeat();
    case 3:
        return dnc();
    case 4:
        close();
        return;
    case 5:
        return reset();
    case 6:
        return loop();
    default:
        return;
    }
}

// Does not set `queueFormActive`, so Load and Save by themselves do not cause the list to be
// written at closing.
void frmQueue::Command2_Click(int index) {
    if (index == 0)
        load();
    else
        save();
}

QString frmQueue::askCount(const QString& question, const QString& value) {
    frmChangeNameCNC dialog(this);
    dialog.setWindowTitle(question);
    dialog.Label1->setText(question);
    dialog.Text1->setText(value);
    // The answer comes back through shared program state. Clearing it first keeps an answer left
    // by an earlier dialog from being taken for this one after a cancel.
    programState().dialogResult.clear();
    dialog.exec();
    return programState().dialogResult;
}

// Takes one file or several from a single choice and appends them with a count of 1. The limit is
// checked before the dialog opens and again for each file, as one choice may bring more files than
// there is room for.
void frmQueue::add() {
    if (lvDragDrop->topLevelItemCount() >= maxQueueEntries) {
        inform(QStringLiteral("Maximum In Queue Is ") + QString::number(maxQueueEntries));
        return;
    }
    const QString answer = chooseFile(QStringLiteral("Que"), QStringLiteral("Add File To Queue"));
    if (answer.isEmpty())
        return;
    QStringList files;
    if (answer.contains(QChar(0))) {
        // Several files arrive as one text parted by null characters, the folder first and then
        // bare names. The split list is read from index 1: with `parts` at 3, entry 1 is the
        // folder and entries 2 and 3 are names, giving two full paths.
        const int parts = splitIntoList(answer, QString(QChar(0)));
        const QStringList list = programState().splitList;
        const QString folder = AddDirSep(QString(list.value(1)));
        for (int i = 2; i <= parts; ++i)
            files << folder + list.value(i);
    } else {
        files << answer;
    }
    // Taken in order while there is room: the run and the stored keys hold 50 entries.
    bool full = false;
    QTreeWidgetItem* last = nullptr;
    // With two places left and three files chosen, two are added and the third sets `full`; the
    // message then follows once the new rows are in place.
    for (const QString& file : files) {
        if (lvDragDrop->topLevelItemCount() >= maxQueueEntries) {
            full = true;
            break;
        }
        addRow({file, QStringLiteral("1")});
        last = lvDragDrop->topLevelItem(lvDragDrop->topLevelItemCount() - 1);
    }
    if (last) {
        lvDragDrop->setCurrentItem(last);
        last->setSelected(true);
    }
    setEntryButtonsEnabled(lvDragDrop->topLevelItemCount() > 0);
    if (full)
        inform(QStringLiteral("Maximum In Queue Is ") + QString::number(maxQueueEntries));
}

// The conditions are tested in order, so the question is put only when there is a selected entry
// to delete.
void frmQueue::deleteEntry() {
    const QList<QTreeWidgetItem*> selected = lvDragDrop->selectedItems();
    if (lvDragDrop->topLevelItemCount() > 0 && !selected.isEmpty() &&
        askYesNo(QStringLiteral("Ok To Delete Entry ?"))) {
        // Deleting the item also takes it out of the list. The row that then becomes current is
        // selected, so that Del can be pressed again straight away.
        delete selected[0];
        if (QTreeWidgetItem* now = lvDragDrop->currentItem())
            now->setSelected(true);
    }
    setEntryButtonsEnabled(lvDragDrop->topLevelItemCount() > 0);
}

// Empties the list but leaves the loop count in the section untouched.
void frmQueue::reset() {
    if (lvDragDrop->topLevelItemCount() > 0 && askYesNo(QStringLiteral("Ok To Delete All Entries ?")))
        lvDragDrop->clear();
    setEntryButtonsEnabled(lvDragDrop->topLevelItemCount() > 0);
}

void frmQueue::repeat() {
    const QList<QTreeWidgetItem*> selected = lvDragDrop->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* item = selected[0];
    // Without a usable count the old text stays. The new text goes into column 1, which the
    // `itemChanged` handler ignores.
    if (const auto count = typedCount(askCount(QStringLiteral("Enter File Transfer Repeat Count"), item->text(1))))
        item->setText(1, *count);
}

void frmQueue::loop() {
    if (lvDragDrop->topLevelItemCount() == 0)
        return;
    // The dialog opens with the current count, passed through `queueLoopCount` just as the caption
    // shows it.
    const QString now = QString::number(queueLoopCount(machineQueueRepeat(section())));
    if (const auto count = typedCount(askCount(QStringLiteral("Enter Total Queue Repeat Count"), now)))
        SaveSettingX(section(), QStringLiteral("QueueRepeat"), *count);
    setQueueCaption();
}

// Stores the queue, runs it with the window hidden, then closes. An empty list is still stored
// before the early return, so a queue that was emptied is empty in the section too.
void frmQueue::dnc() {
    storeQueue();
    if (lvDragDrop->topLevelItemCount() == 0)
        return;
    hide();
    storeQueue();
    if (sendQueue_)
        sendQueue_();
    // Must come after the run and before `close()`: the close event calls `storeQueue`, which
    // returns at once when the flag is false.
    programState().queueFormActive = false;
    close();
}

// Replaces the whole list with the file's entries. A cancelled choice or a file that does not
// exist changes nothing.
void frmQueue::load() {
    const QString answer = chooseFile(QStringLiteral("QueueSend"), QStringLiteral("Choose Queue File Name To Load"));
    if (answer.isEmpty() || !FileExists(answer))
        return;
    const QueueFile file = readQueueFile(answer);
    fill(file.entries);
    // The loop count goes straight to the section, and before the caption is set, because the
    // caption is built from the stored value.
    SaveSettingX(section(), QStringLiteral("QueueRepeat"), file.loopCount);
    setQueueCaption();
}

void frmQueue::save() {
    const QString answer = chooseFile(QStringLiteral("QueueReceive"), QStringLiteral("Choose Queue File Name To Save"));
    if (answer.isEmpty())
        return;
    QString error;
    // The rows come from the window but the loop count from the section, where Loop and Load put
    // it. On failure the text in `error` is shown; the machine section is not written either way.
    if (!writeQueueFile(answer, entries(), machineQueueRepeat(section()), &error))
        inform(error, platform::Icon::None);
}

void frmQueue::closeEvent(QCloseEvent* event) {
    storeQueue();
    // The size is saved even when `storeQueue` returned early. Pixels are turned back into twips,
    // 680 into 10200, to match the division in the constructor.
    SaveSettingX(QStringLiteral("Settings"), QStringLiteral("queueWidth"), QString::number(width() * twipsPerPixel));
    SaveSettingX(QStringLiteral("Settings"), QStringLiteral("queueHeight"), QString::number(height() * twipsPerPixel));
    QDialog::closeEvent(event);
}

void frmQueue::keyPressEvent(QKeyEvent* event) {
    forwardHelpKey(objectName(), *event);
    // Esc is the close box: the closing stores the list (after a press) and the window size.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace lumvo
