/*
 * Ties port names of the form COMn to serial device paths, combining the entries of a settings
 * file with the devices present now. planPorts is the common core: it reads the entries and works
 * out numbers for devices without one, but writes nothing. ports and lookUp only show that plan,
 * while assignNewDevices, and devicePath through it, store it. Numbers go out in the order of the
 * device list, so the ordering in discoverDevices decides which device becomes which port.
 */
#include "platform/PortMap.h"

#include "platform/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSet>
#include <algorithm>

namespace lumvo::platform {

namespace {

const QString portsSection = QStringLiteral("Ports");

// Shared by the whole process, not kept per PortMap; null means the real search runs.
QStringList (*discovery)() = nullptr;

// Resolves links, so a by-id link and the /dev/ttyUSB0 it points to compare as one device.
// canonicalFilePath is empty for a path that does not exist; the text itself then serves, so an
// unplugged device's entry can still be compared.
QString canonical(const QString& path) {
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? path : c;
}

// ttyS2 before ttyS10.
bool naturalLess(const QString& a, const QString& b) {
    // Splits off all trailing digits: "ttyS10" becomes "ttyS" and 10. With equal prefixes the
    // numbers decide; plain text order would put "ttyS10" before "ttyS2".
    static const QRegularExpression tail(QStringLiteral("^(.*?)(\\d+)$"));
    const auto ma = tail.match(a), mb = tail.match(b);
    if (ma.hasMatch() && mb.hasMatch() && ma.captured(1) == mb.captured(1))
        return ma.captured(2).toLongLong() < mb.captured(2).toLongLong();
    return a < b;
}

} // namespace

// Accepts 1 to 9999 without leading zeros and ignores case and outer blanks: " com7 " gives 7,
// while "COM0", "COM07" and "COM10000" give 0. highestPortNumber is not applied here.
int PortMap::portNumber(const QString& portName) {
    static const QRegularExpression pattern(QStringLiteral("^COM([1-9]\\d{0,3})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto m = pattern.match(portName.trimmed());
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

void PortMap::setDiscovery(QStringList (*discover)()) {
    discovery = discover;
}

QStringList PortMap::discoverDevices() {
    if (discovery)
        return discovery();
    QStringList result;
    QSet<QString> seen;
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    // QDir::System is needed because the links lead to device files, which Files alone leaves out.
    // Sorting by name keeps the order stable.
    QStringList links = byId.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& link : links) {
        const QString path = byId.filePath(link);
        // Links are entered first, so a device that has one is listed under it, and its tty path
        // is skipped below.
        if (!seen.contains(canonical(path))) {
            seen.insert(canonical(path));
            result << path;
        }
    }
    // The system's list knows which ttyS devices are real; it is used only to find them, not to drive them.
    QStringList found;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        found << info.systemLocation();
    for (const char* family : {"/dev/ttyS", "/dev/ttyUSB", "/dev/ttyACM"}) {
        // Digits must follow the family name directly, so /dev/ttySAC0 is no ttyS device. A path
        // outside the three families is listed only if it has a by-id link.
        const QRegularExpression member(QStringLiteral("^%1\\d+$").arg(QLatin1String(family)));
        QStringList members;
        for (const QString& path : found) {
            if (member.match(path).hasMatch())
                members << path;
        }
        std::sort(members.begin(), members.end(), naturalLess);
        for (const QString& path : members) {
            if (!seen.contains(canonical(path))) {
                seen.insert(canonical(path));
                result << path;
            }
        }
    }
    return result;
}

namespace {

struct PortPlan {
    QList<QPair<QString, QString>> stored; // entries of the file, in file order
    QList<QPair<QString, QString>> added;  // devices without an entry, with the numbers they get
};

PortPlan planPorts(const QString& file, const QStringList& devices) {
    PortPlan plan;
    QSet<int> taken;
    QSet<QString> mapped;
    for (const QString& key : IniFile::keys(file, portsSection)) {
        const int n = PortMap::portNumber(key);
        if (n == 0)
            continue;
        const bool repeated = taken.contains(n);
        // Marked before the value is looked at, so an entry with an empty value still reserves its
        // number.
        taken.insert(n);
        if (const auto value = IniFile::read(file, portsSection, key); value && !value->isEmpty()) {
            mapped.insert(canonical(*value));
            // Keys such as COM3 and com3 mean the same port, and only the first can be listed. The
            // device of a later one still counts as mapped and gets no second number.
            if (!repeated)
                plan.stored.append({QStringLiteral("COM%1").arg(n), *value});
        }
    }
    int next = 1;
    for (const QString& device : devices) {
        if (mapped.contains(canonical(device)))
            continue;
        // Moves to the lowest free number: with COM1 and COM3 taken, two new devices get COM2 and
        // COM4.
        while (taken.contains(next))
            ++next;
        taken.insert(next);
        // A device that appears twice in the list, under whatever path, thus gets one number.
        mapped.insert(canonical(device));
        plan.added.append({QStringLiteral("COM%1").arg(next), device});
    }
    return plan;
}

} // namespace

QStringList PortMap::assignNewDevices(const QStringList& devices) const {
    QStringList given;
    // The plan is made once, before the first write. Writing stops at the first failure, so the
    // result names only entries that were stored.
    for (const auto& [name, device] : planPorts(file_, devices).added) {
        if (!IniFile::write(file_, portsSection, name, device))
            break;
        given << name;
    }
    return given;
}

bool PortMap::setDevice(const QString& portName, const QString& device, QString* error) const {
    const int n = portNumber(portName);
    if (n == 0 || device.isEmpty()) {
        if (error)
            *error = QStringLiteral("\"%1\" is not a port name").arg(portName);
        return false;
    }
    // The key is rebuilt from the number, so "com7" is stored as COM7.
    return IniFile::write(file_, portsSection, QStringLiteral("COM%1").arg(n), device, error);
}

bool PortMap::keep(const QString& portName, const QString& device) const {
    const int n = portNumber(portName);
    if (n == 0 || device.isEmpty())
        return false;
    const QString key = QStringLiteral("COM%1").arg(n);
    // True here means that the port has an entry, which may name another device. An empty entry
    // counts as none and is overwritten.
    if (const auto stored = IniFile::read(file_, portsSection, key); stored && !stored->isEmpty())
        return true;
    return IniFile::write(file_, portsSection, key, device);
}

QList<QPair<QString, QString>> PortMap::ports(const QStringList& devices) const {
    PortPlan plan = planPorts(file_, devices);
    // Not sorted by number: a stored COM5 comes before an added COM1.
    return plan.stored + plan.added;
}

std::optional<QString> PortMap::lookUp(const QString& portName) const {
    const int n = portNumber(portName);
    if (n == 0)
        return std::nullopt;
    const QString name = QStringLiteral("COM%1").arg(n);
    if (const auto stored = IniFile::read(file_, portsSection, name); stored && !stored->isEmpty())
        return stored;
    // A number reserved by an empty entry is never among the added ones, so such a port ends in
    // nullopt.
    for (const auto& [port, device] : planPorts(file_, discoverDevices()).added) {
        if (port == name)
            return device;
    }
    return std::nullopt;
}

std::optional<QString> PortMap::devicePath(const QString& portName, QString* error, QString* notice) const {
    const int n = portNumber(portName);
    if (n == 0) {
        if (error)
            *error = QStringLiteral("\"%1\" is not a port name").arg(portName);
        return std::nullopt;
    }
    const QString key = QStringLiteral("COM%1").arg(n);
    auto value = IniFile::read(file_, portsSection, key);
    if (!value || value->isEmpty()) {
        // Stores every new device, not just the one asked for: with no entries and three devices,
        // asking for COM3 also stores COM1 and COM2. If the port already has a device, no search
        // takes place.
        const QStringList given = assignNewDevices(discoverDevices());
        value = IniFile::read(file_, portsSection, key);
        // A number chosen by the program stands for a device the operator never named: say which, and where
        // to change it, before anything goes out of it.
        if (notice && !given.isEmpty()) {
            QStringList taken;
            for (const QString& name : given)
                taken << QStringLiteral("%1 mapped to %2")
                             .arg(name, IniFile::read(file_, portsSection, name).value_or(QString()));
            *notice = QStringLiteral("%1 (change [Ports] %2 in %3)")
                          .arg(taken.join(QStringLiteral(", ")), given.join(QStringLiteral(", ")), file_);
        }
    }
    // Still empty when too few devices were found, when the entry is deliberately blank or when
    // storing failed. The notice may be set even so, as other ports may have been stored.
    if (!value || value->isEmpty()) {
        if (error)
            *error = QStringLiteral("%1 has no serial device (no entry %1 in section [Ports] of %2)").arg(key, file_);
        return std::nullopt;
    }
    return value;
}

} // namespace lumvo::platform
