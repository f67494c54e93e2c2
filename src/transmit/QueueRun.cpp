/*
 * Loads the queue of one machine section from the settings, drives its sends through QueueSendLink
 * and keeps the counts in memory until the port has been closed. Only then are the counts stored
 * and the misses listed, because the close can still turn the last completed send into a miss.
 * Meanwhile the run holds the menus off and the keep-alive setting at 1, and puts both right
 * before it returns. EngineQueueSend passes the calls to the send engine and the port layer by
 * reference, so both must outlive it.
 */
#include "transmit/QueueRun.h"

#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "platform/Prompts.h"
#include "seriallink/PortLayer.h"
#include "transmit/SendEngine.h"
#include "transmit/SendQueue.h"

#include <QList>
#include <QPair>

#include <algorithm>
#include <array>

namespace lumvo {

SendOutcome EngineQueueSend::sendFileNoWindow(const QString& path) {
    // The engine may replace the path with that of a rewritten copy. The local string keeps this
    // away from the queue's own path, which is sent again, stored and listed later.
    QString file = path;
    return engine_.sendFileNoWindow(file);
}

bool EngineQueueSend::batchStopRequested() const {
    return engine_.batchStopRequested;
}

void EngineQueueSend::clearBatchStop() {
    engine_.batchStopRequested = false;
}

bool EngineQueueSend::closeComPort() {
    // Every send of the run ended already; what is left on the port belongs to its last completed program.
    ports_.closeComPort(PortLayer::PendingOutput::deliver);
    // Asks about the close just made, so it has to come after it.
    return ports_.lastCloseDeliveredAll();
}

namespace {

QString key(const char* name, int index) {
    return QLatin1String(name) + QString::number(index);
}

// Gives the text for the list of misses, empty for a completed send. A failed send has two texts,
// depending on whether the port had opened.
QString reasonOf(const SendOutcome& outcome) {
    const bool portOpened = outcome.portOpened;
    switch (outcome.end) {
    case SendOutcome::completed:
        break;
    case SendOutcome::stopped:
        return QStringLiteral("Cancelled With Esc");
    case SendOutcome::cancelled:
        return QStringLiteral("Cancelled");
    case SendOutcome::timedOut:
        return QStringLiteral("Timed Out");
    case SendOutcome::failed:
        return portOpened ? QStringLiteral("Transfer Failed") : QStringLiteral("The Port Could Not Be Opened");
    case SendOutcome::refused:
        return QStringLiteral("Refused: Empty Or Unreadable File, Or Transfer Mode Not Available");
    }
    return QString();
}

void menus(bool off) {
    if (auto* link = mainWindowLink())
        link->disableMenus(off);
}

} // namespace

void sendQueue(QueueSendLink& sender) {
    const QString section = programState().machineSection;
    menus(true);
    sender.clearBatchStop();
    const int savedKeepAlive = programState().keepAlive;
    programState().keepAlive = 1;

    // One slot more than there are entries: the index is the entry's number from 1, as in the
    // settings keys, and slot 0 stays unused.
    std::array<QString, maxQueueEntries + 1> paths;
    std::array<QString, maxQueueEntries + 1> remaining;
    std::array<qint64, maxQueueEntries + 1> sendsPerPass{};
    for (int i = 1; i <= maxQueueEntries; ++i) {
        paths[i] = GetSettingX(section, key("Queue", i), QString());
        // The count is read twice. This text is what gets counted down and stored again, while the
        // number below fixes the sends of a pass, with 1 for a missing key and 0 for a negative
        // count.
        remaining[i] = GetSettingX(section, key("Qty", i), QString());
        sendsPerPass[i] =
            std::max<qint64>(0, leadingCount(GetSettingX(section, key("Qty", i), QStringLiteral("1"))).whole);
    }
    const int passes = queueLoopCount(machineQueueRepeat(section));

    // What was not sent, first reason per entry, in queue order of noting.
    QList<QPair<int, QString>> missed;
    const auto note = [&](int entry, const QString& reason) {
        for (const auto& m : missed)
            if (m.first == entry)
                return;
        missed.append({entry, reason});
    };

    // Doubles as the stop flag: once it holds a reason, the loops over passes, entries and sends
    // all end.
    QString endedBecause;
    int endedAtEntry = 0;
    int lastCounted = 0; // the entry the last send counted down, if it completed
    QString lastCountBefore;
    for (int pass = 1; pass <= passes && endedBecause.isEmpty(); ++pass) {
        for (int k = 1; k <= maxQueueEntries && endedBecause.isEmpty(); ++k) {
            // The first empty path ends the pass, so entries behind a gap are not sent.
            if (paths[k].isEmpty())
                break;
            if (!FileExists(paths[k])) {
                note(k, QStringLiteral("File Not Found"));
                continue;
            }
            // Counting down does not shorten later passes: a count of 3 with two passes makes six
            // sends.
            for (qint64 j = 1; j <= sendsPerPass[k]; ++j) {
                if (sender.batchStopRequested()) {
                    endedBecause = QStringLiteral("Not Reached: The Run Was Cancelled");
                    break;
                }
                const SendOutcome outcome = sender.sendFileNoWindow(paths[k]);
                const bool portOpened = outcome.portOpened;
                // Cleared after every send, so that only a completed last send can be taken back
                // when the port closes.
                lastCounted = 0;
                if (outcome == SendOutcome::completed) {
                    lastCounted = k;
                    lastCountBefore = remaining[k];
                    remaining[k] = countLessOne(remaining[k]);
                } else
                    note(k, reasonOf(outcome));
                // The XMODEM sender clears the stop request at its end: its outcome says Cancel all the same.
                if (outcome == SendOutcome::cancelled || sender.batchStopRequested())
                    endedBecause = QStringLiteral("Not Reached: The Run Was Cancelled");
                else if (outcome == SendOutcome::failed && !portOpened)
                    endedBecause = QStringLiteral("Not Reached: The Port Could Not Be Opened");
                if (!endedBecause.isEmpty())
                    break;
            }
            if (!endedBecause.isEmpty())
                endedAtEntry = k;
        }
    }
    // An entry that already has a reason keeps it. If entry 2 of 4 is cancelled, it stays
    // "Cancelled", and 3 and 4 become "Not Reached" unless their count is 0.
    if (!endedBecause.isEmpty()) {
        // The entries of this pass from the one that ended the run on.
        for (int i = endedAtEntry; i <= maxQueueEntries && !paths[i].isEmpty(); ++i)
            if (sendsPerPass[i] > 0)
                note(i, endedBecause);
    }

    // Put back before the close, which would leave the port open if the run's own 1 still stood.
    programState().keepAlive = savedKeepAlive;
    // The close comes first in the condition, so it happens whatever the last send did. A count
    // lowered from 3 by the last send goes back to 3.
    if (!sender.closeComPort() && lastCounted > 0) {
        remaining[lastCounted] = lastCountBefore;
        note(lastCounted, reasonOf(SendOutcome(SendOutcome::timedOut)));
    }

    if (GetSettingX(section, QStringLiteral("QueueType"), QStringLiteral("1")) == QLatin1String("0")) {
        // Entries still due move up to close the gaps: if only 1 and 3 remain, they become 1 and
        // 2, and the slots behind them are blanked. Entries behind a gap are kept too, though no
        // pass reached them.
        QList<QueueEntry> kept;
        for (int i = 1; i <= maxQueueEntries; ++i)
            if (!paths[i].isEmpty() && leadingCount(remaining[i]).aboveZero)
                kept.append({paths[i], remaining[i]});
        SettingsBatch batch;
        for (int i = 1; i <= maxQueueEntries; ++i) {
            const bool used = i <= kept.size();
            batch.SaveSettingX(section, key("Queue", i), used ? kept[i - 1].path : QString());
            batch.SaveSettingX(section, key("Qty", i), used ? kept[i - 1].count : QString());
        }
        batch.commit();
    }

    programState().transferMode = -1;
    menus(false);

    // The box comes last, with the counts stored and the menus back on, so waiting for an answer
    // holds up none of that.
    if (!missed.isEmpty()) {
        QString text = QStringLiteral("These Files Were Not Sent:\n");
        for (const auto& [entry, reason] : missed)
            text += QLatin1Char('\n') + paths[entry] + QStringLiteral(" : ") + reason;
        platform::prompts().message(text, platform::Buttons::Ok, platform::Icon::Exclamation, platform::programTitle());
    }
}

} // namespace lumvo
