// The machine settings dialog's load and save: one ordered table of key, control and kind drives both. The
// table is in the order OK writes the keys (new keys reach the file in that order); the steps whose order or
// side effects matter are written out around it.
#include "app/frmProperties.h"

#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/ValueReaders.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/DialogParts.h"
#include "foundation/ui/modRegStuff.h"
#include "machines/ControlCodeList.h"
#include "machines/MachineProfile.h"
#include "platform/EventYield.h"
#include "platform/IniFile.h"
#include "platform/Prompts.h"
#include "seriallink/SerialSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace lumvo {

using namespace dialog;

namespace {

// The FTP program's connection flags: passive transfers, or the default active mode.
const QString passiveFlags = QStringLiteral("134217728");
const QString activeFlags = QStringLiteral("268435456");

// Empties the list and fills it with the catalogue's items; no item is chosen afterwards (a Qt list would
// choose its first item by itself, and no handler runs for that).
void fillList(QComboBox* list, const QStringList& items) {
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(items);
    list->setCurrentIndex(-1);
}

// "Com3" with the device the port map gives that number, so that the operator sees which port is which.
QStringList portItems() {
    QStringList items = machineKeyList(QStringLiteral("CommPort"))->items;
    const QString file = currentSettingsFile();
    for (const QString& name : platform::IniFile::keys(file, QStringLiteral("Ports"))) {
        const int n = QStringView(name).mid(3).toInt();
        if (!name.startsWith(QLatin1String("COM"), Qt::CaseInsensitive) || n < 1 || n > items.size())
            continue;
        const auto device = platform::IniFile::read(file, QStringLiteral("Ports"), name);
        if (device && !device->isEmpty())
            items[n - 1] += QStringLiteral("   (%1)").arg(*device);
    }
    return items;
}

} // namespace

void frmProperties::refreshPortItems() {
    const QStringList items = portItems();
    for (int i = 0; i < cboPort->count() && i < items.size(); ++i)
        cboPort->setItemText(i, items[i]);
}

// The settings dialog's reading of a key of the current machine: the stored text, or the catalogue's default
// for the dialog (KeepAlive's default comes from the port).
QString frmProperties::stored(const QString& key) const {
    const MachineSettings machine(programState().machineSection, MachineReader::SettingsDialog);
    if (key.compare(QLatin1String("KeepAlive"), Qt::CaseInsensitive) == 0 && links_.port)
        return machine.text(key, QString::number(links_.port->keepAliveDefaultValue()));
    return machine.text(key);
}

// A value that is not a number leaves its control as it was.
std::optional<long long> frmProperties::storedIndex(const QString& key) const {
    return wholeTextRounded(stored(key));
}

