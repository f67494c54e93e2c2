#pragma once
// The machine sections of the settings file ("Machine1" to "Machine64"): every key with its coding, the
// default the machine settings dialog shows, the defaults other readers pass where they differ, and the
// items of every list that an index key points into. This is the one place those facts live: the settings
// dialog, the first-start defaults, the copy dialog and every reader take them from here.
//
// Nothing is cached: every accessor of MachineSettings reads or writes the file at the moment it is called.

#include "foundation/ValueReaders.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>
#include <vector>

namespace lumvo {

constexpr int machineCount = 64;

// "Machine" followed by the number in plain decimal.
QString machineSectionName(int machineNumber);

// How a key's value is written.
enum class KeyCoding {
    Index,    // 0-based position in a list of the dialog
    Check,    // "1" ticked, "0" not
    Flag,     // "-1" true, "0" false
    Number,   // decimal number
    Text,     // as typed
    CodeList, // control-code list
};

// Where a default that is not a fixed text comes from.
enum class DefaultKind {
    Fixed,           // the text in dialogDefault
    MachineName,     // the machine's name in the main window's machine list
    ProgramFolder,   // the program folder
    KeepAliveByPort, // "0" when the machine's port is a USB serial adapter, else "1"
    NotInDialog,     // the dialog does not show the key; readerDefault applies
};

// The readers that pass a default of their own for some key.
enum class MachineReader {
    SettingsDialog,
    Other, // any reader without an entry of its own
    PortOpening,
    SerialSettingsBuilder,
    Senders,
    BlockwiseSend,
    Punching,
    ReceptionStart,
    ReceptionTimer,
    FileDialog,
    Merge,
    MainWindowLoad,
    MainWindowUnload,
    NodeMonitor,
    CommandLine,
    MachineChange,
    FtpProgram,
};

struct ReaderDefault {
    MachineReader reader;
    QString value;
};

struct MachineKeyInfo {
    QString name; // exactly as stored
    KeyCoding coding;
    DefaultKind dialogDefaultKind;
    QString dialogDefault;         // with DefaultKind::Fixed
    QString readerDefault;         // what readers without their own default pass (NotInDialog keys)
    QVector<ReaderDefault> others; // readers that pass another default
};

// Every key of a machine section, in the order of the settings dialog's tabs. Numbered families
// (SendExtension1..6, Queue1..50, ...) are listed one key each; the transformation's `axis<n>` keys have no
// upper bound and are described by axisKey().
const std::vector<MachineKeyInfo>& machineKeys();

// The entry of a key, matched without regard to case; nullptr for a key the catalogue does not hold.
const MachineKeyInfo* machineKey(const QString& name);

// "axis" followed by the 1-based position of the axis in the transformation's list.
QString axisKey(int position);

// The default a reader passes for a key. Derived defaults (machine name, program folder, keep-alive) are
// resolved from the arguments. An unknown key gives the empty text.
struct DefaultContext {
    int machineNumber = 1;
    bool usbSerialAdapter = false;
};
QString machineKeyDefault(const QString& key, MachineReader reader = MachineReader::SettingsDialog,
                          const DefaultContext& context = {});

// The range a numeric key is read in (index and number keys); nullopt for other keys. A stored value beyond it
// reads as the nearest bound.
struct NumberRange {
    qint64 low;
    qint64 high;
};
std::optional<NumberRange> machineKeyRange(const QString& key);

// The lists that index keys point into, with the dialog control that shows them.
struct IndexedList {
    QString control; // objectName of the list control ("cmbEOB(0)" for an element of an array)
    QStringList items;
};

// The list of an index key (matched without regard to case); nullptr for keys without a list.
const IndexedList* machineKeyList(const QString& key);

// The 13 baud rates of the port list; the first can be replaced by a machine's `userBaudrate`.
const QVector<int>& baudRates();

// Reads and writes the keys of one machine section through GetSettingX/SaveSettingX. Each call goes to the
// file. Reads without an explicit default use the catalogue's default for the given reader. Numeric keys read
// within their range (machineKeyRange).
class MachineSettings {
public:
    explicit MachineSettings(QString section, MachineReader reader = MachineReader::SettingsDialog,
                             DefaultContext context = {});
    static MachineSettings machine(int machineNumber, MachineReader reader = MachineReader::SettingsDialog);
    static MachineSettings current(MachineReader reader = MachineReader::SettingsDialog);

    const QString& section() const { return section_; }
    QString defaultFor(const QString& key) const;

    QString text(const QString& key) const;
    QString text(const QString& key, const QString& defaultValue) const;
    QString codeList(const QString& key) const { return text(key); }
    // The value by the leading rule (ValueReaders.h): a text without a number counts as 0, as the senders
    // read index and number keys. A stored index may lie beyond its list; callers check it against the list.
    int index(const QString& key) const;
    qint64 number(const QString& key) const;
    // By the leading rule: "True" in any case and any number other than 0 are true.
    bool check(const QString& key) const;
    bool flag(const QString& key) const { return check(key); }
    // Readers that follow the whole-text rule read text() through wholeTextRounded() and its neighbours.

    bool setText(const QString& key, const QString& value) const;
    bool setCodeList(const QString& key, const QString& value) const { return setText(key, value); }
    bool setIndex(const QString& key, int value) const;
    bool setNumber(const QString& key, qint64 value) const;
    bool setCheck(const QString& key, bool ticked) const; // "1" / "0"
    bool setFlag(const QString& key, bool value) const;   // "-1" / "0"

private:
    QString section_;
    MachineReader reader_;
    DefaultContext context_;
};

} // namespace lumvo
