// The queue run, headless: a scripted sender stands in for the send engine, so each case says exactly how each
// send ended and the test reads what the run sent and what it left in the machine section.
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "transmit/QueueRun.h"
#include "transmit/SendQueue.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace lumvo;
using platform::Answer;

namespace {

// Runs the queue against a sender that follows a script and checks which files were sent, what
// stays stored and what the closing box says. The sender looks up how each send ends by file name
// and by how often that file has come up, and plays the status window's Cancel by raising its stop
// flag. The fixture writes the queue into the machine section as numbered keys and reads back what
// is left. The run shares the keep-alive value with the sender, which checks it during sends and
// notes it when the port closes.
class ScriptedQueueSend final : public QueueSendLink {
public:
    SendOutcome sendFileNoWindow(const QString& path) override {
        const QString name = path.section('/', -1);
        sent << name;
        // The run has to hold this at 1 during its sends even when the machine's own value is 0,
        // or the port would close after every file.
        EXPECT_EQ(programState().keepAlive, 1) << "the port stays open between files";
        // The name has just been added to the list, so the first send of a file is number 1, as
        // the script counts them.
        const int nth = int(sent.count(name));
        SendOutcome outcome = SendOutcome::completed;
        if (const auto it = script.find({name, nth}); it != script.end())
            outcome = it->second;
        // A failed send counts as having had the port unless portRefuses is set. The run tells the
        // two apart: a line lost part way ends one send, a port that never opened ends the run.
        outcome.portOpened = !(outcome == SendOutcome::failed && portRefuses);
        // Cancel stops the whole run, whereas an outcome of stopped, which stands for Esc, leaves
        // the flag down so the next file is still sent.
        if (outcome == SendOutcome::cancelled)
            stop = true; // the status window's Cancel
        return outcome;
    }
    bool batchStopRequested() const override { return stop; }
    void clearBatchStop() override { stop = false; }
    bool closeComPort() override {
        // Notes the value seen at the moment of closing, which shows whether the run put the
        // machine's own value back before it closed the port.
        closedWithKeepAlive << programState().keepAlive;
        return !lastEndHeld;
    }

    // (file name, nth send of it) -> how that send ends; every other send completes.
    std::map<std::pair<QString, int>, SendOutcome> script;
    bool portRefuses = false; // a failed send never got the port open
    bool lastEndHeld = false; // the machine does not take the last program's end before the port closes
    QStringList sent;
    QList<int> closedWithKeepAlive;
    bool stop = true; // left over from an earlier run: the run clears it
};

class QueueRunTest : public ::testing::Test {
public:
    QueueRunTest() { programState().keepAlive = 0; }
    // Stores the queue: name and count (nullptr: no Qty key); files are made unless listed as missing.
    void queue(const std::vector<std::pair<const char*, const char*>>& entries, const char* loop, const char* type,
               const QStringList& missing = {}) {
        // The stored keys count from 1: the first entry is Queue1 with Qty1.
        int i = 0;
        for (const auto& [name, count] : entries) {
            ++i;
            if (missing.contains(QLatin1String(name)))
                QFile::remove(folder.file(QLatin1String(name)));
            else
                folder.write(QLatin1String(name), "G1\n");
            SaveSettingX("Machine1", QStringLiteral("Queue%1").arg(i), folder.file(QLatin1String(name)));
            // A null count writes no Qty key, which is not the same as a count of "0": the first
            // is sent once per pass, the second never.
            if (count)
                SaveSettingX("Machine1", QStringLiteral("Qty%1").arg(i), QLatin1String(count));
        }
        if (loop)
            SaveSettingX("Machine1", "QueueRepeat", QLatin1String(loop));
        SaveSettingX("Machine1", "QueueType", QLatin1String(type));
    }
    // The queue left in the machine section: "name count" per entry, up to the first empty key.
    QStringList left() const {
        // The list's size is read before the entry is added, so the first entry asks for Qty1. A
        // count that is not stored shows as "?".
        QStringList list;
        for (const QueueEntry& e : readMachineQueue("Machine1"))
            list << e.path.section('/', -1) + ' ' +
                        GetSettingX("Machine1", "Qty" + QString::number(list.size() + 1), "?");
        return list;
    }

    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    test::RecordingMainWindow mainWindow;
    ScriptedQueueSend sender;
};

} // namespace

