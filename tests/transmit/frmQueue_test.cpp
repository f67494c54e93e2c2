// The queue window offscreen: its buttons against the machine section, with scripted prompts, a scripted file
// dialog and the count dialog answered by the modal driver; the list's drag and drop by its drag reports.
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "support/CutCaptions.h"
#include "support/ModalDriver.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "transmit/SendQueue.h"
#include "transmit/ui/frmQueue.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace lumvo;
using platform::Answer;

namespace {

// The window reads its list and settings when it is built, so a test stores the queue first and
// makes the window afterwards. Answers for prompts, file dialogs and the count dialog are queued
// before the button handler is called, because the handler returns only when its dialogs are done.
class QueueWindowTest : public ::testing::Test {
public:
    // The flag belongs to the shared program state and could still be up from an earlier test.
    QueueWindowTest() { programState().queueFormActive = false; }
    // Raises the flag just for the write and lowers it again, so that a window made next does not
    // find it already up.
    void store(const QList<QueueEntry>& entries) {
        programState().queueFormActive = true;
        storeMachineQueue("Machine1", entries, 1);
        programState().queueFormActive = false;
    }
    // Gives each entry as file name and count, such as "A.nc 1", so one comparison covers order,
    // names and counts.
    static QStringList rows(const frmQueue& window) {
        QStringList list;
        for (const QueueEntry& e : window.entries())
            list << e.path.section('/', -1) + ' ' + e.count;
        return list;
    }
    // Returns an empty string unless exactly one row is selected, so comparing with a file name
    // also checks that no second row is selected.
    static QString selected(const frmQueue& window) {
        const auto items = window.lvDragDrop->selectedItems();
        return items.size() == 1 ? items[0]->text(0).section('/', -1) : QString();
    }
    // Answers the next count dialog with the text typed, or cancels it (nullopt); returns what it offered.
    void answerCount(std::optional<QString> typed, QString* offered = nullptr, QString* question = nullptr) {
        // Queues a step for the modal driver, which runs it on the dialog that the next button
        // press opens. The two pointers are kept until then, so the strings they point to must
        // outlive that press.
        driver.then([typed, offered, question](QWidget* dialog) {
            // Read before the new text is typed, as setText would replace the count the dialog
            // offered.
            if (offered)
                *offered = dialog->findChild<QLineEdit*>("Text1")->text();
            if (question)
                *question = dialog->findChild<QLabel*>("Label1")->text();
            if (!typed) {
                dialog->findChild<QPushButton*>("Command1(1)")->click();
                return;
            }
            dialog->findChild<QLineEdit*>("Text1")->setText(*typed);
            dialog->findChild<QPushButton*>("Command1(0)")->click();
        });
    }
    // Returns the state of the Del button and checks that the five others that need entries agree
    // with it, so one result speaks for six buttons. A button that differs is reported by its
    // object name and the test goes on.
    bool entryButtonsEnabled(const frmQueue& w) const {
        const bool del = w.Command1[1]->isEnabled();
        for (QPushButton* b : {w.Command1[2], w.Command1[3], w.Command1[5], w.Command1[6], w.Command2[1]})
            EXPECT_EQ(b->isEnabled(), del) << b->objectName().toStdString();
        return del;
    }

    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow mainWindow;
    test::ModalDriver driver;
};

} // namespace

TEST_F(QueueWindowTest, TheButtonsThatNeedEntriesFollowTheList) {
    frmQueue window({});
    EXPECT_EQ(window.windowTitle(), "DNC File Queue: [Loop Count 1]");
    EXPECT_FALSE(entryButtonsEnabled(window));
    // Adding files, loading a queue file and quitting make sense with an empty list, so these
    // three stay enabled.
    for (QPushButton* b : {window.Command1[0], window.Command2[0], window.Command1[4]})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_EQ(window.Command1[3]->text(), "DNC");
    EXPECT_EQ(window.Command1[3]->toolTip(), "DNC Queue");
    EXPECT_EQ(window.Combo1->count(), 2);
    EXPECT_EQ(window.Combo1->currentText(), "Keep In Queue After DNC");

    mainWindow.fileDialogAnswers = {"/nc/A.nc"};
    window.Command1_Click(0);
    EXPECT_TRUE(entryButtonsEnabled(window));
    prompts.answer(Answer::Yes);
    window.Command1_Click(5);
    EXPECT_FALSE(entryButtonsEnabled(window));
}

