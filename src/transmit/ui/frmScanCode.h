#pragma once
// "Scanner": waits for a file name typed by a barcode scanner and sends that file of the machine's send
// folder from disk at once, then waits for the next scan, until Cancel. The name is taken once the box has
// kept its text for one tick of the timer (a scan arrives as a burst of keys, and a name caught half-way could
// name another file), or at once on Enter. Only a bare file name naming a file in the send folder is sent.
// The window hides while a send runs, so scans made meanwhile go nowhere, and comes back empty.

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace lumvo {

class frmScanCode final : public QDialog {
    Q_OBJECT
public:
    using Sender = std::function<void(const QString& path)>;
    explicit frmScanCode(Sender send, QWidget* parent = nullptr);

    // Shows the window modally until Cancel. Hiding it for a send does not end it, as exec() would.
    void run();

    // The file a scanned name stands for in sendDirectory, or empty when the name is not a bare file name
    // (no "/" or "\", not "." or "..", no control character) of a regular file there.
    static QString scannedPath(const QString& sendDirectory, const QString& name);

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr; // Label1(0)
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;
    QTimer* Timer1 = nullptr;

    void Timer1_Timer();
    void Command1_Click();
    void reject() override; // Cancel and Esc

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void take(const QString& name);

    Sender send_;
    QString seenAtLastTick_;
    bool closed_ = false;
};

} // namespace lumvo
