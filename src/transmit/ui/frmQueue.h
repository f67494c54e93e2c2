#pragma once
// The queue window "DNC File Queue": the current machine's send queue as a working copy. Add, Del, Reset,
// Repeat, Load and drag and drop change only the list; Loop and Load write the loop count at once; the list
// and the delete-or-keep choice reach the machine section through storeQueue, at DNC and when the window
// closes after one of the seven Command1 buttons was pressed (programState().queueFormActive), so that the
// window closing after a run never overwrites what the run's clean-up wrote.
//
// The list `lvDragDrop` reorders by dragging: an entry dropped on another goes just before it, one dropped
// below the last goes last. Qt's own item move is off; only a drag that started in this list and is still
// going moves anything.

#include "transmit/SendQueue.h"

#include <QDialog>
#include <QPersistentModelIndex>
#include <QTreeWidget>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace lumvo {

class QueueList final : public QTreeWidget {
    Q_OBJECT
public:
    explicit QueueList(QWidget* parent = nullptr);

    // The drag as the list reports it; positions in the viewport's pixels.
    void OLEStartDrag();
    void OLEDragOver(const QPoint& position);
    void OLEDragDrop(const QPoint& position, bool fromThisList);
    void OLECompleteDrag();

    QLabel* marker() const { return picL_; }
    bool dragging() const { return dragging_; }

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The entry under the point (by its row), and with none there whether the point lies below the last one.
    std::optional<int> rowAt(const QPoint& position, bool* belowLast) const;

    QLabel* picL_ = nullptr;
    QPersistentModelIndex draggedItem_;
    bool dragging_ = false;
};

class frmQueue final : public QDialog {
    Q_OBJECT
public:
    // sendQueue runs the machine's queue (the main window's run) and returns when it has ended.
    explicit frmQueue(std::function<void()> sendQueue, QWidget* parent = nullptr);

    QueueList* lvDragDrop = nullptr;
    QWidget* Picture1 = nullptr;
    // Add 0, Del 1, Repeat 2, DNC 3, Quit 4, Reset 5, Loop 6; Load and Save.
    QPushButton* Command1[7] = {};
    QPushButton* Command2[2] = {};
    QComboBox* Combo1 = nullptr;

    void storeQueue();
    // The buttons that need entries: Del, Repeat, DNC, Reset, Save and Loop.
    void setEntryButtonsEnabled(bool enabled);
    void setQueueCaption();

    void Command1_Click(int index);
    void Command2_Click(int index);

    QList<QueueEntry> entries() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void addRow(const QueueEntry& entry);
    void fill(const QList<QueueEntry>& entries);
    // The one-line input dialog: the answer, empty when cancelled.
    QString askCount(const QString& question, const QString& value);
    void add();
    void deleteEntry();
    void reset();
    void repeat();
    void loop();
    void dnc();
    void load();
    void save();

    std::function<void()> sendQueue_;
    bool restoring_ = false;
};

} // namespace lumvo