std::vector<frmProperties::Setting> frmProperties::settingsTable() const {
    std::vector<Setting> t = {
        {QStringLiteral("iBaudrate"), cboSpeed, Kind::List},
        {QStringLiteral("iParity"), cboParity, Kind::List},
        {QStringLiteral("iDataLength"), cboDataBits, Kind::List},
        {QStringLiteral("iStopBits"), cboStopBits, Kind::List},
        {QStringLiteral("CommPort"), cboPort, Kind::List},
        {QStringLiteral("Handshaking"), lstFlowControl, Kind::FlowControl},
        {QStringLiteral("CharacterSet"), cmbCharacterSet, Kind::List},
        {QStringLiteral("Alias"), Text1, Kind::MachineName},
        {QStringLiteral("EOBSend"), cmbEOB[0], Kind::List},
        {QStringLiteral("EOBReceive"), cmbEOB[1], Kind::List},
        {QStringLiteral("LineDelay"), cmbDelay[0], Kind::List},
        {QStringLiteral("CharacterDelay"), cmbDelay[1], Kind::List},
        {QStringLiteral("HeaderSend"), txtHeader[0], Kind::Text},
        {QStringLiteral("TrailerSend"), txtTrailer[0], Kind::Text},
        {QStringLiteral("ReceiveHeaderSend"), txtHeader[1], Kind::Text},
        {QStringLiteral("ReceiveTrailerSend"), txtTrailer[1], Kind::Text},
        {QStringLiteral("HeaderReceive"), cmbStrip[0], Kind::List},
        {QStringLiteral("TrailerReceive"), cmbStrip[1], Kind::List},
        {QStringLiteral("WaitForXON"), cmbXON, Kind::List},
        // Ticking the remote-device box ticks DTR and RTS: their own values load after it.
        {QStringLiteral("RemoteDeviceOnline"), chkRemoteDevice, Kind::Check},
        {QStringLiteral("SendDirectory"), txtDirs[0], Kind::Text},
        {QStringLiteral("ReceiveDirectory"), txtDirs[1], Kind::Text},
        {QStringLiteral("DTREnable"), chkDTREnable, Kind::Check},
        {QStringLiteral("RTSEnable"), chkRTSEnable, Kind::Check},
        {QStringLiteral("Discard"), cmbDiscardType, Kind::List},
        {QStringLiteral("StripSpaces"), chkStripSpaces, Kind::Check},
        {QStringLiteral("DefaultToDirectories"), chkDefaultDirectories, Kind::Check},
        {QStringLiteral("DripFeedPacketSize"), cmbDripfeedPacket, Kind::List},
        {QStringLiteral("WaitAfterReceive"), cmbWaitReceive, Kind::List},
        {QStringLiteral("FlowMethod"), cmbFlowMethod, Kind::List},
        {QStringLiteral("WaitAfterSending"), cmbWaitClosePort, Kind::List},
        {QStringLiteral("StripBlankLines"), chkBlankLines, Kind::Check},
    };
    for (int i = 0; i < 8; ++i)
        t.push_back({QStringLiteral("RemoveUnwantedStrings%1").arg(i + 1), txtRemoveString[i], Kind::Text});
    const std::vector<Setting> rest = {
        {QStringLiteral("RefreshRate"), cmbRefreshRate, Kind::List},
        {QStringLiteral("ChangeOnFly"), chkFly, Kind::Check},
        {QStringLiteral("EchoReceive"), chkEcho, Kind::Check},
        {QStringLiteral("PunchToTape"), chkPunch, Kind::Check},
        {QStringLiteral("IgnoreUntil"), txtIgnore, Kind::Text},
        {QStringLiteral("BeforeMan"), txtLeader[0], Kind::LeadingNumber},
        {QStringLiteral("AfterMan"), txtLeader[1], Kind::LeadingNumber},
        {QStringLiteral("AfterTape"), txtLeader[2], Kind::LeadingNumber},
        {QStringLiteral("IgnoreBlock"), txtIgnoreBlock, Kind::Text},
        {QStringLiteral("SendTimeOut"), txtTimeOut, Kind::Text},
        {QStringLiteral("InBufferSize"), cmbBufferSize[0], Kind::List},
        {QStringLiteral("OutBufferSize"), cmbBufferSize[1], Kind::List},
        {QStringLiteral("shellDialogType"), optBrowse[0], Kind::FolderBrowser},
        {QStringLiteral("KeepAlive"), chkKeepAlive, Kind::Check},
        {QStringLiteral("AuditTrail"), chkAudit, Kind::Check},
        {QStringLiteral("ReceiveChunk"), cmbLargeFiles, Kind::List},
        {QStringLiteral("FanucSaveAll"), chkUseFanucSaveAll, Kind::Check},
        {QStringLiteral("FanucBefore"), cmbWordBefore, Kind::List},
        {QStringLiteral("FanucAfter"), cmbWordAfter, Kind::List},
        {QStringLiteral("FanucStripPercent"), chkStripPercent, Kind::Check},
        {QStringLiteral("FanucPutBackPercent"), chkPutBackPercentsFanuc, Kind::Check},
        {QStringLiteral("FanucStripBlankLines"), chkStripBlankLines, Kind::Check},
        {QStringLiteral("FanucLaunch"), cmbOpenFanuc, Kind::List},
        {QStringLiteral("FanucUseComment"), chkProgramNumberType, Kind::Check},
        {QStringLiteral("HeaderReceiveInc"), chkStrip[0], Kind::Check},
        {QStringLiteral("TrailerReceiveInc"), chkStrip[1], Kind::Check},
        {QStringLiteral("IP"), txtIP, Kind::Text},
        {QStringLiteral("IPWait"), cmbIPWaitTime, Kind::List},
        {QStringLiteral("remotePort"), editRemotePort, Kind::Text},
        {QStringLiteral("renameFanucFiles"), chkRenameDetected, Kind::Check},
        {QStringLiteral("OpenEdAfterReceive"), chkOpenUpAfterReceive, Kind::Check},
        {QStringLiteral("IgnoreBlockType"), cmbIgnoreBlocks, Kind::List},
        {QStringLiteral("DoubleSpaceN"), chkDoubleSpaceAfterN, Kind::Check},
        {QStringLiteral("PrefixO"), chkPrefixO, Kind::Check},
        {QStringLiteral("AbortAfter"), txtBombOut, Kind::Text},
        {QStringLiteral("SwapO"), cmbFanusSwapO, Kind::List},
        {QStringLiteral("ftpPassive"), chkPassive, Kind::Passive},
        {QStringLiteral("ftp"), txtFTP[0], Kind::Text},
        {QStringLiteral("username"), txtFTP[1], Kind::Text},
        {QStringLiteral("password"), txtFTP[2], Kind::Text},
        {QStringLiteral("port"), txtFTP[3], Kind::Text},
        {QStringLiteral("initialfolder"), txtFTP[4], Kind::Text},
    };
    t.insert(t.end(), rest.begin(), rest.end());
    return t;
}

