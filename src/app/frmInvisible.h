#pragma once
// The remote commands of the shop database program. In place of a hidden window whose text box the database
// program writes into, the main program listens on a socket in the user's private folder, named after that
// window's title; one command line per connection, one reply line back:
//   "<command>|<machine>|<file>"  command 1 send the file, 2 receive into it, 3 open it in the editor;
//                                  machine: the 0-based place in the visible-machine list (1 and 2 only)
//   "OK"           carried out: after the whole send, once the reception has filed the program whole, after
//                  the open
//   "BUSY"         the main window is not idle (a transfer or the debug terminal runs): nothing was done
//   "ERR <reason>" refused, and why (nothing was done, except that a send or a reception has selected its
//                  machine before its file was found wanting); or a reception that ended otherwise (stopped,
//                  not written, line lost, not started), and how
// Every command is checked before anything happens: a refused command is always answered, never dropped. A
// command is one line of text of at most 4 096 bytes: one that holds a control character is refused, a longer
// one is answered "ERR request too long".
// Paths compare exactly (the file system tells case apart).

#include "editor/WindowSlots.h"
#include "seriallink/ReceptionOutcome.h"
#include "transmit/SendOutcome.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>
#include <functional>

namespace lumvo {

namespace platform {
class LineServer;
}

class EditorWindows;
class frmTerminal;

// What the commands act on: the main window's machine list, its editor windows and its transfers.
class RemoteCommandTarget {
public:
    virtual ~RemoteCommandTarget() = default;
    virtual int visibleMachineCount() const = 0;
    virtual int visibleMachine() const = 0;
    // Makes the machine at that place current, as the operator's choice in the list does.
    virtual void selectVisibleMachine(int place) = 0;
    // The editor windows by slot from 0 (a closed slot may still name its file).
    virtual QVector<EditorSlot> editorSlots() const = 0;
    // Makes the window current and sends it; returns how the send ended, once it has.
    virtual SendOutcome sendWindow(int slot) = 0;
    virtual SendOutcome sendFileNoWindow(const QString& file) = 0;
    // Starts a reception into the file (not a Receive All); returns once it has started, with whether it is
    // under way (false for one that did not start or has ended already).
    virtual bool receiveFileToDisk(const QString& file) = 0;
    // Selects the window holding the file, or opens it in a new one.
    virtual void fileAlreadyOpen(const QString& file) = 0;
};

class frmInvisible final : public QObject {
    Q_OBJECT
public:
    // The title the database program knew the window by; the socket is named after it.
    static QString title();
    static QString socketPath();

    explicit frmInvisible(RemoteCommandTarget& target, QObject* parent = nullptr);
    ~frmInvisible() override;

    // Starts listening; false (and why) when another live main program listens already or the socket cannot be
    // made. A stale socket file of a program that ended is replaced.
    bool load(QString* error = nullptr);

    // Carries out one command and gives its reply line; empty when a reception has started, whose reply
    // follows when it ends (receptionEnded).
    QByteArray txtReceive_Change(const QByteArray& command);
    // A reception ended: the command that started it gets its reply now.
    void receptionEnded(const ReceptionOutcome& outcome);
    // The reply that a reception's command waits for, once it has ended.
    static QByteArray replyFor(const ReceptionOutcome& outcome);

private:
    RemoteCommandTarget& target_;
    platform::LineServer* server_ = nullptr;
    bool running_ = false;
    bool awaitingReception_ = false; // a reception command is under way
    QByteArray receptionReply_;      // its reply, when it ended before txtReceive_Change returned
    std::function<void(const QByteArray&)> pendingReply_;
};

// The target made of the main window and its editor windows.
class TerminalRemoteTarget final : public RemoteCommandTarget {
public:
    TerminalRemoteTarget(frmTerminal& terminal, EditorWindows& editors) : terminal_(terminal), editors_(editors) {}
    int visibleMachineCount() const override;
    int visibleMachine() const override;
    void selectVisibleMachine(int place) override;
    QVector<EditorSlot> editorSlots() const override;
    SendOutcome sendWindow(int slot) override;
    SendOutcome sendFileNoWindow(const QString& file) override;
    bool receiveFileToDisk(const QString& file) override;
    void fileAlreadyOpen(const QString& file) override;

    // The send from disk, as the composition root routes it.
    std::function<SendOutcome(const QString& file)> sendFromDisk;
    // The send of the current window and the reception into a named file (which says whether the reception is
    // under way), as the composition root routes them.
    std::function<SendOutcome()> sendFromWindow;
    std::function<bool(const QString& file)> receiveFile;

private:
    frmTerminal& terminal_;
    EditorWindows& editors_;
};

} // namespace lumvo
