#pragma once
// Port names stay "COM" + number; the port map turns them into devices. Section "Ports" of the settings file
// holds one key "COMn" per port with a device path as value. Devices that have no entry yet get the lowest
// free numbers, in a stable order (/dev/serial/by-id links, then ttyS, ttyUSB, ttyACM), and are stored, so
// COM1 is the first real port and a number keeps its device from run to run. An entry with an empty value, or
// with a path where no device is, keeps its number from the automatic numbering.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace lumvo::platform {

class PortMap {
public:
    // The port numbers a machine can be given: its settings dialog lists COM1 to COM128.
    static constexpr int highestPortNumber = 128;

    explicit PortMap(QString settingsFile) : file_(std::move(settingsFile)) {}

    // The device of "COMn" (any letter case); gives new devices their numbers first. nullopt with a reason
    // when the name is not a port name or no device has that number. notice: when this call stored entries,
    // a text for the operator naming each device taken and the entry to change; else left empty.
    std::optional<QString> devicePath(const QString& portName, QString* error = nullptr,
                                      QString* notice = nullptr) const;

    // The device "COMn" stands for, or would be given by the next devicePath; nothing is stored.
    std::optional<QString> lookUp(const QString& portName) const;

    // Stores the entry "COMn" = device unless the port has one already; false when it cannot be written.
    bool keep(const QString& portName, const QString& device) const;

    // Stores the entry "COMn" = device, replacing the one it has; false with a reason when it cannot.
    bool setDevice(const QString& portName, const QString& device, QString* error = nullptr) const;

    // Stores an entry for every device that has none yet; returns the port names given out.
    QStringList assignNewDevices(const QStringList& devices) const;

    // Every port as (name, device): the stored entries, then the devices without one under the numbers they
    // would be given. Nothing is stored, so a program that only looks leaves the settings file as it was.
    QList<QPair<QString, QString>> ports(const QStringList& devices) const;

    // "COMn" -> n; 0 when the text is not a port name.
    static int portNumber(const QString& portName);

    // The serial devices of this computer in the stable order above, one path per device.
    static QStringList discoverDevices();
    // Replaces the discovery (tests map ports to pseudo-terminals); an empty function restores it.
    static void setDiscovery(QStringList (*discover)());

private:
    QString file_;
};

} // namespace lumvo::platform
