#pragma once
// "View DNC Transfer Log": the transfer log as a list of machine, action, file and date, newest last, with
// Clear Logfile, Repeat Action (also a double-click) and Cancel. A repeat acts on the logged file exactly as
// it stands: the same file sent again to the same machine (from the current editor window when that window
// shows this very file), received again into it, or transferred again by the FTP program.

#include <QDialog>
#include <QStringList>
#include <array>
#include <functional>

class QPushButton;
class QTreeWidget;
class QWidget;

namespace lumvo {

class frmTerminal;

// What a repeat acts on: the main window's machine list, its current editor window and the transfers.
class LogReplayLink {
public:
    virtual ~LogReplayLink() = default;
    virtual QStringList visibleMachines() const = 0; // the aliases in list order
    virtual int visibleMachine() const = 0;
    virtual void selectVisibleMachine(int place) = 0; // makes it the current machine
    virtual void chooseMachine() = 0;                 // the machine chooser, modal
    virtual QString currentWindowFile() const = 0;
    virtual void sendCurrentWindow(const QString& file) = 0; // its text, unsaved changes included
    virtual void sendFileNoWindow(const QString& file) = 0;
    virtual void receiveFileToDisk(const QString& file) = 0;
    // Starts the FTP program for "U" or "D" and the file, reporting what stops it.
    virtual void startFtp(const QString& direction, const QString& file) = 0;
};

class frmLogFile final : public QDialog {
    Q_OBJECT
public:
    // mainSize: the main window's size in twips, whose less 200 is the viewer's default size.
    frmLogFile(LogReplayLink& link, const QSize& mainSize, QWidget* parent = nullptr);

    QTreeWidget* lvDragDrop = nullptr;
    QWidget* Picture1 = nullptr;
    std::array<QPushButton*, 3> Command1{};

    // The log's path while the viewer is open.
    const QString& logPath() const { return logPath_; }

    void Form_Load();
    void Command1_Click(int index);
    void repeatAction();

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fitColumns();
    void saveSize();

    LogReplayLink& link_;
    QSize mainSize_;
    QString logPath_;
    bool sizeSaved_ = false;
};

// The viewer, modal, on the main window; returns when it closes.
void viewLog(frmTerminal& terminal, LogReplayLink& link);

// The replay made of the main window and its neighbours.
class TerminalLogReplay final : public LogReplayLink {
public:
    explicit TerminalLogReplay(frmTerminal& terminal) : terminal_(terminal) {}
    QStringList visibleMachines() const override;
    int visibleMachine() const override;
    void selectVisibleMachine(int place) override;
    void chooseMachine() override;
    QString currentWindowFile() const override;
    void sendCurrentWindow(const QString& file) override;
    void sendFileNoWindow(const QString& file) override;
    void receiveFileToDisk(const QString& file) override;
    void startFtp(const QString& direction, const QString& file) override;

    // What the composition root hands over: the current window's path and its send, and the send from disk.
    std::function<QString()> currentFilePath;
    std::function<void(const QString& file)> sendWindow;
    std::function<void(const QString& file)> sendFromDisk;
    // The machine chooser, the reception into a logged file and the FTP program's start for one.
    std::function<void()> chooseMachineWindow;
    std::function<void(const QString& file)> receiveFile;
    std::function<void(const QString& direction, const QString& file)> ftpLaunch;

private:
    frmTerminal& terminal_;
};

} // namespace lumvo