// The list holds 50 entries at most. With 48 present and five chosen, the first two are taken and
// the box reports the limit; with 50 present the box comes at once and the file dialog is not
// opened.
TEST_F(QueueWindowTest, AddTakesOneOrSeveralFilesWhileThereIsRoom) {
    const struct {
        const char* what;
        int before;
        // What the file dialog returns: a full path for one file, or the folder followed by the
        // file names, separated by null characters, for several. Empty means cancelled. A folder
        // that already ends with a slash must not get a second one, so "/" and A.nc give /A.nc.
        QString answer;
        QStringList added;
        // Whether the limit box is expected.
        bool full;
        // Whether the file dialog is expected to open.
        bool asked;
    } cases[] = {
        {"one", 0, "/nc/A.nc", {"/nc/A.nc"}, false, true},
        {"several", 0, QString("/nc") + QChar(0) + "A.nc" + QChar(0) + "B.nc", {"/nc/A.nc", "/nc/B.nc"}, false, true},
        {"several from a folder that ends with /",
         1,
         QString("/") + QChar(0) + "A.nc" + QChar(0) + "B.nc",
         {"/A.nc", "/B.nc"},
         false,
         true},
        {"48 and 5 chosen",
         48,
         QString("/nc") + QChar(0) + "1.nc" + QChar(0) + "2.nc" + QChar(0) + "3.nc" + QChar(0) + "4.nc" + QChar(0) +
             "5.nc",
         {"/nc/1.nc", "/nc/2.nc"},
         true,
         true},
        {"already 50", 50, "/nc/A.nc", {}, true, false},
        {"cancelled", 2, "", {}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempProgramFolder own;
        QList<QueueEntry> before;
        for (int i = 0; i < c.before; ++i)
            before.append({QStringLiteral("/old/%1.nc").arg(i), "1"});
        // Has to come before the window is built, since the window takes its entries from the
        // stored queue.
        store(before);
        frmQueue window({});
        // The recorders belong to the fixture and collect over all cases, so they are emptied for
        // the counts below to concern this press alone.
        prompts.clear();
        mainWindow.fileDialogs.clear();
        mainWindow.fileDialogAnswers = {c.answer};
        if (c.full)
            prompts.answer(Answer::Ok);
        window.Command1_Click(0);
        // New files go to the end in the order chosen, each with a count of 1, and the old entries
        // stay as they were.
        QList<QueueEntry> expected = before;
        for (const QString& path : c.added)
            expected.append({path, "1"});
        EXPECT_EQ(window.entries(), expected);
        ASSERT_EQ(mainWindow.fileDialogs.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(mainWindow.fileDialogs[0].purpose, "Que");
            EXPECT_EQ(mainWindow.fileDialogs[0].title, "Add File To Queue");
        }
        if (c.full) {
            EXPECT_EQ(prompts.texts(), QStringList{"Maximum In Queue Is 50"});
        } else {
            EXPECT_TRUE(prompts.seen().empty());
        }
        // The last file added becomes the selected row. Where nothing is added the selection is
        // not checked.
        if (!c.added.isEmpty()) {
            EXPECT_EQ(selected(window), c.added.last().section('/', -1));
        }
        mainWindow.fileDialogAnswers.clear();
    }
}

TEST_F(QueueWindowTest, DelAndResetAskFirstAndDelWithoutASelectionDoesNothing) {
    store({{"/nc/A.nc", "1"}, {"/nc/B.nc", "2"}, {"/nc/C.nc", "3"}});
    frmQueue window({});
    window.Command1_Click(1); // nothing selected
    EXPECT_TRUE(prompts.seen().empty());
    EXPECT_EQ(window.entries().size(), 3);

    // The middle of three rows, so the result shows both which entry went and which neighbour took
    // over the selection: C, the one that moved up.
    window.lvDragDrop->setCurrentItem(window.lvDragDrop->topLevelItem(1));
    prompts.answer(Answer::No);
    window.Command1_Click(1);
    EXPECT_EQ(window.entries().size(), 3);
    prompts.answer(Answer::Yes);
    window.Command1_Click(1);
    EXPECT_EQ(rows(window), (QStringList{"A.nc 1", "C.nc 3"}));
    EXPECT_EQ(selected(window), "C.nc");
    // Two questions for three presses of Del: the refused one counts, the one without a selection
    // asked nothing.
    EXPECT_EQ(prompts.texts(), (QStringList{"Ok To Delete Entry ?", "Ok To Delete Entry ?"}));

    prompts.clear();
    prompts.answer(Answer::No);
    window.Command1_Click(5);
    EXPECT_EQ(window.entries().size(), 2);
    prompts.answer(Answer::Yes);
    window.Command1_Click(5);
    EXPECT_TRUE(window.entries().isEmpty());
    EXPECT_EQ(prompts.lastText(), "Ok To Delete All Entries ?");
}

// A fraction is cut and not rounded: 7.9 gives 7 and 0.5 gives 0. A typed 0, a negative number or
// plain text gives 1, and cancelling leaves the 4 that was there. The repeat of an entry and the
// loop count of the queue follow the same table.
TEST_F(QueueWindowTest, RepeatAndLoopReadTheTypedCount) {
    const struct {
        std::optional<QString> typed;
        const char* count; // the entry's count and the stored loop count afterwards
    } cases[] = {{"0", "1"}, {"-2", "1"}, {"abc", "1"}, {"7.9", "7"}, {"0.5", "0"}, {std::nullopt, "4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.value_or("cancelled").toStdString());
        test::TempProgramFolder own;
        store({{"/nc/A.nc", "4"}});
        SaveSettingX("Machine1", "QueueRepeat", "4");
        frmQueue window({});
        // Repeat changes the selected entry, so a row has to be current before the press.
        window.lvDragDrop->setCurrentItem(window.lvDragDrop->topLevelItem(0));
        QString offered;
        QString question;
        answerCount(c.typed, &offered, &question);
        window.Command1_Click(2);
        EXPECT_EQ(offered, "4");
        EXPECT_EQ(question, "Enter File Transfer Repeat Count");
        EXPECT_EQ(window.entries()[0].count, QLatin1String(c.count));
        // The new count lives only in the window at this point, so the stored Qty1 is still 4.
        // Loop differs: it writes QueueRepeat during the press.
        EXPECT_EQ(GetSettingX("Machine1", "Qty1", ""), "4") << "Repeat writes nothing";

        // A queued step serves one dialog, so the second press needs its own. It overwrites
        // question, and the check below sees the label of the second dialog.
        answerCount(c.typed, &offered, &question);
        window.Command1_Click(6);
        EXPECT_EQ(question, "Enter Total Queue Repeat Count");
        EXPECT_EQ(GetSettingX("Machine1", "QueueRepeat", ""), QLatin1String(c.count)) << "Loop writes at once";
        EXPECT_EQ(window.windowTitle(), QStringLiteral("DNC File Queue: [Loop Count %1]").arg(c.count));
    }
    // A stored loop count that does not convert is offered as 1.
    store({{"/nc/A.nc", "4"}});
    SaveSettingX("Machine1", "QueueRepeat", "many");
    frmQueue window({});
    QString offered;
    // Cancelled on purpose: just the offered count matters here.
    answerCount(std::nullopt, &offered);
    window.Command1_Click(6);
    EXPECT_EQ(offered, "1");
    // A step left over would mean that an expected count dialog never opened.
    EXPECT_TRUE(driver.allStepsDone());
}

// Two kinds of state behave differently. Loading a queue file writes its loop count to the machine
// section at once, but the list stays in the window. Closing writes the list and the queue type
// only if a button of the Command1 row was pressed before, and loading belongs to the Command2
// row.
TEST_F(QueueWindowTest, ClosingStoresTheListOnlyAfterAButtonWasPressed) {
    store({{"/nc/OLD.nc", "1"}});
    folder.write("jobs.QUE", "[Queue]\r\nQueue1=/nc/A.nc\r\nQty1=2\r\nQueueRepeat=5\r\n");
    {
        // The window gets a scope of its own, so it is closed and destroyed before the settings
        // are read.
        frmQueue window({});
        mainWindow.fileDialogAnswers = {folder.file("jobs.QUE")};
        window.Command2_Click(0);
        EXPECT_EQ(mainWindow.fileDialogs.last().purpose, "QueueSend");
        EXPECT_EQ(rows(window), QStringList{"A.nc 2"});
        EXPECT_EQ(window.windowTitle(), "DNC File Queue: [Loop Count 5]");
        window.close();
    }
    EXPECT_EQ(GetSettingX("Machine1", "Queue1", ""), "/nc/OLD.nc") << "the load alone is not kept";
    EXPECT_EQ(GetSettingX("Machine1", "QueueRepeat", ""), "5") << "the loaded loop count is";
    {
        frmQueue window({});
        mainWindow.fileDialogAnswers = {folder.file("jobs.QUE")};
        window.Command2_Click(0);
        window.Combo1->setCurrentIndex(0);
        // Without a selected row Del asks nothing, and the queued No would have no question to
        // answer.
        window.lvDragDrop->setCurrentItem(window.lvDragDrop->topLevelItem(0));
        prompts.answer(Answer::No);
        // The No leaves the list unchanged, so what gets stored on closing is the loaded list
        // itself.
        window.Command1_Click(1); // any press of the button row counts
        window.close();
    }
    EXPECT_EQ(readMachineQueue("Machine1"), (QList<QueueEntry>{{"/nc/A.nc", "2"}}));
    EXPECT_EQ(GetSettingX("Machine1", "QueueType", ""), "0");
}

// The order matters: the window stores its queue, hides, calls the run and then closes. The run
// may empty the stored queue, so a second store on closing would bring the finished entries back.
TEST_F(QueueWindowTest, DncStoresHidesRunsAndClosesWithoutStoringAgain) {
    store({{"/nc/A.nc", "2"}});
    bool hiddenDuringRun = false;
    QString storedAtRun;
    // The callback is passed to the constructor before the window can be used by name, so it
    // reaches it through this pointer, which is set before the press.
    frmQueue* shown = nullptr;
    frmQueue window([&] {
        hiddenDuringRun = !shown->isVisible();
        storedAtRun = GetSettingX("Machine1", "QueueType", "");
        // The run's clean-up: the queue is done.
        storeMachineQueue("Machine1", {}, 0);
    });
    shown = &window;
    window.show();
    window.Combo1->setCurrentIndex(0);
    window.Command1_Click(3);
    EXPECT_TRUE(hiddenDuringRun);
    EXPECT_EQ(storedAtRun, "0");
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(programState().queueFormActive);
    EXPECT_TRUE(readMachineQueue("Machine1").isEmpty()) << "the closing left the run's clean-up standing";
}

TEST_F(QueueWindowTest, SaveWritesOverAnExistingFileAndSaysWhyWhenItCannot) {
    store({{"/nc/A.nc", "3"}});
    SaveSettingX("Machine1", "QueueRepeat", "2");
    // Longer than the new content on purpose: if the file were overwritten without being cut to
    // length, the tail of the old text would remain and the byte comparison would fail.
    folder.write("jobs.QUE", "old and longer than the new queue file will be, by some way................");
    frmQueue window({});
    // The two presses take these answers in order. The second path lies in a folder that does not
    // exist, so the file cannot be created.
    mainWindow.fileDialogAnswers = {folder.file("jobs.QUE"), folder.file("no-such-folder/jobs.QUE")};
    window.Command2_Click(1);
    EXPECT_EQ(mainWindow.fileDialogs.last().purpose, "QueueReceive");
    EXPECT_EQ(mainWindow.fileDialogs.last().title, "Choose Queue File Name To Save");
    EXPECT_EQ(folder.read("jobs.QUE"), QByteArray("[Queue]\r\nQueue1=/nc/A.nc\r\nQty1=3\r\nQueueRepeat=2\r\n"));
    prompts.answer(Answer::Ok);
    window.Command2_Click(1);
    ASSERT_EQ(prompts.seen().size(), 1u);
    // The box must give some reason, but its wording is not fixed here.
    EXPECT_FALSE(prompts.lastText().isEmpty());
}

// The keys hold 15 units for each pixel: 12000 by 6000 is 800 by 400. The pair 3000 by 1500 would
// be 200 by 100 and is raised to the minimum of 680 by 200. Text that is no number, or an empty
// value, gives the design size. Closing multiplies by 15 again, so 800 pixels go back as 12000.
TEST_F(QueueWindowTest, TheWindowSizeComesFromItsKeysAndGoesBackOnClosing) {
    const struct {
        const char* width;
        const char* height;
        QSize size;
    } cases[] = {
        {"12000", "6000", {800, 400}},
        {"abc", "", {724, 517}},      // the design size
        {"3000", "1500", {680, 200}}, // the smallest the window may be
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        test::TempProgramFolder own;
        SaveSettingX("Settings", "queueWidth", c.width);
        SaveSettingX("Settings", "queueHeight", c.height);
        frmQueue window({});
        window.show();
        EXPECT_GE(window.minimumWidth(), 680);
        EXPECT_GE(window.minimumHeight(), 200);
        // The window's real minimum may be larger than 680 by 200, so the expected size is widened
        // to whatever the window reports.
        EXPECT_EQ(window.size(), c.size.expandedTo(window.minimumSize()));
        window.close();
        EXPECT_EQ(GetSettingX("Settings", "queueWidth", ""), QString::number(window.width() * 15));
        EXPECT_EQ(GetSettingX("Settings", "queueHeight", ""), QString::number(window.height() * 15));
    }
}

// The box has two choices, index 0 and 1, so a stored 7 selects nothing and the index is -1. Quit
// is one of the Command1 buttons, so closing stores that index as it stands.
TEST_F(QueueWindowTest, AnUnusableQueueTypeShowsNoChoiceAndIsStoredBackAsMinusOne) {
    store({{"/nc/A.nc", "1"}});
    SaveSettingX("Machine1", "QueueType", "7");
    frmQueue window({});
    EXPECT_EQ(window.Combo1->currentIndex(), -1);
    window.Command1_Click(4); // Quit
    EXPECT_EQ(GetSettingX("Machine1", "QueueType", ""), "-1");
}

// Setting the text goes through the same change handling as an edit in the list. Spaces alone
// count as blank. The path put back is the last one accepted, so after B.nc was taken a blank edit
// returns to B.nc and not to the A.nc first stored.
TEST_F(QueueWindowTest, AnEditedPathLeftBlankKeepsTheOldOne) {
    store({{"/nc/A.nc", "1"}});
    frmQueue window({});
    QTreeWidgetItem* item = window.lvDragDrop->topLevelItem(0);
    item->setText(0, "   ");
    EXPECT_EQ(item->text(0), "/nc/A.nc");
    item->setText(0, "/nc/B.nc");
    item->setText(0, "");
    EXPECT_EQ(item->text(0), "/nc/B.nc");
}

namespace {

// Calls the list's drag handlers directly, in the order start, over, drop, complete, so no real
// mouse drag is needed. The three entries have different counts, which shows whether a count
// travels with its path.
class QueueDragTest : public QueueWindowTest {
public:
    QueueDragTest() {
        store({{"/nc/A.nc", "1"}, {"/nc/B.nc", "2"}, {"/nc/C.nc", "3"}});
        window = std::make_unique<frmQueue>(std::function<void()>{});
        // The window must be shown before rows are measured, as the points below come from the
        // laid out item rectangles.
        window->show();
        list = window->lvDragDrop;
    }
    QPoint on(int row) const { return list->visualItemRect(list->topLevelItem(row)).center(); }
    // One row height below the middle of the last row, which is half a row past its lower edge and
    // so over no entry.
    QPoint belowLast() const { return on(2) + QPoint(0, list->visualItemRect(list->topLevelItem(2)).height()); }
    // Drags the entry at row to the point, as the list reports a drag of its own.
    void drag(int row, QPoint to) {
        // The entry to drag has to be current before the drag starts; the later calls only carry a
        // position.
        list->setCurrentItem(list->topLevelItem(row));
        list->OLEStartDrag();
        list->OLEDragOver(to);
        list->OLEDragDrop(to, true);
        list->OLECompleteDrag();
    }

    std::unique_ptr<frmQueue> window;
    // Borrowed from the window. A test that replaces the window must fetch this pointer again, or
    // it points into the destroyed one.
    QueueList* list = nullptr;
};

} // namespace

// The entry is taken out and put in before the one under the pointer: A onto C gives B, A, C. A
// onto B therefore changes nothing, as A already stands before B. Below the last row there is no
// entry to go before, so it goes to the end.
TEST_F(QueueDragTest, TheDroppedEntryGoesBeforeTheEntryUnderThePointerWithItsCount) {
    const struct {
        const char* what;
        int dragged;
        // A function and not a point, because the row positions are known only once the case's own
        // window is shown.
        std::function<QPoint(const QueueDragTest&)> to;
        QStringList rows;
    } cases[] = {
        {"A onto C", 0, [](const QueueDragTest& t) { return t.on(2); }, {"B.nc 2", "A.nc 1", "C.nc 3"}},
        {"C onto A", 2, [](const QueueDragTest& t) { return t.on(0); }, {"C.nc 3", "A.nc 1", "B.nc 2"}},
        {"C below the last", 2, [](const QueueDragTest& t) { return t.belowLast(); }, {"A.nc 1", "B.nc 2", "C.nc 3"}},
        {"A onto B below it", 0, [](const QueueDragTest& t) { return t.on(1); }, {"A.nc 1", "B.nc 2", "C.nc 3"}},
        {"A below the last", 0, [](const QueueDragTest& t) { return t.belowLast(); }, {"B.nc 2", "C.nc 3", "A.nc 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store({{"/nc/A.nc", "1"}, {"/nc/B.nc", "2"}, {"/nc/C.nc", "3"}});
        window = std::make_unique<frmQueue>(std::function<void()>{});
        window->show();
        list = window->lvDragDrop;
        // Read before the drag, since afterwards this row index may hold another entry.
        const QString moved = list->topLevelItem(c.dragged)->text(0).section('/', -1);
        drag(c.dragged, c.to(*this));
        EXPECT_EQ(rows(*window), c.rows);
        EXPECT_EQ(selected(*window), moved);
    }
}

TEST_F(QueueDragTest, OntoItselfAboveTheFirstOrFromOutsideNothingChanges) {
    list->setCurrentItem(list->topLevelItem(1));
    list->OLEStartDrag();
    // The selection is cleared before the counter is connected, so the clearing itself is not
    // counted. A count of zero then shows that the drop onto itself did not even select the row
    // again.
    list->clearSelection();
    int selections = 0;
    QObject::connect(list, &QTreeWidget::itemSelectionChanged, [&selections] { ++selections; });
    list->OLEDragDrop(on(1), true); // onto itself
    EXPECT_EQ(selections, 0);
    // A negative y lies above the viewport, where no entry can be hit; unlike a drop below the
    // last row, this one must not move anything.
    list->OLEDragDrop(QPoint(5, -3), true); // above the first entry
    EXPECT_EQ(selections, 0);
    list->OLECompleteDrag();

    // A drop that did not start in this list, during a drag of its own or after it ended.
    QMimeData data;
    data.setText("/elsewhere/X.nc");
    list->setCurrentItem(list->topLevelItem(0));
    list->OLEStartDrag();
    // A real drop event with foreign text, sent while a drag of the list's own is open, so the
    // list must not mistake it for the end of that drag.
    QDropEvent outside(QPointF(on(2)), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &outside);
    list->OLECompleteDrag();
    list->OLEDragDrop(on(2), true); // the drag is over: nothing is dragged
    EXPECT_EQ(rows(*window), (QStringList{"A.nc 1", "B.nc 2", "C.nc 3"}));
}

// The second round goes to the same row as the first. A row remembered from the earlier drag must
// not keep the marker hidden as if the pointer had not moved.
TEST_F(QueueDragTest, TheMarkerShowsFromTheFirstMovementOfEveryDragUntilItsEnd) {
    QLabel* marker = list->marker();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->parentWidget(), list->viewport());
    EXPECT_EQ(marker->size(), QSize(16, 16));
    for (int round = 0; round < 2; ++round) {
        list->setCurrentItem(list->topLevelItem(0));
        list->OLEStartDrag();
        EXPECT_FALSE(marker->isVisible());
        list->OLEDragOver(on(2)); // the same row in both drags
        EXPECT_TRUE(marker->isVisible()) << round;
        const QRect row = list->visualItemRect(list->topLevelItem(2));
        EXPECT_EQ(marker->x(), 0);
        // Together the two checks say that the marker touches the upper edge of the row, the line
        // where the entry would be inserted. QRect counts its bottom as the last pixel inside,
        // hence the minus one.
        EXPECT_LE(marker->y(), row.top());
        EXPECT_GE(marker->geometry().bottom(), row.top() - 1);
        list->OLECompleteDrag();
        EXPECT_FALSE(marker->isVisible());
    }
}

TEST_F(QueueDragTest, NearEitherEdgeEachMovementScrollsOneLine) {
    QList<QueueEntry> many;
    for (int i = 1; i <= 50; ++i)
        many.append({QStringLiteral("/nc/P%1.nc").arg(i), "1"});
    store(many);
    window = std::make_unique<frmQueue>(std::function<void()>{});
    window->show();
    list = window->lvDragDrop;
    QScrollBar* bar = list->verticalScrollBar();
    // Three steps down must fit with room to spare, otherwise the end of the scroll range would
    // stop the bar and falsify the count.
    ASSERT_GT(bar->maximum(), 3);
    list->setCurrentItem(list->topLevelItem(0));
    list->OLEStartDrag();
    // Two pixels above the lower edge, inside the zone that scrolls.
    const int bottom = list->viewport()->height() - 2;
    for (int step = 1; step <= 3; ++step) {
        list->OLEDragOver(QPoint(20, bottom));
        EXPECT_EQ(bar->value(), step);
    }
    list->OLEDragOver(QPoint(20, list->viewport()->height() / 2));
    EXPECT_EQ(bar->value(), 3) << "away from the edges nothing scrolls";
    // Two movements near the top, one of them on the very edge, bring the bar from 3 back to 1.
    list->OLEDragOver(QPoint(20, 2));
    list->OLEDragOver(QPoint(20, 0));
    EXPECT_EQ(bar->value(), 1);
    list->OLECompleteDrag();
}

TEST_F(QueueWindowTest, NoCaptionIsCutAtDesktopFontSizes) {
    store({{"/nc/A.nc", "1"}});
    const QFont desktop = QApplication::font();
    for (const int points : {9, 11, 13}) {
        QFont font = desktop;
        font.setPointSize(points);
        QApplication::setFont(font);
        frmQueue window({});
        window.show();
        // Lets pending layout and paint work finish, so the captions are measured at their final
        // sizes.
        QApplication::processEvents();
        EXPECT_EQ(test::cutCaptions(&window).join(" | ").toStdString(), "") << points;
    }
    // The font applies to the whole application and would otherwise stay for later tests. The
    // check in the loop does not end the test when it fails, so this line is still reached.
    QApplication::setFont(desktop);
}
