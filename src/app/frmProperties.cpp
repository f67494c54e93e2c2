// The machine settings dialog "CommPort Properties": its load and the handlers of its buttons, tabs and
// labels. The controls are built in frmPropertiesTabs.cpp, the keys loaded and saved in
// frmPropertiesSettings.cpp.
#include "app/frmProperties.h"

#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/modBrowseForFolder.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/DialogParts.h"
#include "foundation/ui/frmTip.h"
#include "foundation/ui/modLanguage.h"
#include "foundation/ui/modRegStuff.h"
#include "machines/ui/CaptionEditing.h"
#include "machines/ui/frmAltChars.h"
#include "machines/ui/frmDefaultDir.h"
#include "machines/ui/frmExtensions.h"
#include "machines/ui/frmTempLocation.h"
#include "platform/EventYield.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/Prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QTimer>

namespace lumvo {

using namespace dialog;

namespace {

const QString customEobPrefix = QStringLiteral("Custom EOB Set To ASCIIs - ");

int windowsKeyCode(const QKeyEvent* event) {
    const int key = event->key();
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    return key < 256 ? key : 0;
}

int shiftState(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

} // namespace

frmProperties::frmProperties(QComboBox* cmbCNC, QComboBox* cmbCNCVisible, QWidget* parent, PropertiesLinks links)
    : QDialog(parent), cmbCNC_(cmbCNC), cmbCNCVisible_(cmbCNCVisible), links_(std::move(links)) {
    setObjectName(QStringLiteral("frmProperties"));
    setWindowTitle(QStringLiteral("CommPort Properties"));
    setWindowFlags(Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    buildControls();
    wireHandlers();
    wireLabelClicks();
    wireCaptionEditing();

    // Load of the window. The Ftp tab is offered only where the FTP program is installed beside ours.
    QString programs = links_.programsFolder.isEmpty() ? platform::executableFolder() : links_.programsFolder;
    SSTab1->setTabVisible(6, FileExists(AddDirSep(programs) + QStringLiteral("lumvo-ftp")));
    programState().dialogResult = QStringLiteral("~");
    LoadPropertySettings();
    applyCaptions(this);
    // Sized once from every page. A page not yet shown keeps the sizes its controls had before the lists were
    // filled (and a list measures its items only when first shown), so its first showing would widen the
    // window: every control and list measures itself now, as filled.
    for (QComboBox* list : findChildren<QComboBox*>()) {
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        list->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    }
    for (QWidget* control : findChildren<QWidget*>())
        control->updateGeometry();
    for (QLayout* part : findChildren<QLayout*>())
        part->invalidate();
    // As large as the pages ask, within the screen; a page taller than that scrolls.
    dialog::fitToScreen(this);
}

frmProperties::~frmProperties() = default;

bool frmProperties::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        restoreMousePointer();
    return QDialog::event(e);
}

bool frmProperties::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        // A key the focused box does not take travels on to its parents: the window sees it once.
        const auto* key = static_cast<QKeyEvent*>(e);
        if (keyInFlight_)
            return false;
        keyInFlight_ = true;
        QTimer::singleShot(0, this, [this] { keyInFlight_ = false; });
        if (MainWindowLink* main = mainWindowLink())
            main->handleHelpKey(objectName(), windowsKeyCode(key), shiftState(key->modifiers()), QStringLiteral("o"));
        return false;
    }
    if (e->type() == QEvent::MouseButtonDblClick) {
        // The strip captions are set by their boxes and are not edited; the frame behind them is not either.
        if (watched == lblCaption[2] || watched == lblCaption[3])
            return true;
        for (int i = 0; i < 2; ++i)
            if (watched == txtDirs[i]) {
                cmdDir_Click(i);
                return true;
            }
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        if (auto* label = qobject_cast<QLabel*>(watched)) {
            labelClicked(label);
            return false;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void frmProperties::labelClicked(QLabel* label) {
    const std::pair<QLabel*, QCheckBox*> toggles[] = {
        {Label7[0], chkRemoteDevice},
        {Label7[2], chkStripSpaces},
        {Label7[3], chkFly},
        {Label7[4], chkDefaultDirectories},
        {Label7[7], chkDTREnable},
        {Label7[8], chkRTSEnable},
        {Label7[9], chkBlankLines},
        {Label7[10], chkStripPercent},
        {Label7[11], chkStripBlankLines},
        {Label7[12], chkPunch},
        {Label7[13], chkKeepAlive},
        {Label7[16], chkAudit},
        {Label7[17], chkEcho},
        {Label7[19], chkUseFanucSaveAll},
        {Label7[20], chkProgramNumberType},
        {Label7[21], chkPutBackPercentsFanuc},
        {Label7[22], chkRenameDetected},
        {Label7[23], chkOpenUpAfterReceive},
        {Label7[24], chkPrefixO},
        {lblCaption[2], chkStrip[0]},
        {lblCaption[3], chkStrip[1]},
        {lblCaption[26], chkDoubleSpaceAfterN},
        {lblCaption[27], chkPassive},
    };
    for (const auto& [l, box] : toggles)
        if (l == label && box->isEnabled())
            toggleCheckBox(box);
    if (label == Label7[5])
        optBrowse[0]->setChecked(true);
    if (label == Label7[6])
        optBrowse[1]->setChecked(true);
    if (std::find(std::begin(Label7), std::end(Label7), label) != std::end(Label7))
        platform::sleepWithEvents(25);
}

void frmProperties::setCaptionChkStrip() {
    lblCaption[2]->setText(chkStrip[0]->checkState() == Qt::Checked
                               ? QStringLiteral("Strip Everything Before (Keeping) :")
                               : QStringLiteral("Strip Everything Before :"));
    lblCaption[3]->setText(chkStrip[1]->checkState() == Qt::Checked
                               ? QStringLiteral("Strip Everything After (Keeping) :")
                               : QStringLiteral("Strip Everything After :"));
}

void frmProperties::refreshEobToolTip(int i) {
    QComboBox* list = cmbEOB[i];
    const int custom = i == 0 ? 5 : 6;
    if (list->currentIndex() == custom) {
        const QString key = i == 0 ? QStringLiteral("CustomEOBSend") : QStringLiteral("CustomEOBReceive");
        list->setToolTip(customEobPrefix + QLatin1Char('"') + stored(key) + QLatin1Char('"'));
    } else {
        list->setToolTip(list->currentText());
    }
}

void frmProperties::cmbEOB_Click(int i) {
    cmdCustomEOB[i]->setVisible(cmbEOB[i]->currentIndex() == (i == 0 ? 5 : 6));
    refreshEobToolTip(i);
}

QString frmProperties::machineNameText() const {
    return Text1->text();
}

void frmProperties::setMachineNameText(const QString& name) {
    Text1->setText(name);
}

void frmProperties::cmdCancel_Click() {
    reject();
}

void frmProperties::cmdAltChars_Click(int index) {
    QLineEdit* boxes[4] = {txtHeader[0], txtTrailer[0], txtHeader[1], txtTrailer[1]};
    if (const auto answer = pickControlCodes(boxes[index]->text(), this))
        boxes[index]->setText(*answer);
}

void frmProperties::cmdCustomEOB_Click(int index) {
    const QString key = index == 0 ? QStringLiteral("CustomEOBSend") : QStringLiteral("CustomEOBReceive");
    if (const auto answer = pickControlCodes(stored(key), this)) {
        SaveSettingX(programState().machineSection, key, *answer);
        refreshEobToolTip(index);
    }
}

void frmProperties::cmdDir_Click(int index) {
    const QString key = index == 0 ? QStringLiteral("SendDirectory") : QStringLiteral("ReceiveDirectory");
    auto& state = programState();
    state.dialogResult = stored(key);
    if (state.folderBrowserType == 1) {
        const QString answer = browseForFolder(this, QStringLiteral("Choose DNC Folder"));
        if (answer.isEmpty())
            return;
        state.dialogResult = getUNCPath(answer);
    } else {
        frmDefaultDir picker(this);
        picker.setWindowTitle(QStringLiteral("Default Directory"));
        picker.Command1[0]->setProperty("Tag", QString::number(index));
        picker.exec();
    }
    const QString folder = state.dialogResult;
    if (folder.isEmpty())
        return;
    txtDirs[index]->setText(folder);
    txtDirs[index]->setToolTip(folder);
    SaveSettingX(programState().machineSection, key, folder);
}

void frmProperties::cmdExt_Click(int index) {
    programState().dialogResult = index == 0 ? QStringLiteral("SendExtension") : QStringLiteral("ReceiveExtension");
    frmExtensions extensions(this);
    extensions.setWindowTitle(index == 0 ? QStringLiteral("Setup Send File Extensions")
                                         : QStringLiteral("Setup Receive File Extensions"));
    extensions.exec();
}

void frmProperties::Command6_Click() {
    frmTempLocation location(this);
    location.Option1[0]->setToolTip(platform::workFolder());
    location.Option1[1]->setToolTip(stored(QStringLiteral("ReceiveDirectory")));
    location.exec();
}

void frmProperties::Command1_Click() {
    if (!links_.companions)
        return;
    busyMousePointer();
    platform::yieldEventsNow();
    QStringList items;
    for (int i = 0; i < cboPort->count(); ++i)
        items << cboPort->itemText(i);
    const auto port = links_.companions->detectPort(this, items, cboPort->currentIndex());
    restoreMousePointer();
    refreshPortItems();
    if (port && *port >= 0 && *port < cboPort->count())
        cboPort->setCurrentIndex(*port);
}

void frmProperties::Command2_Click() {
    const QString path = frmExampleSettings::presetsPath();
    if (!FileExists(path)) {
        platform::prompts().message(QStringLiteral("The Configuration File ") + path + QStringLiteral(" Is Missing"),
                                    platform::Buttons::Ok, platform::Icon::Exclamation, platform::programTitle());
        return;
    }
    busyMousePointer();
    frmExampleSettings presets(this, this);
    presets.exec();
    restoreMousePointer();
}

void frmProperties::Command3_Click() {
    if (links_.companions)
        links_.companions->showXmodemPad(this);
}

void frmProperties::Command4_Click(int index) {
    if (!links_.companions)
        return;
    const QString tools[3] = {QStringLiteral("PING"), QStringLiteral("TELNET"), QStringLiteral("MONITOR")};
    const CompanionStart program =
        links_.companions->runWirelessTool(tools[index], index == 0 ? txtIP->text() : QString());
    if (program.willStart())
        links_.companions->startProgram(program);
}

// The logon test hands the FTP program a private copy of the settings file that holds the values shown:
// the machine's stored keys stay as they are, so nothing has to be put back and nothing can race.

// The logon test hands the FTP program a private copy of the settings file that holds the values shown:
// the machine's stored keys stay as they are, so nothing has to be put back and nothing can race.
void frmProperties::Command5_Click() {
    if (!links_.companions) // no FTP program to hand the copy to
        return;
    const QString source = currentSettingsFile();
    QFile original(source);
    QByteArray bytes;
    if (original.open(QIODevice::ReadOnly))
        bytes = original.readAll();
    // The FTP program tells the edition, and with it its log file, by a word in the settings path: the copy's
    // own name carries it wherever the program folder lies. It holds the password: it goes into the private
    // working folder, never into a folder the operator browses.
    QTemporaryFile copy(AddDirSep(platform::workFolder()) + QStringLiteral("lumvo-ftp-XXXXXX.ini"));
    copy.setAutoRemove(false);
    if (!copy.open()) // created for the owner only
        return;
    const QString path = copy.fileName();
    copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const bool written = copy.write(bytes) == bytes.size();
    copy.close();
    // Its changes leave a lock file beside it, which goes with it (at the end of the run at the latest).
    const QString lock = platform::IniFile::lockPath(path);
    rememberTempFile(path);
    rememberTempFile(lock);
    auto discard = [&path, &lock] {
        for (const QString& file : {path, lock}) {
            QFile::remove(file);
            forgetTempFile(file);
        }
    };
    const QString& machine = programState().machineSection;
    const std::vector<platform::IniWrite> values = {
        {machine, QStringLiteral("ftpPassive"), ftpPassiveText()},
        {machine, QStringLiteral("ftp"), txtFTP[0]->text()},
        {machine, QStringLiteral("username"), txtFTP[1]->text()},
        {machine, QStringLiteral("password"), txtFTP[2]->text()},
        {machine, QStringLiteral("port"), txtFTP[3]->text()},
        {machine, QStringLiteral("initialfolder"), txtFTP[4]->text()},
    };
    const bool complete = written && platform::IniFile::writeMany(path, values);
    // A copy that does not hold what is shown would test other settings than the operator sees.
    if (!complete) {
        discard();
        return;
    }
    const CompanionStart ftp =
        links_.companions->buildFtpCommandLine(QStringLiteral("FTP"), QStringLiteral("U"), QStringLiteral("!"), path);
    if (!ftp.willStart()) {
        discard();
        if (!ftp.refusal.isEmpty())
            platform::prompts().message(ftp.refusal, platform::Buttons::Ok, platform::Icon::None,
                                        platform::programTitle());
        return;
    }
    if (!links_.companions->startProgram(ftp)) {
        discard();
        platform::prompts().message(QStringLiteral("Failed To Shell FTP Program"), platform::Buttons::Ok,
                                    platform::Icon::None, platform::programTitle());
        return;
    }
    ftpSettingsCopy_ = path;
}

void frmProperties::SSTab1_Click(int tab) {
    QWidget* targets[7] = {cboPort, txtHeader[0], cmbStrip[0], txtDirs[0], txtRemoveString[0], txtIP, chkPassive};
    if (tab < 0 || tab > 6)
        return;
    SSTab1->setCurrentIndex(tab);
    if (tab == 1)
        SSTab2->setCurrentIndex(0);
    if (tab == 2)
        SSTab3->setCurrentIndex(0);
    targets[tab]->setFocus();
}

void frmProperties::SSTab2_Click(int tab) {
    QWidget* targets[4] = {txtHeader[0], cmbDelay[0], chkPunch, chkDoubleSpaceAfterN};
    if (tab < 0 || tab > 3)
        return;
    SSTab2->setCurrentIndex(tab);
    targets[tab]->setFocus();
}

void frmProperties::SSTab3_Click(int tab) {
    // The CNC Save-All page gets its own first box rather than one on another page.
    QWidget* targets[3] = {cmbStrip[0], cmbWaitReceive, cmbWordBefore};
    if (tab < 0 || tab > 2)
        return;
    SSTab3->setCurrentIndex(tab);
    targets[tab]->setFocus();
}

void frmProperties::cmdOK_Click() {
    chkCanWIni();
    const int flow = lstFlowControl->currentRow();
    if ((flow == 4 || flow == 6) &&
        (cboDataBits->currentText() != QLatin1String("8") || cboParity->currentText() != QLatin1String("None") ||
         cboStopBits->currentText() != QLatin1String("1")) &&
        GetSettingX(QStringLiteral("Settings"), QStringLiteral("XModemWarn"), QStringLiteral("0")) ==
            QLatin1String("0")) {
        platform::yieldEventsNow();
        frmTip tip(this);
        tip.setWindowTitle(QStringLiteral("XModem Protocol"));
        tip.Text1->setPlainText(
            QStringLiteral("The XModem Protocol Requires 8 Databits, NONE parity and 1 Stop Bit.\r\n"
                           "\r\nPress Update To Change Your Current Settings.\r\n"));
        tip.Command1->setText(QStringLiteral("Update"));
        tip.Command1->setVisible(true);
        tip.setTag(QStringLiteral("XModem"));
        tip.setPropertiesDialog(this);
        tip.exec();
        platform::yieldEventsNow();
    }
    if (GetSettingX(QStringLiteral("Settings"), QStringLiteral("AskUSB"), QStringLiteral("0")) == QLatin1String("0") &&
        links_.port && links_.companions && cboPort->currentIndex() >= 0 &&
        links_.port->isComPortUsb(cboPort->currentIndex() + 1)) {
        platform::yieldEventsNow();
        links_.companions->showUsbNotice(
            this, QStringLiteral("We have detected that this is a USB port\n"
                                 "If you have problems communicating with your existing USB to RS232 cable\n"
                                 "we recommend Keyspan, these really work and can save hours of wasted effort!\n"
                                 "\nClick one of the links below for more info"));
        platform::yieldEventsNow();
    }
    click_OK();
}

} // namespace lumvo