TEST_F(QueueRunTest, EachEntryGoesItsCountInARowAndTheListOncePerLoop) {
    // A twice and B once make three sends per pass, and the loop of 2 makes six.
    queue({{"A.nc", "2"}, {"B.nc", "1"}}, "2", "1");
    sendQueue(sender);
    EXPECT_EQ(sender.sent, (QStringList{"A.nc", "A.nc", "B.nc", "A.nc", "A.nc", "B.nc"}));
    EXPECT_TRUE(prompts.seen().empty()) << prompts.texts().join('|').toStdString();
    // The menus are locked once for the whole run, not once per file, and released at its end.
    EXPECT_EQ(mainWindow.calls, (QStringList{"disableMenus(true)", "disableMenus(false)"}));
}

TEST_F(QueueRunTest, WithTheDeleteChoiceOnlyWhatIsStillDueStays) {
    // What stays is the count still owed. Esc in the second of A's two sends leaves "A.nc 1", and
    // a missing file keeps all 3. Sends owed by a later pass are not kept: with a loop of 2 and
    // Cancel in B's first send, A has had its two and leaves, and B stays with 1.
    const struct {
        const char* what;
        std::vector<std::pair<const char*, const char*>> entries;
        const char* loop;
        // "0" removes entries as they are sent, "1" keeps every key as it was.
        const char* type;
        QStringList missing;
        std::map<std::pair<QString, int>, SendOutcome> script;
        QStringList sent;
        QStringList left;
        QStringList reported; // lines of the closing box, empty when there is none
    } cases[] = {
        {"Cancel in B's first send",
         {{"A.nc", "2"}, {"B.nc", "1"}},
         "2",
         "0",
         {},
         {{{"B.nc", 1}, SendOutcome::cancelled}},
         {"A.nc", "A.nc", "B.nc"},
         {"B.nc 1"},
         {"B.nc : Cancelled"}},
        {"a missing file keeps its count and is reported",
         {{"A.nc", "3"}, {"B.nc", "1"}},
         "1",
         "0",
         {"A.nc"},
         {},
         {"B.nc"},
         {"A.nc 3"},
         {"A.nc : File Not Found"}},
        {"a count of 0 is never sent and leaves; no count is sent once per pass and leaves",
         {{"A.nc", "0"}, {"B.nc", nullptr}},
         "2",
         "0",
         {},
         {},
         {"B.nc", "B.nc"},
         {},
         {}},
        {"the keep choice leaves every key",
         {{"A.nc", "2"}, {"B.nc", "1"}},
         "1",
         "1",
         {},
         {{{"B.nc", 1}, SendOutcome::cancelled}},
         {"A.nc", "A.nc", "B.nc"},
         {"A.nc 2", "B.nc 1"},
         {"B.nc : Cancelled"}},
        {"loop 0 sends nothing and still cleans up",
         {{"A.nc", "2"}, {"B.nc", "0"}},
         "0",
         "0",
         {},
         {},
         {},
         {"A.nc 2"},
         {}},
        {"Esc in A's second send: A keeps the send it still owes",
         {{"A.nc", "2"}, {"B.nc", "1"}},
         "1",
         "0",
         {},
         {{{"A.nc", 2}, SendOutcome::stopped}},
         {"A.nc", "A.nc", "B.nc"},
         {"A.nc 1"},
         {"A.nc : Cancelled With Esc"}},
        {"an empty file is refused and the run goes on",
         {{"A.nc", "1"}, {"B.nc", "1"}},
         "1",
         "0",
         {},
         {{{"A.nc", 1}, SendOutcome::refused}},
         {"A.nc", "B.nc"},
         {"A.nc 1"},
         {"A.nc : Refused: Empty Or Unreadable File, Or Transfer Mode Not Available"}},
        {"a time-out and a lost line end only their send",
         {{"A.nc", "1"}, {"B.nc", "1"}, {"C.nc", "1"}},
         "1",
         "0",
         {},
         {{{"A.nc", 1}, SendOutcome::timedOut}, {{"B.nc", 1}, SendOutcome::failed}},
         {"A.nc", "B.nc", "C.nc"},
         {"A.nc 1", "B.nc 1"},
         {"A.nc : Timed Out", "B.nc : Transfer Failed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempProgramFolder own;
        prompts.clear();
        sender.sent.clear();
        sender.script = c.script;
        queue(c.entries, c.loop, c.type, c.missing);
        // An answer is prepared only where a box is expected, so that a case without one leaves
        // nothing over for the next.
        if (!c.reported.isEmpty())
            prompts.answer(Answer::Ok);
        sendQueue(sender);
        EXPECT_EQ(sender.sent, c.sent);
        EXPECT_EQ(left(), c.left);
        if (c.reported.isEmpty()) {
            EXPECT_TRUE(prompts.seen().empty()) << prompts.texts().join('|').toStdString();
        } else {
            ASSERT_EQ(prompts.seen().size(), 1u);
            // The table names files without their folder, so the pattern "^" puts the folder in
            // front of each line. The copy is needed because replaceInStrings changes the list and
            // the case is const.
            EXPECT_EQ(
                prompts.lastText(),
                "These Files Were Not Sent:\n\n" +
                    QStringList(c.reported).replaceInStrings(QRegularExpression("^"), folder.home() + '/').join('\n'));
        }
    }
}

// A keeps its full count of 2, since its only attempt never had the port. B is named as not
// reached without being tried, and C, with a count of 0, owed nothing and so is neither named nor
// kept.
TEST_F(QueueRunTest, APortThatCannotOpenEndsTheRunAndNamesWhatWasNotReached) {
    queue({{"A.nc", "2"}, {"B.nc", "1"}, {"C.nc", "0"}}, "1", "0");
    sender.script = {{{"A.nc", 1}, SendOutcome::failed}};
    sender.portRefuses = true;
    prompts.answer(Answer::Ok);
    sendQueue(sender);
    EXPECT_EQ(sender.sent, QStringList{"A.nc"});
    EXPECT_EQ(left(), (QStringList{"A.nc 2", "B.nc 1"}));
    EXPECT_EQ(prompts.lastText(), "These Files Were Not Sent:\n\n" + folder.file("A.nc") +
                                      " : The Port Could Not Be Opened\n" + folder.file("B.nc") +
                                      " : Not Reached: The Port Could Not Be Opened");
}

TEST_F(QueueRunTest, KeepAliveComesBackAndThePortClosesOnEveryPath) {
    const struct {
        const char* what;
        int keepAlive;
        std::map<std::pair<QString, int>, SendOutcome> script;
        bool portRefuses;
    } cases[] = {
        {"all sent", 0, {}, false},
        {"all sent, the machine keeps its port", 1, {}, false},
        {"cancelled", 0, {{{"A.nc", 1}, SendOutcome::cancelled}}, false},
        {"port refused", 0, {{{"A.nc", 1}, SendOutcome::failed}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempProgramFolder own;
        programState().keepAlive = c.keepAlive;
        sender.closedWithKeepAlive.clear();
        sender.script = c.script;
        sender.portRefuses = c.portRefuses;
        // Some of these cases end with a box and others do not, so a default answer serves them
        // all.
        prompts.setDefaultAnswer(Answer::Ok);
        queue({{"A.nc", "1"}}, "1", "0");
        sendQueue(sender);
        // closeComPort closes the port unless the keep-alive it sees is the machine's own 1.
        EXPECT_EQ(sender.closedWithKeepAlive, QList<int>{c.keepAlive});
        // The machine's value must also be back after the run, or later sends would go on with the
        // run's 1.
        EXPECT_EQ(programState().keepAlive, c.keepAlive);
        EXPECT_EQ(programState().transferMode, -1);
    }
}

// With neither Qty nor QueueRepeat stored, each entry is sent once in a single pass, so the 50
// sends come from 50 entries and the 51st is never reached.
TEST_F(QueueRunTest, FiftyOneStoredEntriesSendFifty) {
    for (int i = 1; i <= 51; ++i) {
        const QString name = QStringLiteral("P%1.nc").arg(i);
        folder.write(name, "G1\n");
        SaveSettingX("Machine1", QStringLiteral("Queue%1").arg(i), folder.file(name));
    }
    sendQueue(sender);
    ASSERT_EQ(sender.sent.size(), 50);
    EXPECT_EQ(sender.sent.last(), "P50.nc");
}

// Both sends of B complete, but closing the port reports that the last end was not taken. The run
// then counts that last send as owed again: B goes back from 0 to 1 and is reported as timed out,
// while A, sent earlier, is not affected.
TEST_F(QueueRunTest, AnEndTheMachineDidNotTakeBeforeTheCloseStaysDue) {
    queue({{"A.nc", "1"}, {"B.nc", "2"}}, "1", "0");
    sender.lastEndHeld = true;
    prompts.answer(Answer::Ok);
    sendQueue(sender);
    EXPECT_EQ(sender.sent, (QStringList{"A.nc", "B.nc", "B.nc"}));
    EXPECT_EQ(left(), QStringList{"B.nc 1"});
    EXPECT_EQ(prompts.lastText(), "These Files Were Not Sent:\n\n" + folder.file("B.nc") + " : Timed Out");
}