void frmProperties::loadSetting(const Setting& s) {
    auto& state = programState();
    switch (s.kind) {
    case Kind::List: {
        // A stored index outside the list, or one that is not a number, leaves the list as it is.
        auto* list = static_cast<QComboBox*>(s.control);
        const auto value = storedIndex(s.key);
        if (value && *value >= 0 && *value < list->count())
            list->setCurrentIndex(int(*value));
        break;
    }
    case Kind::Check:
        if (const auto value = storedIndex(s.key))
            setCheckValue(static_cast<QCheckBox*>(s.control), *value);
        break;
    case Kind::Text:
    case Kind::LeadingNumber:
        static_cast<QLineEdit*>(s.control)->setText(stored(s.key));
        break;
    case Kind::Passive:
        setCheckValue(chkPassive, wholeTextNumber(stored(s.key)) == passiveFlags.toDouble() ? 1 : 0);
        break;
    case Kind::FlowControl:
        if (state.handshakingMode >= 0 && state.handshakingMode < lstFlowControl->count())
            lstFlowControl->setCurrentRow(state.handshakingMode);
        break;
    case Kind::MachineName:
        if (cmbCNC_)
            Text1->setText(cmbCNC_->currentText());
        break;
    case Kind::FolderBrowser:
        if (state.folderBrowserType == 0 || state.folderBrowserType == 1)
            optBrowse[state.folderBrowserType]->setChecked(true);
        break;
    }
}

void frmProperties::saveSetting(SettingsBatch& batch, const Setting& s) const {
    const QString& section = programState().machineSection;
    switch (s.kind) {
    case Kind::List:
        batch.SaveSettingX(section, s.key, QString::number(static_cast<QComboBox*>(s.control)->currentIndex()));
        break;
    case Kind::Check:
        batch.SaveSettingX(section, s.key, QString::number(checkValue(static_cast<QCheckBox*>(s.control))));
        break;
    case Kind::Text:
    case Kind::MachineName:
        batch.SaveSettingX(section, s.key, static_cast<QLineEdit*>(s.control)->text());
        break;
    case Kind::LeadingNumber:
        batch.SaveSettingX(section, s.key, QString::number(leadingInteger(static_cast<QLineEdit*>(s.control)->text())));
        break;
    case Kind::Passive:
        batch.SaveSettingX(section, s.key, ftpPassiveText());
        break;
    case Kind::FlowControl:
        batch.SaveSettingX(section, s.key, QString::number(programState().handshakingMode));
        break;
    case Kind::FolderBrowser:
        for (int i = 0; i < 2; ++i)
            if (optBrowse[i]->isChecked()) {
                batch.SaveSettingX(QStringLiteral("Settings"), s.key, QString::number(i));
                break;
            }
        break;
    }
}

// A grey box counts as unticked.
QString frmProperties::ftpPassiveText() const {
    return checkValue(chkPassive) == 1 ? passiveFlags : activeFlags;
}

