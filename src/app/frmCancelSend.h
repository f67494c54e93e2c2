#pragma once
// The send status window: progress, elapsed time, the current block and a status line while a program is
// sent, with Cancel (also Esc), which stops the send and a run of several files, and ">> Continue", which
// releases the waits for the operator, XON or CTS. Once the program is out and the port is kept open for the
// machine a while, the window shows that wait counting down, and its button (and Esc) closes the port sooner. Four
// layouts chosen by the program-wide option DNCStatus (0 Show All, 1 Small %, 2 Large %, 3 Large % with the data being
// sent); layout 4 is no window at all. It follows the main window's minimising while a send runs.
//
// On a port of a USB serial adapter, Cancel stops the send at once and then shows the countdown window while
// the adapter's buffers empty.

#include "transmit/SendLinks.h"

#include <QDateTime>
#include <QDialog>
#include <QVector>
#include <functional>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace lumvo {

class ProgressBox;
class SendEngine;

class frmCancelSend final : public QDialog, public SendStatusLink {
    Q_OBJECT
public:
    frmCancelSend(SendEngine& engine, QWidget* parent = nullptr);
    ~frmCancelSend() override;

    // Whether the port of the running send belongs to a USB serial adapter; unset: never.
    void setPortIsUsb(std::function<bool()> portIsUsb) { portIsUsb_ = std::move(portIsUsb); }
    // The main window whose minimising and restoring the window follows during a send.
    void followMainWindow(QWidget* mainWindow);

    // SendStatusLink
    void prepare(const Start& start) override;
    void show() override;
    void hide() override;
    void unload() override;
    void setCaption(const QString& text) override;
    void setFrameCaption(const QString& text) override;
    void setContinueCaption(const QString& text) override;
    void setContinueEnabled(bool enabled) override;
    void updateIndicator(bool ok, const QString& text) override;
    void startSendProgress(const QString& text, int intervalMs) override;
    void updateProgress(int percent) override;
    void showBlock(int blocksSent, const QByteArray& block) override;
    void noteBlock(const QByteArray& block) override;
    void showChunk(int blocksSent, const QByteArray& data) override;
    void showElapsed(const QString& text) override;
    void showWaitAfterSending(const QString& text) override;

    // The buttons.
    void cancelSend();
    void continueSend();
    // Shows or hides the window as the main window is restored or minimised while a send runs.
    void setFocusToTransferBox(bool mainWindowMinimized);
    // One tick of the elapsed-time timer.
    void tick();

    int layoutShown() const { return layout_; }
    QGroupBox* Frame1(int i) const { return frames_.value(i); }
    QLabel* Label1(int i) const { return label1_.value(i); }
    QLabel* Label2(int i) const { return label2_.value(i); }
    ProgressBox* picture1(int i) const { return pictures_.value(i); }
    QPlainTextEdit* Text1() const { return Text1_; }
    QPushButton* Command1() const { return Command1_; }
    QPushButton* cmdOverride() const { return cmdOverride_; }
    QTimer* Timer1() const { return Timer1_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void reject() override; // Esc
    void closeEvent(QCloseEvent* event) override;

private:
    SendEngine& engine_;
    std::function<bool()> portIsUsb_;
    QWidget* mainWindow_ = nullptr;
    int layout_ = 2;
    void trimDataPane();
    bool paneEndsInCr_ = false; // the last chunk shown ended in CR: an LF that starts the next one ends no line

    // Blocks noted since the pane was last drawn, the latest ones only; when older ones had to go, the pane starts
    // again, so that the blocks it lists run on.
    QList<QByteArray> unshownBlocks_;
    bool unshownDropped_ = false;
    QDateTime transferStartTime_;
    QVector<QGroupBox*> frames_;
    QVector<QLabel*> label1_;
    QVector<QLabel*> label2_;
    QVector<ProgressBox*> pictures_;
    QPlainTextEdit* Text1_ = nullptr;
    QWidget* Picture2_ = nullptr;
    QPushButton* Command1_ = nullptr;
    QPushButton* cmdOverride_ = nullptr;
    QTimer* Timer1_ = nullptr;
};

// The countdown after Cancel on a USB adapter port: "Cancelling (3secs)...", "Cancelling (2secs)...", then
// "CNC Transfer Cancelled" with OK; it closes itself after six seconds.
class frmWaitCancel final : public QDialog {
    Q_OBJECT
public:
    explicit frmWaitCancel(QWidget* parent = nullptr);
    void tick(); // one second
    QLabel* Label1() const { return Label1_; }
    QPushButton* Command1() const { return Command1_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* Label1_ = nullptr;
    QPushButton* Command1_ = nullptr;
    QTimer* Timer1_ = nullptr;
    int cancelTicks_ = 0;
};

} // namespace lumvo
