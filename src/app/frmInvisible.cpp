/*
 * Turns one-line commands that arrive on a socket into sends, receptions and file openings in the
 * main window. The server's handler passes each line to txtReceive_Change, which checks it, acts
 * through RemoteCommandTarget and returns the reply line. An empty return means that a reception
 * is still running: the handler then keeps the server's reply function, and receptionEnded calls
 * it later. running_ turns away a command that arrives while another is being carried out, and
 * awaitingReception_ marks the next reception end as belonging to a command. TerminalRemoteTarget
 * maps these calls to the main window's controls and to functions set from outside.
 */
#include "app/frmInvisible.h"

#include "app/frmTerminal.h"
#include "editor/ui/EditorWindows.h"
#include "foundation/ProgramState.h"
#include "platform/EventYield.h"
#include "platform/LineSocket.h"
#include "platform/Presence.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QTabWidget>

#include <sys/stat.h>
#include <utility>

namespace lumvo {

namespace {

constexpr int maxCommandBytes = 4096;
constexpr int silenceMs = 5000;

QByteArray refused(const QString& reason) {
    return "ERR " + reason.toUtf8();
}

// Tab (0x09) and line feed (0x0a) count as well as DEL (0x7f); a space (0x20) is the first
// character that passes.
bool holdsControlCharacter(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// Other covers whatever exists but is not a plain file, such as a directory, a FIFO or a device.
enum class Kind { Missing, Regular, Other };

// What is at the path, without following it into a FIFO or a device (opening one would hang the window).
Kind kindOf(const QString& path) {
    // stat follows symbolic links, so a link to a plain file is Regular and a dangling link is
    // Missing. Every other failure, such as a folder that may not be searched, gives Missing too.
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return Kind::Missing;
    return S_ISREG(info.st_mode) ? Kind::Regular : Kind::Other;
}

} // namespace

QString frmInvisible::title() {
    return platform::remoteCommandsTitle();
}

QString frmInvisible::socketPath() {
    return platform::presenceSocketPath(title());
}

frmInvisible::frmInvisible(RemoteCommandTarget& target, QObject* parent) : QObject(parent), target_(target) {}

frmInvisible::~frmInvisible() = default;

bool frmInvisible::load(QString* error) {
    // A repeated load starts afresh; on the first call the pointer is null and the delete does
    // nothing.
    delete server_;
    server_ = new platform::LineServer(maxCommandBytes, silenceMs, this);
    server_->setHandler([this](const QByteArray& request, const platform::LineServer::Reply& reply) {
        const QByteArray line = txtReceive_Change(request);
        // Empty can only mean "later", since the other replies are OK, BUSY or begin with ERR. The
        // reply function is captured by value because it is called after this handler has
        // returned.
        if (line.isEmpty())
            pendingReply_ = [reply](const QByteArray& later) { reply(later); };
        else
            reply(line);
    });
    if (server_->listen(socketPath(), error))
        return true;
    delete server_;
    server_ = nullptr;
    return false;
}

QByteArray frmInvisible::txtReceive_Change(const QByteArray& command) {
    // Comes before the state is read, so that the busy test below judges what holds after the
    // yield.
    platform::yieldEventsNow();
    const QString text = QString::fromUtf8(command);
    // "1|0|/nc/a.nc" gives three fields. "1|0|" gives two once the empty last one is dropped, and
    // is refused. "3||/nc/a.nc" passes, as command 3 does not look at the machine.
    QStringList fields = text.split(QLatin1Char('|'));
    if (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast(); // a "|" at the very end gives no empty last field
    if (fields.size() < 3)
        return refused(QStringLiteral("expected command|machine|file"));
    // A command carried out meanwhile (an open that asks the operator) counts as busy as a transfer does.
    if (programState().transferMode != -1 || running_)
        return "BUSY";
    const QString& action = fields[0];
    if (action != QLatin1String("1") && action != QLatin1String("2") && action != QLatin1String("3"))
        return refused(QStringLiteral("unknown command ") + action);
    const QString file = fields[2];
    if (holdsControlCharacter(file))
        return refused(QStringLiteral("the path holds a control character"));
    if (!QDir::isAbsolutePath(file))
        return refused(QStringLiteral("the path is not absolute: ") + file);
    int machine = -1;
    if (action != QLatin1String("3")) {
        // isDigit also accepts digits of other scripts, hence the limit to ASCII. toInt then
        // clears the flag when the number overflows, so "99999999999" is refused like "x" or an
        // empty field.
        bool digits = !fields[1].isEmpty();
        for (const QChar c : fields[1])
            digits = digits && c.isDigit() && c.unicode() < 0x80;
        machine = digits ? fields[1].toInt(&digits) : -1;
        if (!digits || machine < 0 || machine >= target_.visibleMachineCount())
            return refused(QStringLiteral("no visible machine ") + fields[1]);
    }

    // From here on there must be no early return: the flag is cleared only at the end, and left
    // set it would answer every later command with BUSY.
    running_ = true;
    QByteArray reply = "OK";
    // machine is still -1 for command 3, which therefore leaves the selection alone.
    if (machine >= 0 && machine != target_.visibleMachine())
        target_.selectVisibleMachine(machine);
    const Kind kind = kindOf(file);
    if (action == QLatin1String("1")) {
        if (kind != Kind::Regular) {
            reply = refused(kind == Kind::Missing ? QStringLiteral("no such file: ") + file
                                                  : QStringLiteral("not a regular file: ") + file);
        } else {
            // The first open window showing this very file sends its text, unsaved changes included.
            const QString wanted = QDir::cleanPath(file);
            // cleanPath works on the text alone: "/nc/./a.nc" becomes "/nc/a.nc" and then matches
            // a window of that name. Closed slots are passed over because they may still name a
            // file.
            const QVector<EditorSlot> windows = target_.editorSlots();
            int slot = -1;
            for (int i = 0; i < windows.size() && slot < 0; ++i) {
                if (!windows[i].closed && windows[i].filePath == wanted)
                    slot = i;
            }
            // OK only for a send that went out whole; anything else says how it ended.
            const SendOutcome outcome = slot >= 0 ? target_.sendWindow(slot) : target_.sendFileNoWindow(file);
            if (outcome != SendOutcome::completed)
                reply = refused(outcome.text());
        }
    } else if (action == QLatin1String("2")) {
        // A missing file is no obstacle here, unlike for the other two commands, because the
        // reception is to write it.
        if (kind == Kind::Other) {
            reply = refused(QStringLiteral("not a regular file: ") + file);
        } else {
            // Both are set before the start, since the reception may end inside receiveFileToDisk.
            // receptionEnded then finds no pending reply function and leaves its line in
            // receptionReply_.
            awaitingReception_ = true;
            receptionReply_.clear();
            const bool underWay = target_.receiveFileToDisk(file);
            if (!receptionReply_.isEmpty()) {
                reply = receptionReply_; // it ended already
            } else if (underWay) {
                reply.clear(); // answered when it ends
            } else {
                // Without this, the end of some later reception would be taken for this command's.
                awaitingReception_ = false;
                reply = refused(QStringLiteral("the reception did not start"));
            }
        }
    } else {
        if (kind != Kind::Regular)
            reply = refused(kind == Kind::Missing ? QStringLiteral("no such file: ") + file
                                                  : QStringLiteral("not a regular file: ") + file);
        else
            target_.fileAlreadyOpen(file);
    }
    running_ = false;
    return reply;
}

void frmInvisible::receptionEnded(const ReceptionOutcome& outcome) {
    if (!awaitingReception_)
        return;
    awaitingReception_ = false;
    const QByteArray line = replyFor(outcome);
    // The exchange empties pendingReply_ before the call, so one reception end answers only once.
    if (auto reply = std::exchange(pendingReply_, {}))
        reply(line);
    else
        receptionReply_ = line;
}

QByteArray frmInvisible::replyFor(const ReceptionOutcome& outcome) {
    using Kind = ReceptionOutcome::Kind;
    const QString kept = outcome.keptIn.isEmpty() ? QStringLiteral("nothing was received")
                                                  : QStringLiteral("what came is kept in ") + outcome.keptIn;
    QString reason;
    switch (outcome.kind) {
    case Kind::received:
        return "OK";
    case Kind::stoppedSaved:
        reason = QStringLiteral("the reception was stopped; what came is in ") + outcome.target;
        break;
    case Kind::stoppedNotSaved:
        reason = QStringLiteral("the reception was stopped; nothing was saved");
        break;
    case Kind::writeFailed:
        // Filling both places in one call keeps a "%2" inside the reason from being replaced. With
        // the reason "disk full" and nothing kept, the reply is "ERR the received data could not
        // be written: disk full; nothing was received".
        reason = QStringLiteral("the received data could not be written: %1; %2").arg(outcome.reason, kept);
        break;
    case Kind::lineLost:
        reason = QStringLiteral("the line was lost: %1; %2").arg(outcome.reason, kept);
        break;
    case Kind::failed:
        reason = QStringLiteral("the reception failed: %1; %2").arg(outcome.reason, kept);
        break;
    case Kind::notStarted:
        reason = QStringLiteral("the reception did not start: ") + outcome.reason;
        break;
    }
    // One reply line.
    return refused(reason.replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

int TerminalRemoteTarget::visibleMachineCount() const {
    return terminal_.controls().cmbCNCVisible->count();
}

// The combo box gives -1 when nothing is selected, which differs from every valid place, so a
// command then does select its machine.
int TerminalRemoteTarget::visibleMachine() const {
    return terminal_.controls().cmbCNCVisible->currentIndex();
}

void TerminalRemoteTarget::selectVisibleMachine(int place) {
    terminal_.controls().cmbCNCVisible->setCurrentIndex(place);
}

QVector<EditorSlot> TerminalRemoteTarget::editorSlots() const {
    return editors_.editorSlots();
}

// The slot number serves as the tab index, so tabs and editor slots must keep the same order. The
// tab is switched first because sendFromWindow takes no slot and sends the current window.
SendOutcome TerminalRemoteTarget::sendWindow(int slot) {
    terminal_.controls().SSTab1->setCurrentIndex(slot);
    programState().sendFromInsertionPoint = false;
    if (!sendFromWindow)
        return SendOutcome(SendOutcome::refused, QStringLiteral("sending a window is not available"));
    return sendFromWindow();
}

SendOutcome TerminalRemoteTarget::sendFileNoWindow(const QString& file) {
    SendOutcome outcome(SendOutcome::refused, QStringLiteral("sending from disk is not available"));
    if (sendFromDisk)
        outcome = sendFromDisk(file);
    // Back to -1, the value the busy test in txtReceive_Change takes for idle; otherwise the next
    // command would get BUSY.
    programState().transferMode = -1;
    return outcome;
}

// An unset function counts as a reception that did not start, and the command is answered so.
bool TerminalRemoteTarget::receiveFileToDisk(const QString& file) {
    return receiveFile && receiveFile(file);
}

void TerminalRemoteTarget::fileAlreadyOpen(const QString& file) {
    editors_.fileAlreadyOpen(file);
}

} // namespace lumvo
