#pragma once
// "Change Protocols On The Fly": four lists (rate, data bits, parity, stop bits) whose every pick goes to the
// main window's open port at once, while the debug terminal keeps receiving. Closing it with settings other
// than those it found asks whether to keep them in the current machine's profile; the new settings stay on
// the port either way until the port is next set up from the profile.
//
// The lists start from the port's settings as they are, so a first pick changes only the setting picked.

#include <QDialog>

class QComboBox;
class QPushButton;

namespace lumvo::platform {
class SerialPort;
}

namespace lumvo {

class frmScrollProtocols : public QDialog {
    Q_OBJECT
public:
    // toolTipOwner (the machine selector) shows the stored settings after a Yes; may be null.
    frmScrollProtocols(platform::SerialPort& SaxComm1, QWidget* toolTipOwner, QWidget* parent = nullptr);

    // Applies the four lists to the open port (nothing while the window is not active or the port closed).
    void changeProtocolOnTheFly();
    void setCapt();
    // Set while the window is open and active; cleared by its close, also by a close the operator cancelled.
    bool protocolsWindowOpen() const { return open_; }

    QComboBox* cboSpeed() const { return cboSpeed_; }
    QComboBox* cboDataBits() const { return cboDataBits_; }
    QComboBox* cboParity() const { return cboParity_; }
    QComboBox* cboStopBits() const { return cboStopBits_; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override; // Esc closes through the close question as well

private:
    void presetLists();
    void placeWindow();

    platform::SerialPort& SaxComm1;
    QWidget* toolTipOwner_;
    QComboBox* cboSpeed_ = nullptr;
    QComboBox* cboDataBits_ = nullptr;
    QComboBox* cboParity_ = nullptr;
    QComboBox* cboStopBits_ = nullptr;
    QPushButton* Command1_ = nullptr;
    QString settingsAtLoad_;
    bool open_ = false;
    bool placed_ = false;
};

} // namespace lumvo
