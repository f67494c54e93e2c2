#pragma once
// "All Detected Serial Ports": tries the ports with a serial control of its own and lists those that open, so
// the operator can carry one back into the machine settings dialog's port list.
//
// Only the numbers the port map gives an existing device are tried, in rising order: a blind open of every
// number would raise DTR and RTS on whatever hangs there. The control takes the device's lock before it opens
// it, so a port another program holds is left out without being touched. When ports exist but none opens, the
// window names each with the reason instead of the list. The last port that opened stays open
// until the window closes. While the window is up the main window's port is handed over when the machine
// keeps it alive, and handed back at the close.
//
// Below the list the operator may give the device of the port chosen in the settings dialog by its path, typed
// or browsed: a pseudo-terminal, a udev link or a network serial port that detection cannot know. It must be a
// character device (or a link to one); it is stored in the port map for that number.

#include <QDialog>
#include <QPair>
#include <QStringList>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lumvo::platform {
class SerialPort;
}

namespace lumvo {

class PropertiesPort;

// The port numbers (1 to 128) that the port map of settingsFile resolves to a device that exists, rising, each
// with its device. Devices of this computer without an entry yet are among them, under the numbers they get.
QList<QPair<int, QString>> detectableDevices(const QString& settingsFile);
// The numbers alone.
QList<int> detectablePorts(const QString& settingsFile);

// "Com3   (/dev/ttyS0)" -> "Com3": the port name an item of the settings dialog's port list stands for.
QString portNameOfItem(const QString& item);

class frmGetPortTypes final : public QDialog {
    Q_OBJECT
public:
    // portItems and selected: the settings dialog's port list and its selection. mainPort may be null (no hand-
    // over). The detection runs here, while the window loads.
    frmGetPortTypes(const QStringList& portItems, int selected, PropertiesPort* mainPort,
                    std::unique_ptr<platform::SerialPort> ownPort, QWidget* owner = nullptr);
    ~frmGetPortTypes() override;

    QLabel* Label1 = nullptr;
    QListWidget* List1 = nullptr;
    QLabel* lblDevice = nullptr;
    QLineEdit* txtDevice = nullptr;
    QPushButton* cmdBrowseDevice = nullptr;
    QPushButton* cmdUseDevice = nullptr;
    QPushButton* Command1[2] = {};
    platform::SerialPort& SaxComm1() const { return *SaxComm1_; }

    void Command1_Click(int index); // 0 Accept Port, 1 Cancel
    void cmdBrowseDevice_Click();
    void cmdUseDevice_Click();
    // The index into the port list that Accept Port chose; nullopt after Cancel.
    std::optional<int> acceptedIndex() const { return accepted_; }

    void done(int result) override;

private:
    void detect();
    void handBack();
    QString chosenPortName() const; // "Com3": the settings dialog's selected port, empty when none

    QStringList portItems_;
    QStringList devices_; // of the entries of List1, row by row
    int selected_;
    PropertiesPort* mainPort_;
    std::unique_ptr<platform::SerialPort> SaxComm1_;
    std::optional<int> accepted_;
    bool handedBack_ = false;
};

} // namespace lumvo
