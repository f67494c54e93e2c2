/*
 * Holds the table of known machine settings with their codings and defaults, the item lists behind
 * the settings stored as positions, and the typed access to one machine's section. A read goes
 * from MachineSettings to machineKeyDefault for the fallback, then to the settings storage, and
 * the result is limited to the key's range. The tables are built on first use and stay unchanged
 * afterwards, so pointers and references into them remain valid. Key names are matched without
 * regard to letter case.
 */
#include "machines/MachineProfile.h"

#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/ProgramFolders.h"

#include <QHash>

#include <algorithm>
#include <functional>

#include <limits>

namespace lumvo {

namespace {

using R = MachineReader;
using C = KeyCoding;

// The same text fills the dialog default and the reader default, so a reader without its own entry
// in others gets what the dialog shows.
MachineKeyInfo dialogKey(const QString& name, KeyCoding coding, const QString& dialogDefault,
                         QVector<ReaderDefault> others = {}) {
    return {name, coding, DefaultKind::Fixed, dialogDefault, dialogDefault, std::move(others)};
}

// Both default texts stay empty, because machineKeyDefault works the value out from the kind, for
// example from the machine number or the program folder.
MachineKeyInfo derivedKey(const QString& name, KeyCoding coding, DefaultKind kind, QVector<ReaderDefault> others = {}) {
    return {name, coding, kind, QString(), QString(), std::move(others)};
}

// The kind NotInDialog makes machineKeyDefault answer with readerDefault, and the dialog default
// stays empty.
MachineKeyInfo readerKey(const QString& name, KeyCoding coding, const QString& readerDefault,
                         QVector<ReaderDefault> others = {}) {
    return {name, coding, DefaultKind::NotInDialog, QString(), readerDefault, std::move(others)};
}

// Both ends of the range are included. The number is passed to make as well as the name, so that
// one slot can get a different default from the rest.
void addFamily(std::vector<MachineKeyInfo>& keys, const QString& stem, int first, int last,
               const std::function<MachineKeyInfo(const QString&, int)>& make) {
    for (int n = first; n <= last; ++n)
        keys.push_back(make(stem + QString::number(n), n));
}

// Defaults of Index keys are positions in the lists of buildLists, counted from 0, not the values
// shown there. Changing the order of a list therefore changes what these defaults, and the numbers
// already stored, mean. Names must stay unique apart from letter case, since buildKeyIndex keeps
// just one entry for each lowercased name.
std::vector<MachineKeyInfo> buildKeys() {
    std::vector<MachineKeyInfo> k;
    auto fixed = [&](const char* name, KeyCoding coding, const char* value, QVector<ReaderDefault> others = {}) {
        k.push_back(dialogKey(QString::fromLatin1(name), coding, QString::fromLatin1(value), std::move(others)));
    };
    auto reader = [&](const char* name, KeyCoding coding, const char* value, QVector<ReaderDefault> others = {}) {
        k.push_back(readerKey(QString::fromLatin1(name), coding, QString::fromLatin1(value), std::move(others)));
    };

    // Identity
    k.push_back(derivedKey("Alias", C::Text, DefaultKind::MachineName));
    reader("Visible", C::Flag, "-1", {{R::MainWindowLoad, "-1"}, {R::NodeMonitor, "0"}});

    // Port
    fixed("CommPort", C::Index, "0");
    // Position 5 in baudRates is 4800. The serial settings builder falls back to position 7, which
    // is 19200.
    fixed("iBaudrate", C::Index, "5", {{R::SerialSettingsBuilder, "7"}});
    // Position 1 is "Even" in the parity list.
    fixed("iParity", C::Index, "1");
    // Position 2 is "7" data bits, as the list starts at "5".
    fixed("iDataLength", C::Index, "2");
    fixed("iStopBits", C::Index, "1"); // the settings builder too: "2" would make a stop digit "3"
    for (const char* name : {"iBaudrate2", "iParity2", "iDataLength2", "iStopBits2"})
        reader(name, C::Index, "");
    reader("userBaudrate", C::Number, "150");
    // Position 1 is "Xon/Xoff", but the opening of the port falls back to 0, "None", when nothing
    // is stored.
    fixed("Handshaking", C::Index, "1", {{R::PortOpening, "0"}});
    fixed("FlowMethod", C::Index, "1");
    fixed("CharacterSet", C::Index, "0");
    // Position 7 is 8192, since the list climbs from 1024 in steps of 1024: (7 + 1) * 1024.
    fixed("InBufferSize", C::Index, "7");
    fixed("OutBufferSize", C::Index, "7");
    fixed("DTREnable", C::Check, "1", {{R::PortOpening, "True"}});
    fixed("RTSEnable", C::Check, "1", {{R::PortOpening, "True"}});
    k.push_back(derivedKey("KeepAlive", C::Check, DefaultKind::KeepAliveByPort, {{R::CommandLine, "1"}}));
    // Position 9 is 100, since the list runs 10, 20, 30 and so on.
    fixed("RefreshRate", C::Index, "9");
    fixed("ChangeOnFly", C::Check, "1");

    // Send
    fixed("DripFeedPacketSize", C::Index, "0");
    fixed("EOBSend", C::Index, "0");
    fixed("CustomEOBSend", C::CodeList, "");
    fixed("HeaderSend", C::CodeList, "");
    fixed("TrailerSend", C::CodeList, "");
    reader("DelayBeforeHeader", C::Number, "");
    fixed("LineDelay", C::Index, "0");
    fixed("CharacterDelay", C::Index, "0");
    // The empty default for these two readers differs from "0" only for callers that look at the
    // text itself and so can tell that nothing is stored.
    fixed("WaitForXON", C::Index, "0", {{R::Senders, ""}, {R::Punching, ""}});
    fixed("RemoteDeviceOnline", C::Check, "0", {{R::Senders, ""}, {R::Punching, ""}});
    fixed("StripSpaces", C::Check, "0", {{R::Senders, ""}, {R::Punching, ""}});
    fixed("StripBlankLines", C::Check, "0");
    fixed("IgnoreBlock", C::Text, "");
    fixed("IgnoreBlockType", C::Index, "0");
    fixed("DoubleSpaceN", C::Check, "0");
    fixed("AbortAfter", C::Text, "");
    fixed("SendTimeOut", C::Number, "600");
    // The list starts at 1, so position 4 is "5", while the two sending readers fall back to
    // position 0, which is "1".
    fixed("WaitAfterSending", C::Index, "4", {{R::Senders, "0"}, {R::BlockwiseSend, "0"}});
    fixed("PunchToTape", C::Check, "0", {{R::Senders, ""}, {R::Punching, ""}});
    fixed("IgnoreUntil", C::Text, "%", {{R::Senders, ""}, {R::Punching, ""}});
    fixed("BeforeMan", C::Number, "0");
    fixed("AfterMan", C::Number, "0");
    fixed("AfterTape", C::Number, "0");
    reader("XModemPad", C::Number, "32");
    reader("BinaryChunk", C::Index, "0");
    reader("Quenbury", C::Text, "0");
    reader("lastfilesent", C::Text, "");
    reader("lastline", C::Number, "");
    reader("startLine", C::Number, "");
    addFamily(k, "Queue", 1, 50, [](const QString& n, int) { return readerKey(n, C::Text, ""); });
    addFamily(k, "Qty", 1, 50, [](const QString& n, int) { return readerKey(n, C::Number, ""); });
    reader("QueueRepeat", C::Number, "");
    reader("QueueType", C::Number, "");

    // Receive
    fixed("EOBReceive", C::Index, "0");
    fixed("CustomEOBReceive", C::CodeList, "");
    fixed("HeaderReceive", C::Index, "0");
    fixed("TrailerReceive", C::Index, "0");
    fixed("HeaderReceiveInc", C::Check, "0");
    fixed("TrailerReceiveInc", C::Check, "0");
    fixed("ReceiveHeaderSend", C::CodeList, "");
    fixed("ReceiveTrailerSend", C::CodeList, "");
    // Position 1 is "Characters 0 to 31".
    fixed("Discard", C::Index, "1");
    addFamily(k, "RemoveUnwantedStrings", 1, 8, [](const QString& n, int) { return dialogKey(n, C::Text, ""); });
    fixed("EchoReceive", C::Check, "1");
    // The list starts at 5, so position 0 is "5" and the reception start's fallback of 10 is "15".
    fixed("WaitAfterReceive", C::Index, "0", {{R::ReceptionStart, "10"}, {R::ReceptionTimer, "0"}});
    fixed("ReceiveChunk", C::Index, "0");
    fixed("OpenEdAfterReceive", C::Check, "1");
    fixed("AuditTrail", C::Check, "0");
    fixed("SwapO", C::Index, "0");

    // Received programs split into files
    fixed("FanucBefore", C::Index, "0");
    fixed("FanucAfter", C::Index, "0");
    fixed("FanucStripPercent", C::Check, "1");
    fixed("FanucStripBlankLines", C::Check, "1");
    fixed("FanucUseComment", C::Check, "0");
    fixed("FanucPutBackPercent", C::Check, "0");
    fixed("PrefixO", C::Check, "0");
    fixed("FanucLaunch", C::Index, "0");
    fixed("FanucSaveAll", C::Check, "0");
    fixed("renameFanucFiles", C::Check, "0");
    reader("removeNonNumerics", C::Check, "1");

    // Folders
    k.push_back(derivedKey("SendDirectory", C::Text, DefaultKind::ProgramFolder));
    k.push_back(derivedKey("ReceiveDirectory", C::Text, DefaultKind::ProgramFolder));
    // What the dialog ticks for a profile without the key is what the file dialogs and the merge do with it.
    fixed("DefaultToDirectories", C::Check, "1");
    // Only the first slot has a default, so a machine without stored extensions reads "TXT" in
    // slot 1 and nothing in slots 2 to 6. buildExtensionFilter passes its own empty default to get
    // round this.
    for (const char* stem : {"SendExtension", "ReceiveExtension"})
        addFamily(k, stem, 1, 6, [](const QString& n, int i) { return dialogKey(n, C::Text, i == 1 ? "TXT" : ""); });
    // These names extend the stems above, as in "SendExtensionType1" beside "SendExtension1". The
    // number follows "Type", and any code composing the key must keep that order.
    for (const char* stem : {"SendExtensionType", "ReceiveExtensionType"})
        addFamily(k, stem, 1, 6,
                  [](const QString& n, int i) { return readerKey(n, C::Text, i == 1 ? "CNC File" : ""); });
    for (const char* stem : {"RecentSentFile", "RecentReceiveFile", "RecentFile"})
        addFamily(k, stem, 1, 4, [](const QString& n, int) { return readerKey(n, C::Text, ""); });
    reader("UseLocalTemp", C::Check, "1", {{R::MainWindowUnload, "0"}});
    reader("BrowseShell", C::Check, "0");
    reader("trimPercents", C::Check, "1");

    // NC tool options
    reader("SeqStart", C::Number, "10");
    reader("SeqEnd", C::Number, "10");
    reader("UseN", C::Check, "1");
    reader("SeqZeroes", C::Check, "0");
    reader("SeqStripBlankLines", C::Check, "1");
    reader("SeqIgnore", C::Text, "");
    reader("SeqRestart", C::Text, "");
    addFamily(k, "WordFormat", 0, 6, [](const QString& n, int) { return readerKey(n, C::Index, "0"); });
    for (const char* name : {"integerfeed", "integerspeed", "integeraxis"})
        reader(name, C::Check, "0");
    for (const char* name :
         {"dpbeforefeed", "dpafterfeed", "dpbeforespeed", "dpafterspeed", "dpbeforeaxis", "dpafteraxis"})
        reader(name, C::Index, "2");
    reader("trimzeroes", C::Check, "0");
    reader("scanmulti", C::Check, "0");

    // Network
    fixed("IP", C::Text, "");
    // This list starts at 0, so position and value agree and the default is 10.
    fixed("IPWait", C::Index, "10");
    fixed("remotePort", C::Text, "4660");
    fixed("ftp", C::Text, "");
    fixed("username", C::Text, "");
    fixed("password", C::Text, "");
    fixed("port", C::Number, "21");
    fixed("initialfolder", C::Text, "");
    fixed("ftpPassive", C::Number, "134217728");
    reader("DNCStarted", C::Text, "");
    reader("WaitForBuffer", C::Text, "");
    return k;
}

// Both ends are included when the step lands on last: numbers(10, 200, 10) gives 20 items, with
// 200 at position 19.
QStringList numbers(int first, int last, int step = 1) {
    QStringList items;
    for (int n = first; n <= last; n += step)
        items << QString::number(n);
    return items;
}

QStringList stripCharacterItems() {
    // "{None}" takes position 0 and pushes each code one place up: code 0 is at position 1 and
    // code 13 at position 14. Code that turns the setting into a character has to subtract 1.
    QStringList items{QStringLiteral("{None}"), QStringLiteral("0 <NUL>")};
    for (int code = 1; code <= 127; ++code)
        items << QString::number(code) + QStringLiteral(" <") + QChar(code) + QLatin1Char('>');
    return items;
}

QHash<QString, IndexedList> buildLists() {
    QHash<QString, IndexedList> lists;
    auto add = [&](const char* key, const char* control, QStringList items) {
        // Keys are lowercased here and again in machineKeyList; both sides must do it for a lookup
        // to match.
        lists.insert(QString::fromLatin1(key).toLower(), IndexedList{QString::fromLatin1(control), std::move(items)});
    };
    QStringList ports;
    // Position 0 is "Com1", so a port's number is its position plus 1.
    for (int n = 1; n <= 128; ++n)
        ports << QStringLiteral("Com") + QString::number(n);
    add("CommPort", "cboPort", ports);
    QStringList rates;
    for (int rate : baudRates())
        rates << QString::number(rate);
    // Built from baudRates so that the shown list and the numeric table share the same positions.
    add("iBaudrate", "cboSpeed", rates);
    add("iDataLength", "cboDataBits", {"5", "6", "7", "8"});
    add("iParity", "cboParity", {"None", "Even", "Odd", "Mark", "Space"});
    add("iStopBits", "cboStopBits", {"1", "2"});
    add("FlowMethod", "cmbFlowMethod", {"Poll Buffer", "Interrupt"});
    add("InBufferSize", "cmbBufferSize(0)", numbers(1024, 20480, 1024));
    add("OutBufferSize", "cmbBufferSize(1)", numbers(1024, 20480, 1024));
    add("CharacterSet", "cmbCharacterSet", {"ASCII / ISO", "EIA"});
    add("EOBSend", "cmbEOB(0)", {"CR\\LF", "LF\\CR\\CR", "LF", "CR", "LF\\CR", "{Custom}"});
    // "{Auto}" comes first, so each style stands one place higher than in the EOBSend list;
    // receiveEndOfBlock relies on this shift.
    add("EOBReceive", "cmbEOB(1)", {"{Auto}", "CR\\LF", "LF\\CR\\CR", "LF", "CR", "LF\\CR", "{Custom}"});
    // The numbers 1 to 30 fill positions 0 to 29, which leaves "{Prompt Me}" at position 30.
    add("WaitAfterSending", "cmbWaitClosePort", numbers(1, 30) << QStringLiteral("{Prompt Me}"));
    add("LineDelay", "cmbDelay(0)", numbers(0, 500));
    add("IPWait", "cmbIPWaitTime", numbers(0, 500));
    add("CharacterDelay", "cmbDelay(1)", numbers(0, 25));
    // The four named modes take positions 0 to 3, so a chunk of n bytes stands at position n + 3:
    // 1 byte at 4 and 1024 bytes at 1027.
    QStringList modes{"{Block Send}", "{Executive Tape}", "{Drip Feed}", "{Turbo Drip Feed}"};
    for (int n = 1; n <= 1024; ++n)
        modes << QStringLiteral("Drip in ") + QString::number(n) + QStringLiteral(" byte chunks");
    add("DripFeedPacketSize", "cmbDripfeedPacket", modes);
    add("HeaderReceive", "cmbStrip(0)", stripCharacterItems());
    add("TrailerReceive", "cmbStrip(1)", stripCharacterItems());
    add("Handshaking", "lstFlowControl",
        {"None", "Xon/Xoff", "Rts/Cts", "Both", "Haas Xmodem", "Heidenhain Blockwise", "Fadal Xmodem"});
    add("WaitForXON", "cmbXON", {"{None}", "{XON}", "{Any}"});
    add("Discard", "cmbDiscardType", {"All Nulls", "Characters 0 to 31", "{None}"});
    // The numbers 5 to 30 fill positions 0 to 25, and "{Forever}" follows at 26.
    add("WaitAfterReceive", "cmbWaitReceive", numbers(5, 30) << QStringLiteral("{Forever}"));
    add("RefreshRate", "cmbRefreshRate", numbers(10, 200, 10));
    add("ReceiveChunk", "cmbLargeFiles", {"{Auto}", "{Split}"});
    add("FanucBefore", "cmbWordBefore", {":", "O", "$", "0 BEGIN PGM", "PGM,"});
    add("FanucAfter", "cmbWordAfter", {"{Nothing}", "(Bracket Comment)", "MM", "INCH", ".MIN%", ","});
    // Opening n files stands at position n + 1: one file at 2, two at 3 and ten at 11. The two
    // choices in front cause the shift.
    QStringList launch{"Confirmation List", "Do Nothing", "Open First File"};
    for (int n = 2; n <= 10; ++n)
        launch << QStringLiteral("Open First ") + QString::number(n) + QStringLiteral(" Files");
    add("FanucLaunch", "cmbOpenFanuc", launch);
    add("IgnoreBlockType", "cmbIgnoreBlocks", {"Ignore All Of Block Containing", "Ignore Rest Of Block After"});
    add("SwapO", "cmbFanusSwapO", {"{Do Nothing}", "Swap O to :", "Swap : to O"});
    return lists;
}

// Runs while the static index in machineKey is being initialised, so it has to walk machineKeys()
// and must not call machineKey itself. It stores positions, which relies on the key table keeping
// its order once built.
QHash<QString, int> buildKeyIndex() {
    QHash<QString, int> index;
    const auto& keys = machineKeys();
    for (int i = 0; i < int(keys.size()); ++i)
        index.insert(keys[i].name.toLower(), i);
    return index;
}

} // namespace

QString machineSectionName(int machineNumber) {
    return QStringLiteral("Machine") + QString::number(machineNumber);
}

const std::vector<MachineKeyInfo>& machineKeys() {
    static const std::vector<MachineKeyInfo> keys = buildKeys();
    return keys;
}

// Gives null for a name that is not in the table, so callers must test the result before using it.
const MachineKeyInfo* machineKey(const QString& name) {
    static const QHash<QString, int> index = buildKeyIndex();
    const auto found = index.constFind(name.toLower());
    return found == index.cend() ? nullptr : &machineKeys()[*found];
}

QString axisKey(int position) {
    return QStringLiteral("axis") + QString::number(position);
}

QString machineKeyDefault(const QString& key, MachineReader reader, const DefaultContext& context) {
    const MachineKeyInfo* info = machineKey(key);
    if (!info) {
        // The transformation's axis selections: false unless stored.
        if (key.startsWith(QStringLiteral("axis"), Qt::CaseInsensitive) && key.size() > 4 && key.mid(4).toInt() > 0)
            return QStringLiteral("0");
        return {};
    }
    // A reader's own default goes before the general one. For "iBaudrate" the serial settings
    // builder gets "7" here, and a reader without an entry falls through to "5" below.
    for (const ReaderDefault& other : info->others)
        if (other.reader == reader)
            return other.value;
    switch (info->dialogDefaultKind) {
    case DefaultKind::Fixed:
        return info->dialogDefault;
    case DefaultKind::NotInDialog:
        return info->readerDefault;
    case DefaultKind::MachineName:
        return machineSectionName(context.machineNumber);
    case DefaultKind::ProgramFolder:
        return platform::programFolder();
    case DefaultKind::KeepAliveByPort:
        // The one default that depends on the port: off with a USB serial adapter, on otherwise,
        // unless the reader has its own entry, as the command line does.
        return context.usbSerialAdapter ? QStringLiteral("0") : QStringLiteral("1");
    }
    return {};
}

// Null means the key has no item list. The pointer leads into a static table, so the caller must
// not delete it.
const IndexedList* machineKeyList(const QString& key) {
    static const QHash<QString, IndexedList> lists = buildLists();
    const auto found = lists.constFind(key.toLower());
    return found == lists.cend() ? nullptr : &*found;
}

const QVector<int>& baudRates() {
    // Settings store positions in this table, not rates. A new rate can only go at the end;
    // inserted elsewhere, it would shift the meaning of numbers already stored.
    static const QVector<int> rates{150, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800};
    return rates;
}

MachineSettings::MachineSettings(QString section, MachineReader reader, DefaultContext context)
    : section_(std::move(section)), reader_(reader), context_(context) {
    // "Machine7" sets the machine number to 7, overriding the one in the given context. When no
    // whole number above 0 follows the prefix, the context's number stays.
    if (section_.startsWith(QStringLiteral("Machine"), Qt::CaseInsensitive))
        if (const int n = section_.mid(7).toInt(); n > 0)
            context_.machineNumber = n;
}

MachineSettings MachineSettings::machine(int machineNumber, MachineReader reader) {
    return MachineSettings(machineSectionName(machineNumber), reader);
}

// Takes the section name at the moment of the call, so an object kept across a change of machine
// goes on using the earlier section.
MachineSettings MachineSettings::current(MachineReader reader) {
    return MachineSettings(programState().machineSection, reader);
}

QString MachineSettings::defaultFor(const QString& key) const {
    return machineKeyDefault(key, reader_, context_);
}

// Only Index and Number keys have bounds. An unknown key and the other codings give nullopt, which
// the readers below take as "do not limit".
std::optional<NumberRange> machineKeyRange(const QString& key) {
    const MachineKeyInfo* info = machineKey(key);
    if (!info)
        return std::nullopt;
    switch (info->coding) {
    case KeyCoding::Index:
        return NumberRange{-32768, 32767}; // a list position, as the lists' own index type holds it
    case KeyCoding::Number:
        return NumberRange{-999999999, 999999999};
    default:
        return std::nullopt;
    }
}

namespace {

// A stored number beyond its key's range reads as the nearest bound, so no reader's arithmetic can overflow.
// Texts that are not whole numbers stay as they are: each reader's rule decides what they mean.
QString withinRange(const QString& key, const QString& value) {
    // For an Index key, a stored "70000" comes back as "32767" and "-40000" as "-32768". A value
    // inside the range is returned as written, not reformatted.
    const auto range = machineKeyRange(key);
    if (!range)
        return value;
    const auto number = wholeTextNumber(value);
    if (!number || (*number >= double(range->low) && *number <= double(range->high)))
        return value;
    return QString::number(*number < double(range->low) ? range->low : range->high);
}

qint64 leadingWithinRange(const QString& key, const QString& value) {
    // withinRange passes on texts that are not whole numbers, so the number taken from such a text
    // is limited here, after the conversion.
    const qint64 v = leadingInteger(value);
    const auto range = machineKeyRange(key);
    return range ? std::clamp(v, range->low, range->high) : v;
}

} // namespace

QString MachineSettings::text(const QString& key) const {
    // The limit applies to the default as well as to a stored value, since it is put on whatever
    // the lookup returns.
    return withinRange(key, GetSettingX(section_, key, defaultFor(key)));
}

// The caller's default replaces the one from the key table, reader-specific ones included. With an
// empty default the caller can tell a key that has no value from one whose table default would
// have been filled in.
QString MachineSettings::text(const QString& key, const QString& defaultValue) const {
    return withinRange(key, GetSettingX(section_, key, defaultValue));
}

int MachineSettings::index(const QString& key) const {
    const qint64 v = leadingWithinRange(key, text(key));
    // Matters for keys without a range, such as text or unknown keys: their number may exceed an
    // int, and the cast would otherwise change it into something unrelated.
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

qint64 MachineSettings::number(const QString& key) const {
    return leadingWithinRange(key, text(key));
}

bool MachineSettings::check(const QString& key) const {
    return leadingTruth(text(key));
}

// The setters write the value as given, without applying the key's range; the limit takes effect
// on reading. Their result is that of SaveSettingX, so a caller that needs to know the outcome
// should look at it.
bool MachineSettings::setText(const QString& key, const QString& value) const {
    return SaveSettingX(section_, key, value);
}

bool MachineSettings::setIndex(const QString& key, int value) const {
    return SaveSettingX(section_, key, QString::number(value));
}

bool MachineSettings::setNumber(const QString& key, qint64 value) const {
    return SaveSettingX(section_, key, QString::number(value));
}

// Ticks are written as "1" and "0", the form used by the defaults of most Check keys.
bool MachineSettings::setCheck(const QString& key, bool ticked) const {
    return SaveSettingX(section_, key, ticked ? QStringLiteral("1") : QStringLiteral("0"));
}

// Flags are written as "-1" for true, matching the "-1" default of the Flag key "Visible". Using
// setCheck on such a key would store a different text for true.
bool MachineSettings::setFlag(const QString& key, bool value) const {
    return SaveSettingX(section_, key, value ? QStringLiteral("-1") : QStringLiteral("0"));
}

} // namespace lumvo
