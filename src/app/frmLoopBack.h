#pragma once
// "Loopback Test": checks a port and its cable without a machine. With a loop-back plug (transmit wired to
// receive) in the current machine's port, Send Test String sends a dated line and the line comes back in
// "Data Received". The window works on a port of its own, opened on the main window's port name with the
// current machine's line settings; for a machine that keeps its port open it takes that port away from the
// main window for its duration and gives it back when it closes.
//
// A port it could not take (held by a debug terminal, for one) stays with its holder: the test reports that
// its own port is not open and closes, and leaves the main window's port as it found it.

#include <QDialog>
#include <QVector>
#include <memory>

class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace lumvo::platform {
class SerialPort;
}

namespace lumvo {

class PortLayer;

class frmLoopBack : public QDialog {
    Q_OBJECT
public:
    // mainPort and mainLayer: the main window's port and its layer; ownPort: a closed port for the test.
    frmLoopBack(platform::SerialPort& mainPort, PortLayer& mainLayer, std::unique_ptr<platform::SerialPort> ownPort,
                QWidget* parent = nullptr);
    ~frmLoopBack() override;

    // Appends received or sent text to a box: the best end of block, the box kept small.
    static void appendTerminalText(QPlainTextEdit& box, const QString& text);
    void openPortSilent();
    void Command1_Click(int index);
    void timReceiveFile_Timer();

    QPlainTextEdit* Text1(int index) const { return Text1_.value(index); }
    QPushButton* Command1(int index) const { return Command1_.value(index); }
    platform::SerialPort& ownPort() const { return *SaxComm1; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    platform::SerialPort& mainPort_;
    PortLayer& mainLayer_;
    std::unique_ptr<platform::SerialPort> SaxComm1;
    QVector<QPlainTextEdit*> Text1_;
    QVector<QPushButton*> Command1_;
    QTimer* timReceiveFile_ = nullptr;
    bool unloaded_ = false;
};

} // namespace lumvo