void frmProperties::LoadPropertySettings() {
    auto& state = programState();
    if (const auto mode = storedIndex(QStringLiteral("Handshaking")))
        state.handshakingMode = static_cast<short>(*mode);

    const std::vector<Setting> table = settingsTable();
    // Every list is emptied and filled before any choice, so that a second load gives the same lists.
    for (const Setting& s : table)
        if (s.kind == Kind::List)
            fillList(static_cast<QComboBox*>(s.control),
                     s.control == cboPort ? portItems() : machineKeyList(s.key)->items);
    {
        const QSignalBlocker quiet(lstFlowControl);
        lstFlowControl->clear();
        lstFlowControl->addItems(machineKeyList(QStringLiteral("Handshaking"))->items);
        lstFlowControl->setCurrentRow(-1);
    }
    Command3->setVisible(false);
    // A strip list without a choice leaves nothing to keep.
    chkStrip[0]->setEnabled(false);
    chkStrip[1]->setEnabled(false);

    for (const Setting& s : table)
        loadSetting(s);

    setCaptionChkStrip();
    Frame11->setVisible(chkPunch->checkState() == Qt::Checked);
    for (QLineEdit* box : txtDirs)
        box->setToolTip(box->text());
    // Shown for the extension windows, never saved here.
    txtExt[0]->setText(stored(QStringLiteral("SendExtension1")));
    txtExt[1]->setText(stored(QStringLiteral("ReceiveExtension1")));
    // The buttons beside lists that never got a choice stay hidden.
    for (int i = 0; i < 2; ++i)
        if (cmbEOB[i]->currentIndex() < 0)
            cmbEOB_Click(i);
}

// The first invalid code list is shown (its tab, red, focused) and reported; false then.
bool frmProperties::codeListsValid() {
    struct CodeList {
        QLineEdit* box;
        int tab;
        QTabWidget* subTabs;
        const char* words;
    };
    const CodeList lists[4] = {{txtHeader[0], 1, SSTab2, "Send Before"},
                               {txtTrailer[0], 1, SSTab2, "Send After"},
                               {txtHeader[1], 2, SSTab3, "Send Before Receiving"},
                               {txtTrailer[1], 2, SSTab3, "Send After Receiving"}};
    for (const CodeList& list : lists)
        list.box->setStyleSheet(QStringLiteral("QLineEdit { background-color: white; }"));
    for (const CodeList& list : lists) {
        const QString text = list.box->text();
        if (text.isEmpty() || !ParseIntoString(text).isEmpty())
            continue;
        SSTab1->setCurrentIndex(list.tab);
        list.subTabs->setCurrentIndex(0);
        list.box->setStyleSheet(QStringLiteral("QLineEdit { background-color: red; }"));
        list.box->setFocus();
        platform::prompts().message(QString::fromLatin1(list.words) +
                                        QStringLiteral(" File - Invalid String Configuration"),
                                    platform::Buttons::Ok, platform::Icon::None, platform::programTitle());
        return false;
    }
    return true;
}

void frmProperties::click_OK() {
    // The code lists are checked before anything changes: a bad list leaves the stored profile, the cached
    // values and the main window as they were.
    if (!codeListsValid())
        return;

    // The whole profile goes to the file in one replace, before the port opens with it.
    SettingsBatch batch;
    for (const Setting& s : settingsTable())
        saveSetting(batch, s);
    if (!batch.commit())
        warnSettingsNotWritten(); // the profile still applies until the program ends

    auto& state = programState();
    PropertiesPort* port = links_.port;
    // With the port kept alive, another port number moves the open port there (keepAlive as it was).
    if (state.keepAlive > 0 && port &&
        QStringLiteral("COM%1").arg(cboPort->currentIndex() + 1).compare(port->portName(), Qt::CaseInsensitive) != 0) {
        port->closePortNow();
        platform::yieldEventsNow();
        port->openPortSilent();
    }
    state.characterSet = static_cast<short>(cmbCharacterSet->currentIndex());
    state.flowMethod = cmbFlowMethod->currentIndex();
    for (QComboBox* list : {cmbCNC_, cmbCNCVisible_})
        if (list && list->currentIndex() >= 0)
            list->setItemText(list->currentIndex(), Text1->text());
    if (MainWindowLink* main = mainWindowLink())
        main->setSendheaderMenus();
    if (cmbCNCVisible_)
        cmbCNCVisible_->setToolTip(makeSettings());
    for (int i = 0; i < 2; ++i)
        if (optBrowse[i]->isChecked()) {
            state.folderBrowserType = i;
            break;
        }
    state.keepAlive = checkValue(chkKeepAlive);
    if (port) {
        if (state.keepAlive == 1) {
            port->openPortSilent();
        } else {
            port->closePortNow();
            port->setBreakOutBoxLights();
        }
    }

    platform::yieldEventsNow();
    accept();
}

} // namespace lumvo
