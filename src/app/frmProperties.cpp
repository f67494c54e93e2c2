#include "app/frmProperties.h"

#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/frmTip.h"
#include "foundation/modBrowseForFolder.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "foundation/modLanguage.h"
#include "foundation/modRegStuff.h"
#include "machines/CaptionEditing.h"
#include "machines/ControlCodeList.h"
#include "machines/DialogButtons.h"
#include "machines/MachineProfile.h"
#include "machines/frmAltChars.h"
#include "machines/frmDefaultDir.h"
#include "machines/frmExtensions.h"
#include "machines/frmTempLocation.h"
#include "platform/EventYield.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/Prompts.h"
#include "seriallink/SerialSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>

namespace lumvo {

namespace {

PropertiesPort* installedPort = nullptr;
PropertiesCompanions* installedCompanions = nullptr;

const QString customEobPrefix = QStringLiteral("Custom EOB Set To ASCIIs - ");

QString section() {
    return programState().machineSection;
}

int machineNumberOf(const QString& sectionName) {
    return QStringView(sectionName).mid(7).toInt();
}

QString settingsFilePath() {
    return programState().settingsFile.isEmpty() ? TheIni() : programState().settingsFile;
}

QString dialogDefault(const QString& key) {
    if (key.compare(QLatin1String("KeepAlive"), Qt::CaseInsensitive) == 0 && installedPort)
        return QString::number(installedPort->keepAliveDefaultValue());
    DefaultContext context;
    context.machineNumber = machineNumberOf(section());
    return machineKeyDefault(key, MachineReader::SettingsDialog, context);
}

QString stored(const QString& key) {
    return GetSettingX(section(), key, dialogDefault(key));
}

std::optional<int> storedIndex(const QString& key) {
    bool ok = false;
    const int value = stored(key).trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Empties the list and fills it with the catalogue's items; no item is chosen afterwards (a Qt list would
// choose its first item by itself, and no handler runs for that).
void fillList(QComboBox* list, const QString& key, const QStringList* items = nullptr) {
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(items ? *items : machineKeyList(key)->items);
    list->setCurrentIndex(-1);
}

// A stored index outside the list, or one that is not a number, leaves the list as it is.
void setChoice(QComboBox* list, const QString& key) {
    const auto value = storedIndex(key);
    if (value && *value >= 0 && *value < list->count())
        list->setCurrentIndex(*value);
}

void setCheckValue(QCheckBox* box, int value) {
    switch (value) {
    case 0: box->setCheckState(Qt::Unchecked); break;
    case 1: box->setCheckState(Qt::Checked); break;
    case 2: box->setCheckState(Qt::PartiallyChecked); break;
    default: break;
    }
}

void setCheck(QCheckBox* box, const QString& key) {
    if (const auto value = storedIndex(key))
        setCheckValue(box, *value);
}

int checkValue(const QCheckBox* box) {
    switch (box->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

QString indexText(const QComboBox* list) {
    return QString::number(list->currentIndex());
}

// "Com3" with the device the port map gives that number, so that the operator sees which port is which.
QStringList portItems() {
    QStringList items = machineKeyList(QStringLiteral("CommPort"))->items;
    const QString file = settingsFilePath();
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

void restoreMousePointer() {
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void busyMousePointer() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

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

QLineEdit* lineEdit(const QString& name, QWidget* parent, int maxLength = 0) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    return box;
}

QComboBox* dropDown(const QString& name, QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setMaxVisibleItems(16);
    return list;
}

QCheckBox* checkBox(const QString& name, QWidget* parent) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(name);
    return box;
}

QPushButton* button(const QString& name, const QString& text, QWidget* parent, const QString& tip = {}) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

QPushButton* dotsButton(const QString& name, QWidget* parent, const QString& tip = {}) {
    auto* b = button(name, QStringLiteral("..."), parent, tip);
    b->setFixedWidth(30);
    return b;
}

QGroupBox* frame(const QString& name, const QString& caption, QWidget* parent) {
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    return box;
}

QGridLayout* grid(QWidget* owner) {
    auto* g = new QGridLayout(owner);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(6);
    return g;
}

// A row of a frame: the label at the left, the control (and an optional button) at the right.
void addRow(QGridLayout* g, QLabel* label, QWidget* control, QWidget* extra = nullptr) {
    const int row = g->rowCount();
    if (label)
        g->addWidget(label, row, 0);
    if (extra) {
        auto* pair = new QHBoxLayout;
        pair->setSpacing(4);
        pair->addWidget(control, 1);
        pair->addWidget(extra);
        g->addLayout(pair, row, 1);
    } else {
        g->addWidget(control, row, 1);
    }
}

// Keeps a page's frames at the top of their tab.
QWidget* page(std::initializer_list<QWidget*> frames) {
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    for (QWidget* f : frames)
        v->addWidget(f);
    v->addStretch(1);
    return w;
}

} // namespace

PropertiesPort* propertiesPort() {
    return installedPort;
}
void setPropertiesPort(PropertiesPort* port) {
    installedPort = port;
}
PropertiesCompanions* propertiesCompanions() {
    return installedCompanions;
}
void setPropertiesCompanions(PropertiesCompanions* companions) {
    installedCompanions = companions;
}

frmProperties::frmProperties(QComboBox* cmbCNC, QComboBox* cmbCNCVisible, QWidget* parent)
    : QDialog(parent), cmbCNC_(cmbCNC), cmbCNCVisible_(cmbCNCVisible) {
    setObjectName(QStringLiteral("frmProperties"));
    setWindowTitle(QStringLiteral("CommPort Properties"));
    setWindowFlags(Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    buildControls();
    wireHandlers();
    wireLabelClicks();
    wireCaptionEditing();

    // Load of the window.
    QString programFolder = platform::programFolder();
    SSTab1->setTabVisible(6, FileExists(AddDirSep(programFolder) + QStringLiteral("ftp.exe")));
    programState().dialogResult = QStringLiteral("~");
    LoadPropertySettings();
    applyCaptions(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

frmProperties::~frmProperties() = default;

QLabel* frmProperties::label7(int index, const QString& text) {
    auto* l = new QLabel(text);
    l->setObjectName(QStringLiteral("Label7(%1)").arg(index));
    Label7[index] = l;
    return l;
}

QLabel* frmProperties::caption(int index, const QString& text) {
    auto* l = new QLabel(text);
    l->setObjectName(QStringLiteral("lblCaption(%1)").arg(index));
    lblCaption[index] = l;
    return l;
}

void frmProperties::buildControls() {
    auto* outer = new QVBoxLayout(this);

    Frame6 = frame(QStringLiteral("Frame6"), QStringLiteral("CNC Name"), this);
    auto* nameRow = new QHBoxLayout(Frame6);
    Text1 = lineEdit(QStringLiteral("Text1"), Frame6);
    Command2 = button(QStringLiteral("Command2"), QStringLiteral("Examples"), Frame6,
                      QStringLiteral("Example CNC Settings"));
    nameRow->addWidget(Text1, 1);
    nameRow->addWidget(Command2);
    outer->addWidget(Frame6);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setProperty("Tag", QStringLiteral("Com Port,Send,Receive,Folders,Remove,Wireless,Ftp"));
    SSTab1->addTab(buildComPortTab(), QStringLiteral("Com Port"));
    SSTab1->addTab(buildSendTab(), QStringLiteral("Send"));
    SSTab1->addTab(buildReceiveTab(), QStringLiteral("Receive"));
    SSTab1->addTab(buildFoldersTab(), QStringLiteral("Folders"));
    SSTab1->addTab(buildRemoveTab(), QStringLiteral("Remove"));
    SSTab1->addTab(buildWirelessTab(), QStringLiteral("Wireless"));
    SSTab1->addTab(buildFtpTab(), QStringLiteral("Ftp"));
    outer->addWidget(SSTab1);

    cmdLanguageSelect = languageSelectButton(this);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    outer->addLayout(bottomButtonRow(cmdLanguageSelect, {cmdOK, cmdCancel}));
}

QWidget* frmProperties::buildComPortTab() {
    auto* fraSettings = new QWidget;
    fraSettings->setObjectName(QStringLiteral("fraSettings"));
    auto* columns = new QHBoxLayout(fraSettings);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    Frame15 = frame(QStringLiteral("Frame15"), QStringLiteral("&Port"), fraSettings);
    auto* g = grid(Frame15);
    cboPort = dropDown(QStringLiteral("cboPort"), Frame15);
    Command1 = dotsButton(QStringLiteral("Command1"), Frame15, QStringLiteral("Detect com ports on your computer..."));
    addRow(g, label7(18, QStringLiteral("Port :")), cboPort, Command1);
    chkKeepAlive = checkBox(QStringLiteral("chkKeepAlive"), Frame15);
    addRow(g, label7(13, QStringLiteral("Keep Port Alive :")), chkKeepAlive);
    left->addWidget(Frame15);

    Frame1 = frame(QStringLiteral("Frame1"), QStringLiteral("&Baudrate"), fraSettings);
    auto* g1 = new QVBoxLayout(Frame1);
    cboSpeed = dropDown(QStringLiteral("cboSpeed"), Frame1);
    g1->addWidget(cboSpeed);
    left->addWidget(Frame1);

    fraConnection = frame(QStringLiteral("fraConnection"), QStringLiteral("Pro&tocols"), fraSettings);
    auto* g2 = grid(fraConnection);
    cboDataBits = dropDown(QStringLiteral("cboDataBits"), fraConnection);
    cboParity = dropDown(QStringLiteral("cboParity"), fraConnection);
    cboStopBits = dropDown(QStringLiteral("cboStopBits"), fraConnection);
    Label3 = new QLabel(QStringLiteral("Data Bits :"));
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4 = new QLabel(QStringLiteral("Parity :"));
    Label4->setObjectName(QStringLiteral("Label4"));
    Label5 = new QLabel(QStringLiteral("Stop Bits :"));
    Label5->setObjectName(QStringLiteral("Label5"));
    addRow(g2, Label3, cboDataBits);
    addRow(g2, Label4, cboParity);
    addRow(g2, Label5, cboStopBits);
    chkDTREnable = checkBox(QStringLiteral("chkDTREnable"), fraConnection);
    chkRTSEnable = checkBox(QStringLiteral("chkRTSEnable"), fraConnection);
    addRow(g2, label7(7, QStringLiteral("Enable DTR :")), chkDTREnable);
    addRow(g2, label7(8, QStringLiteral("Enable RTS :")), chkRTSEnable);
    left->addWidget(fraConnection);
    left->addStretch(1);

    Frame7 = frame(QStringLiteral("Frame7"), QStringLiteral("&Character Set"), fraSettings);
    auto* g3 = new QVBoxLayout(Frame7);
    cmbCharacterSet = dropDown(QStringLiteral("cmbCharacterSet"), Frame7);
    g3->addWidget(cmbCharacterSet);
    right->addWidget(Frame7);

    Frame5 = frame(QStringLiteral("Frame5"), QStringLiteral("&Flow Control"), fraSettings);
    auto* g4 = grid(Frame5);
    lstFlowControl = new QListWidget(Frame5);
    lstFlowControl->setObjectName(QStringLiteral("lstFlowControl"));
    lstFlowControl->setFixedHeight(lstFlowControl->fontMetrics().height() * 7 + 12);
    g4->addWidget(lstFlowControl, 0, 0, 1, 2);
    cmbFlowMethod = dropDown(QStringLiteral("cmbFlowMethod"), Frame5);
    Label6 = new QLabel(QStringLiteral("Method Used"));
    Label6->setObjectName(QStringLiteral("Label6"));
    addRow(g4, Label6, cmbFlowMethod);
    Command3 = button(QStringLiteral("Command3"), QStringLiteral("Pad"), Frame5,
                      QStringLiteral("Last Block Padout Character..."));
    g4->addWidget(Command3, g4->rowCount(), 1, Qt::AlignRight);
    right->addWidget(Frame5);
    right->addStretch(1);
    return fraSettings;
}

QWidget* frmProperties::buildSendTab() {
    SSTab2 = new QTabWidget;
    SSTab2->setObjectName(QStringLiteral("SSTab2"));
    SSTab2->setProperty("Tag", QStringLiteral("Configs,Delays,Punch Paper Tape, Special"));

    // Configs
    Frame2 = frame(QStringLiteral("Frame2"), QStringLiteral("Data Format"), nullptr);
    auto* g = grid(Frame2);
    txtHeader[0] = lineEdit(QStringLiteral("txtHeader(0)"), Frame2);
    cmdAltChars[0] = dotsButton(QStringLiteral("cmdAltChars(0)"), Frame2);
    addRow(g, caption(0, QStringLiteral("Send Before File :")), txtHeader[0], cmdAltChars[0]);
    txtTrailer[0] = lineEdit(QStringLiteral("txtTrailer(0)"), Frame2);
    cmdAltChars[1] = dotsButton(QStringLiteral("cmdAltChars(1)"), Frame2);
    addRow(g, caption(1, QStringLiteral("Send After File :")), txtTrailer[0], cmdAltChars[1]);
    cmbEOB[0] = dropDown(QStringLiteral("cmbEOB(0)"), Frame2);
    cmdCustomEOB[0] = dotsButton(QStringLiteral("cmdCustomEOB(0)"), Frame2,
                                 QStringLiteral("Click To Set or View Current Custom EOB"));
    addRow(g, caption(4, QStringLiteral("End of Block :")), cmbEOB[0], cmdCustomEOB[0]);
    cmbDripfeedPacket = dropDown(QStringLiteral("cmbDripfeedPacket"), Frame2);
    addRow(g, caption(8, QStringLiteral("Data Transfer Mode :")), cmbDripfeedPacket);

    Frame12 = frame(QStringLiteral("Frame12"), QStringLiteral("Ignore Data"), nullptr);
    auto* g2 = grid(Frame12);
    cmbIgnoreBlocks = dropDown(QStringLiteral("cmbIgnoreBlocks"), Frame12);
    Label1 = new QLabel(QStringLiteral(">>"));
    Label1->setObjectName(QStringLiteral("Label1"));
    txtIgnoreBlock = lineEdit(QStringLiteral("txtIgnoreBlock"), Frame12, 1);
    txtIgnoreBlock->setFixedWidth(40);
    auto* ignoreRow = new QHBoxLayout;
    ignoreRow->addWidget(cmbIgnoreBlocks, 1);
    ignoreRow->addWidget(Label1);
    ignoreRow->addWidget(txtIgnoreBlock);
    g2->addWidget(caption(17, QStringLiteral("Ignore Blocks That Contain :")), 0, 0);
    g2->addLayout(ignoreRow, 0, 1);
    chkStripSpaces = checkBox(QStringLiteral("chkStripSpaces"), Frame12);
    addRow(g2, label7(2, QStringLiteral("Don't Send Any Spaces In NC File :")), chkStripSpaces);
    chkBlankLines = checkBox(QStringLiteral("chkBlankLines"), Frame12);
    addRow(g2, label7(9, QStringLiteral("Don't Send Any Blank Lines In NC File :")), chkBlankLines);

    Frame18 = frame(QStringLiteral("Frame18"), QStringLiteral("Buffer Size In Bytes"), nullptr);
    auto* g3 = grid(Frame18);
    cmbBufferSize[1] = dropDown(QStringLiteral("cmbBufferSize(1)"), Frame18);
    addRow(g3, label7(15, QStringLiteral("Output Buffer Size:")), cmbBufferSize[1]);
    SSTab2->addTab(page({Frame2, Frame12, Frame18}), QStringLiteral("Configs"));

    // Delays
    Frame13 = frame(QStringLiteral("Frame13"), QStringLiteral("Delay Transfer"), nullptr);
    auto* g4 = grid(Frame13);
    cmbDelay[0] = dropDown(QStringLiteral("cmbDelay(0)"), Frame13);
    addRow(g4, caption(6, QStringLiteral("Data Packet Delay (ms) :")), cmbDelay[0]);
    cmbDelay[1] = dropDown(QStringLiteral("cmbDelay(1)"), Frame13);
    addRow(g4, caption(11, QStringLiteral("Char Delay (ms) :")), cmbDelay[1]);
    Frame14 = frame(QStringLiteral("Frame14"), QStringLiteral("General Delays"), nullptr);
    auto* g5 = grid(Frame14);
    cmbXON = dropDown(QStringLiteral("cmbXON"), Frame14);
    addRow(g5, label7(1, QStringLiteral("Wait For Character Before Sending to CNC :")), cmbXON);
    chkRemoteDevice = checkBox(QStringLiteral("chkRemoteDevice"), Frame14);
    addRow(g5, label7(0, QStringLiteral("CNC Needs To See Remote Device :")), chkRemoteDevice);
    cmbWaitClosePort = dropDown(QStringLiteral("cmbWaitClosePort"), Frame14);
    addRow(g5, caption(14, QStringLiteral("Wait For After Sending :")), cmbWaitClosePort);
    txtTimeOut = lineEdit(QStringLiteral("txtTimeOut"), Frame14);
    addRow(g5, caption(18, QStringLiteral("Abort After This Inactivity (secs) :")), txtTimeOut);
    chkWaitXON = checkBox(QStringLiteral("chkWaitXON"), Frame14);
    chkWaitXON->setVisible(false);
    SSTab2->addTab(page({Frame13, Frame14}), QStringLiteral("Delays"));

    // Punch Paper Tape
    auto* punchPage = new QWidget;
    auto* pv = new QVBoxLayout(punchPage);
    auto* punchRow = new QHBoxLayout;
    chkPunch = checkBox(QStringLiteral("chkPunch"), punchPage);
    punchRow->addWidget(label7(12, QStringLiteral("Punch Man Readables :")));
    punchRow->addWidget(chkPunch);
    punchRow->addStretch(1);
    pv->addLayout(punchRow);
    Frame11 = new QWidget(punchPage);
    Frame11->setObjectName(QStringLiteral("Frame11"));
    auto* f11 = new QVBoxLayout(Frame11);
    f11->setContentsMargins(0, 0, 0, 0);
    Frame9 = frame(QStringLiteral("Frame9"), QStringLiteral("&Assume Man Readable Until This Character"), Frame11);
    auto* g6 = new QHBoxLayout(Frame9);
    txtIgnore = lineEdit(QStringLiteral("txtIgnore"), Frame9, 1);
    txtIgnore->setFixedWidth(40);
    g6->addWidget(txtIgnore);
    g6->addStretch(1);
    Frame10 = frame(QStringLiteral("Frame10"), QStringLiteral("Paper Tape &Spacing"), Frame11);
    auto* g7 = grid(Frame10);
    const char* leaderCaptions[3] = {"&Before Man Readable Nulls :", "A&fter Man Readable Nulls :",
                                     "A&fter End Of Tape Nulls :"};
    const int leaderLabels[3] = {3, 1, 2};
    for (int i = 0; i < 3; ++i) {
        txtLeader[i] = lineEdit(QStringLiteral("txtLeader(%1)").arg(i), Frame10, 3);
        txtLeader[i]->setFixedWidth(60);
        auto* l = new QLabel(QString::fromLatin1(leaderCaptions[i]));
        l->setObjectName(QStringLiteral("Label2(%1)").arg(leaderLabels[i]));
        l->setBuddy(txtLeader[i]);
        Label2[leaderLabels[i]] = l;
        addRow(g7, l, txtLeader[i]);
    }
    g7->setColumnStretch(2, 1);
    f11->addWidget(Frame9);
    f11->addWidget(Frame10);
    pv->addWidget(Frame11);
    pv->addStretch(1);
    SSTab2->addTab(punchPage, QStringLiteral("Punch Paper Tape"));

    // Special
    Frame21 = frame(QStringLiteral("Frame21"), QStringLiteral("Special Parameters"), nullptr);
    auto* g8 = grid(Frame21);
    chkDoubleSpaceAfterN = checkBox(QStringLiteral("chkDoubleSpaceAfterN"), Frame21);
    addRow(g8, caption(26, QStringLiteral("Double Space After Block Number :")), chkDoubleSpaceAfterN);
    txtBombOut = lineEdit(QStringLiteral("txtBombOut"), Frame21);
    addRow(g8, caption(33, QStringLiteral("Abort Transfer After This Block :")), txtBombOut);
    SSTab2->addTab(page({Frame21}), QStringLiteral(" Special"));
    return SSTab2;
}

QWidget* frmProperties::buildReceiveTab() {
    SSTab3 = new QTabWidget;
    SSTab3->setObjectName(QStringLiteral("SSTab3"));
    SSTab3->setProperty("Tag", QStringLiteral("Configs,Misc,CNC Save-All"));

    Frame3 = frame(QStringLiteral("Frame3"), QStringLiteral("Receive"), nullptr);
    auto* g = grid(Frame3);
    QFont terminal(QStringLiteral("Terminal"));
    terminal.setStyleHint(QFont::TypeWriter);
    for (int i = 0; i < 2; ++i) {
        cmbStrip[i] = dropDown(QStringLiteral("cmbStrip(%1)").arg(i), Frame3);
        cmbStrip[i]->setFont(terminal);
        chkStrip[i] = checkBox(QStringLiteral("chkStrip(%1)").arg(i), Frame3);
        addRow(g, caption(2 + i, i == 0 ? QStringLiteral("Strip Everything Before Character :")
                                        : QStringLiteral("Strip Everything After Character :")),
               cmbStrip[i], chkStrip[i]);
    }
    cmbDiscardType = dropDown(QStringLiteral("cmbDiscardType"), Frame3);
    addRow(g, caption(5, QStringLiteral("Discard Characters :")), cmbDiscardType);
    cmbEOB[1] = dropDown(QStringLiteral("cmbEOB(1)"), Frame3);
    cmdCustomEOB[1] = dotsButton(QStringLiteral("cmdCustomEOB(1)"), Frame3,
                                 QStringLiteral("Click To Set or View Current Custom EOB"));
    addRow(g, caption(16, QStringLiteral("End of Block :")), cmbEOB[1], cmdCustomEOB[1]);
    txtHeader[1] = lineEdit(QStringLiteral("txtHeader(1)"), Frame3);
    cmdAltChars[2] = dotsButton(QStringLiteral("cmdAltChars(2)"), Frame3);
    addRow(g, caption(12, QStringLiteral("Send Before Receiving :")), txtHeader[1], cmdAltChars[2]);
    txtTrailer[1] = lineEdit(QStringLiteral("txtTrailer(1)"), Frame3);
    cmdAltChars[3] = dotsButton(QStringLiteral("cmdAltChars(3)"), Frame3);
    addRow(g, caption(7, QStringLiteral("Send After Receiving :")), txtTrailer[1], cmdAltChars[3]);
    Frame19 = frame(QStringLiteral("Frame19"), QStringLiteral("Buffer Size In Bytes"), nullptr);
    auto* g2 = grid(Frame19);
    cmbBufferSize[0] = dropDown(QStringLiteral("cmbBufferSize(0)"), Frame19);
    addRow(g2, label7(14, QStringLiteral("Input Buffer Size :")), cmbBufferSize[0]);
    SSTab3->addTab(page({Frame3, Frame19}), QStringLiteral("Configs"));

    Frame17 = frame(QStringLiteral("Frame17"), QStringLiteral("Misc"), nullptr);
    auto* g3 = grid(Frame17);
    cmbWaitReceive = dropDown(QStringLiteral("cmbWaitReceive"), Frame17);
    addRow(g3, caption(9, QStringLiteral("Wait After Receiving File (s) :")), cmbWaitReceive);
    cmbFanusSwapO = dropDown(QStringLiteral("cmbFanusSwapO"), Frame17);
    addRow(g3, label7(25, QStringLiteral("Swap Program O or colon :")), cmbFanusSwapO);
    cmbRefreshRate = dropDown(QStringLiteral("cmbRefreshRate"), Frame17);
    addRow(g3, caption(15, QStringLiteral("Refresh Buffer Every (ms) :")), cmbRefreshRate);
    chkAudit = checkBox(QStringLiteral("chkAudit"), Frame17);
    addRow(g3, label7(16, QStringLiteral("Audit Trail Files :")), chkAudit);
    chkFly = checkBox(QStringLiteral("chkFly"), Frame17);
    addRow(g3, label7(3, QStringLiteral("Show Data Being Received With Best EOB :")), chkFly);
    chkEcho = checkBox(QStringLiteral("chkEcho"), Frame17);
    addRow(g3, label7(17, QStringLiteral("Echo Data To Screen :")), chkEcho);
    cmbLargeFiles = dropDown(QStringLiteral("cmbLargeFiles"), Frame17);
    addRow(g3, caption(19, QStringLiteral("Receiving Very Large Files :")), cmbLargeFiles);
    chkOpenUpAfterReceive = checkBox(QStringLiteral("chkOpenUpAfterReceive"), Frame17);
    addRow(g3, label7(23, QStringLiteral("Open Into Editor After Receiving :")), chkOpenUpAfterReceive);
    SSTab3->addTab(page({Frame17}), QStringLiteral("Misc"));

    Frame16 = frame(QStringLiteral("Frame16"), QStringLiteral("Parameters"), nullptr);
    auto* g4 = grid(Frame16);
    cmbWordBefore = dropDown(QStringLiteral("cmbWordBefore"), Frame16);
    addRow(g4, caption(21, QStringLiteral("Before  Program # Type :")), cmbWordBefore);
    cmbWordAfter = dropDown(QStringLiteral("cmbWordAfter"), Frame16);
    addRow(g4, caption(20, QStringLiteral("After Program # Type :")), cmbWordAfter);
    chkProgramNumberType = checkBox(QStringLiteral("chkProgramNumberType"), Frame16);
    addRow(g4, label7(20, QStringLiteral("Use Comment As Program # :")), chkProgramNumberType);
    chkStripPercent = checkBox(QStringLiteral("chkStripPercent"), Frame16);
    addRow(g4, label7(10, QStringLiteral("Strip Out Master Program % Symbols :")), chkStripPercent);
    chkPutBackPercentsFanuc = checkBox(QStringLiteral("chkPutBackPercentsFanuc"), Frame16);
    addRow(g4, label7(21, QStringLiteral("Put Program % Symbols Into Each Split File :")), chkPutBackPercentsFanuc);
    chkStripBlankLines = checkBox(QStringLiteral("chkStripBlankLines"), Frame16);
    addRow(g4, label7(11, QStringLiteral("Strip Out Blank Lines :")), chkStripBlankLines);
    chkPrefixO = checkBox(QStringLiteral("chkPrefixO"), Frame16);
    addRow(g4, label7(24, QStringLiteral("Prefix Filename With O :")), chkPrefixO);
    cmbOpenFanuc = dropDown(QStringLiteral("cmbOpenFanuc"), Frame16);
    addRow(g4, caption(22, QStringLiteral("After Receiving Files :")), cmbOpenFanuc);
    chkUseFanucSaveAll = checkBox(QStringLiteral("chkUseFanucSaveAll"), Frame16);
    addRow(g4, label7(19, QStringLiteral("Always Default To CNC Save-All When Receiving :")), chkUseFanucSaveAll);
    chkRenameDetected = checkBox(QStringLiteral("chkRenameDetected"), Frame16);
    addRow(g4, label7(22, QStringLiteral("Rename Detected Files")), chkRenameDetected);
    chkRenameDetected->setVisible(false);
    Label7[22]->setVisible(false);
    SSTab3->addTab(page({Frame16}), QStringLiteral("CNC Save-All"));
    return SSTab3;
}

QWidget* frmProperties::buildFoldersTab() {
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    const QString names[2] = {QStringLiteral("Send"), QStringLiteral("Receive")};
    const int captions[2] = {10, 13};
    for (int i = 0; i < 2; ++i) {
        Frame4[i] = frame(QStringLiteral("Frame4(%1)").arg(i), names[i], w);
        auto* g = grid(Frame4[i]);
        txtDirs[i] = lineEdit(QStringLiteral("txtDirs(%1)").arg(i), Frame4[i]);
        txtDirs[i]->setMinimumWidth(320);
        g->addWidget(caption(captions[i], QStringLiteral("Look In...")), 0, 0);
        g->addWidget(txtDirs[i], 0, 1, 1, 3);
        cmdDir[i] = button(QStringLiteral("cmdDir(%1)").arg(i), QStringLiteral("Folders"), Frame4[i],
                           QStringLiteral("Click to Select Folder"));
        cmdExt[i] = button(QStringLiteral("cmdExt(%1)").arg(i), QStringLiteral("Extensions"), Frame4[i],
                           QStringLiteral("Click to Setup File Extensions"));
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(cmdDir[i]);
        buttons->addWidget(cmdExt[i]);
        if (i == 1) {
            Command6 = button(QStringLiteral("Command6"), QStringLiteral("Tmp Location"), Frame4[i],
                              QStringLiteral("Location Of Temporary Files..."));
            buttons->addWidget(Command6);
        }
        g->addLayout(buttons, 1, 1, 1, 3);
        for (int k = i * 2; k < i * 2 + 2; ++k) {
            txtExt[k] = lineEdit(QStringLiteral("txtExt(%1)").arg(k), Frame4[i]);
            txtExt[k]->setVisible(false);
        }
        v->addWidget(Frame4[i]);
    }
    auto* options = new QGridLayout;
    chkDefaultDirectories = checkBox(QStringLiteral("chkDefaultDirectories"), w);
    addRow(options, label7(4, QStringLiteral("Always Default To Send && Receive Folders :")), chkDefaultDirectories);
    Label7[4]->setBuddy(chkDefaultDirectories); // "&&" shows one ampersand
    optBrowse[0] = new QRadioButton(w);
    optBrowse[0]->setObjectName(QStringLiteral("optBrowse(0)"));
    addRow(options, label7(5, QStringLiteral("Browse Standard Dialog :")), optBrowse[0]);
    optBrowse[1] = new QRadioButton(w);
    optBrowse[1]->setObjectName(QStringLiteral("optBrowse(1)"));
    addRow(options, label7(6, QStringLiteral("Browse Extended Shell Folders And Networks :")), optBrowse[1]);
    options->setColumnStretch(2, 1);
    v->addLayout(options);
    v->addStretch(1);
    return w;
}

QWidget* frmProperties::buildRemoveTab() {
    Frame8 = frame(QStringLiteral("Frame8"), QStringLiteral("Remove Text From Received Data"), nullptr);
    auto* g = grid(Frame8);
    auto* l = new QLabel(
        QStringLiteral("Remove text from received data. Example you may need to remove the &&HE: from a Fanuc file"));
    l->setObjectName(QStringLiteral("Label2(0)"));
    l->setWordWrap(true);
    Label2[0] = l;
    g->addWidget(l, 0, 0, 1, 2);
    for (int i = 0; i < 8; ++i) {
        txtRemoveString[i] = lineEdit(QStringLiteral("txtRemoveString(%1)").arg(i), Frame8);
        g->addWidget(txtRemoveString[i], 1 + i % 4, i / 4);
    }
    l->setBuddy(txtRemoveString[0]); // "&&" shows one ampersand
    return page({Frame8});
}

QWidget* frmProperties::buildWirelessTab() {
    auto* w = new QWidget;
    auto* g = grid(w);
    txtIP = lineEdit(QStringLiteral("txtIP"), w);
    g->addWidget(caption(23, QStringLiteral("IP Address :")), 0, 0);
    g->addWidget(txtIP, 0, 1);
    const char* texts[3] = {"PING", "TELNET", "MONITOR"};
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        Command4[i] = button(QStringLiteral("Command4(%1)").arg(i), QString::fromLatin1(texts[i]), w);
    }
    buttons->addWidget(Command4[0]);
    buttons->addWidget(Command4[2]);
    buttons->addWidget(Command4[1]);
    buttons->addStretch(1);
    Command4[1]->setVisible(false);
    g->addLayout(buttons, 1, 1);
    cmbIPWaitTime = dropDown(QStringLiteral("cmbIPWaitTime"), w);
    g->addWidget(caption(24, QStringLiteral("Buffer Clear Time :")), 2, 0);
    g->addWidget(cmbIPWaitTime, 2, 1);
    editRemotePort = lineEdit(QStringLiteral("editRemotePort"), w);
    g->addWidget(caption(25, QStringLiteral("Port :")), 3, 0);
    g->addWidget(editRemotePort, 3, 1);
    for (QWidget* hidden : {static_cast<QWidget*>(cmbIPWaitTime), static_cast<QWidget*>(lblCaption[24]),
                            static_cast<QWidget*>(editRemotePort), static_cast<QWidget*>(lblCaption[25])})
        hidden->setVisible(false);
    g->setRowStretch(4, 1);
    g->setColumnStretch(2, 1);
    return w;
}

QWidget* frmProperties::buildFtpTab() {
    auto* w = new QWidget;
    auto* g = grid(w);
    chkPassive = checkBox(QStringLiteral("chkPassive"), w);
    addRow(g, caption(27, QStringLiteral("Passive Transfer :")), chkPassive);
    const char* captions[5] = {"Server Address :", "Username :", "Password :", "Port Number :",
                               "Remote Start Folder :"};
    for (int i = 0; i < 5; ++i) {
        txtFTP[i] = lineEdit(QStringLiteral("txtFTP(%1)").arg(i), w);
        txtFTP[i]->setMinimumWidth(240);
        addRow(g, caption(28 + i, QString::fromLatin1(captions[i])), txtFTP[i]);
    }
    txtFTP[2]->setEchoMode(QLineEdit::Password);
    Command5 = button(QStringLiteral("Command5"), QStringLiteral("Logon To CNC Server"), w);
    g->addWidget(Command5, g->rowCount(), 1, Qt::AlignLeft);
    g->setRowStretch(g->rowCount(), 1);
    g->setColumnStretch(2, 1);
    return w;
}

void frmProperties::wireHandlers() {
    for (int i = 0; i < 2; ++i) {
        connect(cmbEOB[i], &QComboBox::currentIndexChanged, this, [this, i] { cmbEOB_Click(i); });
        connect(cmdCustomEOB[i], &QPushButton::clicked, this, [this, i] { cmdCustomEOB_Click(i); });
        connect(cmbStrip[i], &QComboBox::currentIndexChanged, this,
                [this, i](int index) { chkStrip[i]->setEnabled(index > 0); });
        connect(chkStrip[i], &QCheckBox::stateChanged, this, [this] { setCaptionChkStrip(); });
        connect(cmdDir[i], &QPushButton::clicked, this, [this, i] { cmdDir_Click(i); });
        connect(cmdExt[i], &QPushButton::clicked, this, [this, i] { cmdExt_Click(i); });
        connect(optBrowse[i], &QRadioButton::toggled, this, [i](bool on) {
            if (on)
                programState().folderBrowserType = i;
        });
        txtDirs[i]->installEventFilter(this);
    }
    for (int i = 0; i < 4; ++i)
        connect(cmdAltChars[i], &QPushButton::clicked, this, [this, i] { cmdAltChars_Click(i); });
    for (int i = 0; i < 3; ++i)
        connect(Command4[i], &QPushButton::clicked, this, [this, i] { Command4_Click(i); });
    connect(chkPunch, &QCheckBox::stateChanged, this,
            [this] { Frame11->setVisible(chkPunch->checkState() == Qt::Checked); });
    connect(chkRemoteDevice, &QCheckBox::stateChanged, this, [this] {
        if (chkRemoteDevice->checkState() == Qt::Checked) {
            chkDTREnable->setCheckState(Qt::Checked);
            chkRTSEnable->setCheckState(Qt::Checked);
        }
    });
    connect(lstFlowControl, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0)
            return;
        programState().handshakingMode = static_cast<short>(row);
        Command3->setVisible(row == 4);
    });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(SSTab1, &QTabWidget::tabBarClicked, this, [this](int tab) { SSTab1_Click(tab); });
    connect(SSTab2, &QTabWidget::tabBarClicked, this, [this](int tab) { SSTab2_Click(tab); });
    connect(SSTab3, &QTabWidget::tabBarClicked, this, [this](int tab) { SSTab3_Click(tab); });
    for (QTabWidget* tabs : {SSTab1, SSTab2, SSTab3})
        connect(tabs, &QTabWidget::tabBarDoubleClicked, this, [this, tabs](int tab) {
            if (tab >= 0)
                editTabCaption(this, tabs, tab);
        });
    // The windows of other parts exist only when installed.
    const bool companions = installedCompanions != nullptr;
    for (QPushButton* b : {Command1, Command3, Command4[0], Command4[2]})
        b->setEnabled(companions);

    // Every key reaches the window first: F1 opens its help.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void frmProperties::wireLabelClicks() {
    auto clickable = [this](QLabel* label) {
        if (label)
            label->installEventFilter(this);
    };
    for (QLabel* l : Label7)
        clickable(l);
    clickable(lblCaption[2]);
    clickable(lblCaption[3]);
    clickable(lblCaption[26]);
    clickable(lblCaption[27]);
}

void frmProperties::wireCaptionEditing() {
    for (QGroupBox* f : {fraConnection, Frame1, Frame2, Frame3, Frame4[0], Frame4[1], Frame5, Frame6, Frame7,
                         Frame8, Frame9, Frame10, Frame12, Frame13, Frame14, Frame15, Frame16, Frame17, Frame18,
                         Frame19, Frame21})
        editCaptionOn(f, CaptionTrigger::DoubleClick);
    for (QLabel* l : {Label3, Label4, Label5})
        editCaptionOn(l, CaptionTrigger::DoubleClick);
    for (QLabel* l : Label7)
        if (l)
            editCaptionOn(l, CaptionTrigger::DoubleClick);
    for (int i = 0; i < 34; ++i)
        if (lblCaption[i] && i != 2 && i != 3)
            editCaptionOn(lblCaption[i], CaptionTrigger::DoubleClick);
    editCaptionOn(Label6, CaptionTrigger::Click);
    for (QLabel* l : Label2)
        if (l)
            editCaptionOn(l, CaptionTrigger::Click);
}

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
        {Label7[0], chkRemoteDevice},       {Label7[2], chkStripSpaces},
        {Label7[3], chkFly},                {Label7[4], chkDefaultDirectories},
        {Label7[7], chkDTREnable},          {Label7[8], chkRTSEnable},
        {Label7[9], chkBlankLines},         {Label7[10], chkStripPercent},
        {Label7[11], chkStripBlankLines},   {Label7[12], chkPunch},
        {Label7[13], chkKeepAlive},         {Label7[16], chkAudit},
        {Label7[17], chkEcho},              {Label7[19], chkUseFanucSaveAll},
        {Label7[20], chkProgramNumberType}, {Label7[21], chkPutBackPercentsFanuc},
        {Label7[22], chkRenameDetected},    {Label7[23], chkOpenUpAfterReceive},
        {Label7[24], chkPrefixO},           {lblCaption[2], chkStrip[0]},
        {lblCaption[3], chkStrip[1]},       {lblCaption[26], chkDoubleSpaceAfterN},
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
    lblCaption[2]->setText(chkStrip[0]->checkState() == Qt::Checked ? QStringLiteral("Strip Everything Before (Keeping) :")
                                                                    : QStringLiteral("Strip Everything Before :"));
    lblCaption[3]->setText(chkStrip[1]->checkState() == Qt::Checked ? QStringLiteral("Strip Everything After (Keeping) :")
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

void frmProperties::LoadPropertySettings() {
    auto& state = programState();
    if (const auto mode = storedIndex(QStringLiteral("Handshaking")))
        state.handshakingMode = static_cast<short>(*mode);
    if (cmbCNC_)
        Text1->setText(cmbCNC_->currentText());
    const QStringList ports = portItems();
    fillList(cboPort, QStringLiteral("CommPort"), &ports);
    fillList(cboSpeed, QStringLiteral("iBaudrate"));
    fillList(cmbFlowMethod, QStringLiteral("FlowMethod"));
    setChoice(cmbFlowMethod, QStringLiteral("FlowMethod"));
    fillList(cmbBufferSize[0], QStringLiteral("InBufferSize"));
    fillList(cmbBufferSize[1], QStringLiteral("OutBufferSize"));
    setChoice(cmbBufferSize[0], QStringLiteral("InBufferSize"));
    setChoice(cmbBufferSize[1], QStringLiteral("OutBufferSize"));
    fillList(cboDataBits, QStringLiteral("iDataLength"));
    fillList(cboParity, QStringLiteral("iParity"));
    fillList(cboStopBits, QStringLiteral("iStopBits"));
    fillList(cmbCharacterSet, QStringLiteral("CharacterSet"));
    fillList(cmbEOB[0], QStringLiteral("EOBSend"));
    setChoice(cmbEOB[0], QStringLiteral("EOBSend"));
    fillList(cmbEOB[1], QStringLiteral("EOBReceive"));
    setChoice(cmbEOB[1], QStringLiteral("EOBReceive"));
    fillList(cmbWaitClosePort, QStringLiteral("WaitAfterSending"));
    setChoice(cmbWaitClosePort, QStringLiteral("WaitAfterSending"));
    fillList(cmbDelay[0], QStringLiteral("LineDelay"));
    fillList(cmbIPWaitTime, QStringLiteral("IPWait"));
    fillList(cmbDelay[1], QStringLiteral("CharacterDelay"));
    fillList(cmbDripfeedPacket, QStringLiteral("DripFeedPacketSize"));
    setChoice(cmbDripfeedPacket, QStringLiteral("DripFeedPacketSize"));
    setChoice(cmbDelay[0], QStringLiteral("LineDelay"));
    setChoice(cmbDelay[1], QStringLiteral("CharacterDelay"));
    txtHeader[0]->setText(stored(QStringLiteral("HeaderSend")));
    txtTrailer[0]->setText(stored(QStringLiteral("TrailerSend")));
    txtHeader[1]->setText(stored(QStringLiteral("ReceiveHeaderSend")));
    txtTrailer[1]->setText(stored(QStringLiteral("ReceiveTrailerSend")));
    fillList(cmbStrip[0], QStringLiteral("HeaderReceive"));
    fillList(cmbStrip[1], QStringLiteral("TrailerReceive"));
    // A list without a choice leaves nothing to keep.
    chkStrip[0]->setEnabled(false);
    chkStrip[1]->setEnabled(false);
    setChoice(cmbStrip[0], QStringLiteral("HeaderReceive"));
    setChoice(cmbStrip[1], QStringLiteral("TrailerReceive"));
    setCheck(chkStrip[0], QStringLiteral("HeaderReceiveInc"));
    setCheck(chkStrip[1], QStringLiteral("TrailerReceiveInc"));
    setCaptionChkStrip();
    setChoice(cboSpeed, QStringLiteral("iBaudrate"));
    setChoice(cboParity, QStringLiteral("iParity"));
    setChoice(cboDataBits, QStringLiteral("iDataLength"));
    setChoice(cboStopBits, QStringLiteral("iStopBits"));
    setChoice(cboPort, QStringLiteral("CommPort"));
    setChoice(cmbCharacterSet, QStringLiteral("CharacterSet"));
    {
        const QSignalBlocker quiet(lstFlowControl);
        lstFlowControl->clear();
        lstFlowControl->addItems(machineKeyList(QStringLiteral("Handshaking"))->items);
        lstFlowControl->setCurrentRow(-1);
    }
    Command3->setVisible(false);
    if (state.handshakingMode >= 0 && state.handshakingMode < lstFlowControl->count())
        lstFlowControl->setCurrentRow(state.handshakingMode);
    fillList(cmbXON, QStringLiteral("WaitForXON"));
    setChoice(cmbXON, QStringLiteral("WaitForXON"));
    setCheck(chkRemoteDevice, QStringLiteral("RemoteDeviceOnline"));
    txtDirs[0]->setText(stored(QStringLiteral("SendDirectory")));
    txtDirs[1]->setText(stored(QStringLiteral("ReceiveDirectory")));
    for (QLineEdit* box : txtDirs)
        box->setToolTip(box->text());
    txtExt[0]->setText(stored(QStringLiteral("SendExtension1")));
    txtExt[1]->setText(stored(QStringLiteral("ReceiveExtension1")));
    setCheck(chkDTREnable, QStringLiteral("DTREnable"));
    setCheck(chkRTSEnable, QStringLiteral("RTSEnable"));
    fillList(cmbDiscardType, QStringLiteral("Discard"));
    setChoice(cmbDiscardType, QStringLiteral("Discard"));
    setCheck(chkBlankLines, QStringLiteral("StripBlankLines"));
    setCheck(chkStripSpaces, QStringLiteral("StripSpaces"));
    setCheck(chkDefaultDirectories, QStringLiteral("DefaultToDirectories"));
    fillList(cmbWaitReceive, QStringLiteral("WaitAfterReceive"));
    setChoice(cmbWaitReceive, QStringLiteral("WaitAfterReceive"));
    for (int i = 1; i <= 8; ++i)
        txtRemoveString[i - 1]->setText(stored(QStringLiteral("RemoveUnwantedStrings%1").arg(i)));
    fillList(cmbRefreshRate, QStringLiteral("RefreshRate"));
    setChoice(cmbRefreshRate, QStringLiteral("RefreshRate"));
    setCheck(chkFly, QStringLiteral("ChangeOnFly"));
    setCheck(chkEcho, QStringLiteral("EchoReceive"));
    setCheck(chkPunch, QStringLiteral("PunchToTape"));
    txtIgnore->setText(stored(QStringLiteral("IgnoreUntil")));
    txtLeader[0]->setText(stored(QStringLiteral("BeforeMan")));
    txtLeader[1]->setText(stored(QStringLiteral("AfterMan")));
    txtLeader[2]->setText(stored(QStringLiteral("AfterTape")));
    Frame11->setVisible(chkPunch->checkState() == Qt::Checked);
    txtIgnoreBlock->setText(stored(QStringLiteral("IgnoreBlock")));
    txtTimeOut->setText(stored(QStringLiteral("SendTimeOut")));
    if (state.folderBrowserType == 0 || state.folderBrowserType == 1)
        optBrowse[state.folderBrowserType]->setChecked(true);
    setCheck(chkKeepAlive, QStringLiteral("KeepAlive"));
    setCheck(chkAudit, QStringLiteral("AuditTrail"));
    fillList(cmbLargeFiles, QStringLiteral("ReceiveChunk"));
    setChoice(cmbLargeFiles, QStringLiteral("ReceiveChunk"));
    setCheck(chkUseFanucSaveAll, QStringLiteral("FanucSaveAll"));
    fillList(cmbWordBefore, QStringLiteral("FanucBefore"));
    setChoice(cmbWordBefore, QStringLiteral("FanucBefore"));
    fillList(cmbWordAfter, QStringLiteral("FanucAfter"));
    setChoice(cmbWordAfter, QStringLiteral("FanucAfter"));
    setCheck(chkStripPercent, QStringLiteral("FanucStripPercent"));
    setCheck(chkStripBlankLines, QStringLiteral("FanucStripBlankLines"));
    setCheck(chkProgramNumberType, QStringLiteral("FanucUseComment"));
    setCheck(chkPutBackPercentsFanuc, QStringLiteral("FanucPutBackPercent"));
    fillList(cmbOpenFanuc, QStringLiteral("FanucLaunch"));
    setChoice(cmbOpenFanuc, QStringLiteral("FanucLaunch"));
    txtIP->setText(stored(QStringLiteral("IP")));
    setChoice(cmbIPWaitTime, QStringLiteral("IPWait"));
    editRemotePort->setText(stored(QStringLiteral("remotePort")));
    setCheck(chkRenameDetected, QStringLiteral("renameFanucFiles"));
    setCheck(chkOpenUpAfterReceive, QStringLiteral("OpenEdAfterReceive"));
    fillList(cmbIgnoreBlocks, QStringLiteral("IgnoreBlockType"));
    setChoice(cmbIgnoreBlocks, QStringLiteral("IgnoreBlockType"));
    setCheck(chkDoubleSpaceAfterN, QStringLiteral("DoubleSpaceN"));
    setCheck(chkPrefixO, QStringLiteral("PrefixO"));
    txtBombOut->setText(stored(QStringLiteral("AbortAfter")));
    fillList(cmbFanusSwapO, QStringLiteral("SwapO"));
    setChoice(cmbFanusSwapO, QStringLiteral("SwapO"));
    setCheckValue(chkPassive, stored(QStringLiteral("ftpPassive")).trimmed() == QLatin1String("134217728") ? 1 : 0);
    const char* ftpKeys[5] = {"ftp", "username", "password", "port", "initialfolder"};
    for (int i = 0; i < 5; ++i)
        txtFTP[i]->setText(stored(QString::fromLatin1(ftpKeys[i])));
    // The buttons beside lists that never got a choice stay hidden.
    for (int i = 0; i < 2; ++i)
        if (cmbEOB[i]->currentIndex() < 0)
            cmbEOB_Click(i);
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
    if (const auto answer = pickControlCodes(GetSettingX(section(), key, QString()), this)) {
        SaveSettingX(section(), key, *answer);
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
    SaveSettingX(section(), key, folder);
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
    location.Option1[0]->setToolTip(platform::programFolder());
    location.Option1[1]->setToolTip(stored(QStringLiteral("ReceiveDirectory")));
    location.exec();
}

void frmProperties::Command1_Click() {
    if (!installedCompanions)
        return;
    busyMousePointer();
    platform::yieldEventsNow();
    const auto port = installedCompanions->detectPort(this);
    restoreMousePointer();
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
    if (installedCompanions)
        installedCompanions->showXmodemPad(this);
}

void frmProperties::Command4_Click(int index) {
    if (!installedCompanions)
        return;
    const QString tools[3] = {QStringLiteral("PING"), QStringLiteral("TELNET"), QStringLiteral("MONITOR")};
    const QString program = installedCompanions->runWirelessTool(tools[index], index == 0 ? txtIP->text() : QString());
    if (!program.isEmpty())
        installedCompanions->startProgram(program);
}

// The logon test hands the FTP program a private copy of the settings file that holds the values shown:
// the machine's stored keys stay as they are, so nothing has to be put back and nothing can race.
void frmProperties::Command5_Click() {
    if (!installedCompanions) // no FTP program to hand the copy to
        return;
    const QString source = settingsFilePath();
    QFile original(source);
    QByteArray bytes;
    if (original.open(QIODevice::ReadOnly))
        bytes = original.readAll();
    // The FTP program tells the edition, and with it its log file, by a word in the settings path: the copy's
    // own name carries it wherever the program folder lies.
    QTemporaryFile copy(AddDirSep(platform::programFolder()) + QStringLiteral("lumvo-ftp-XXXXXX.ini"));
    copy.setAutoRemove(false);
    if (!copy.open()) // created for the owner only
        return;
    const QString path = copy.fileName();
    copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const bool written = copy.write(bytes) == bytes.size();
    copy.close();
    rememberTempFile(path);
    auto discard = [&path] {
        QFile::remove(path);
        forgetTempFile(path);
    };
    const QString values[6][2] = {
        {QStringLiteral("ftpPassive"), checkValue(chkPassive) == 1 ? QStringLiteral("134217728") : QStringLiteral("268435456")},
        {QStringLiteral("ftp"), txtFTP[0]->text()},
        {QStringLiteral("username"), txtFTP[1]->text()},
        {QStringLiteral("password"), txtFTP[2]->text()},
        {QStringLiteral("port"), txtFTP[3]->text()},
        {QStringLiteral("initialfolder"), txtFTP[4]->text()},
    };
    bool complete = written;
    for (const auto& [key, value] : values)
        complete = platform::IniFile::write(path, section(), key, value) && complete;
    // A copy that does not hold what is shown would test other settings than the operator sees.
    if (!complete) {
        discard();
        return;
    }
    const QString commandLine = installedCompanions->buildFtpCommandLine(QStringLiteral("FTP"), QStringLiteral("U"),
                                                                         QStringLiteral("!"), path);
    if (commandLine.isEmpty()) {
        discard();
        return;
    }
    if (!installedCompanions->startProgram(commandLine)) {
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
        GetSettingX(QStringLiteral("Settings"), QStringLiteral("XModemWarn"), QStringLiteral("0")) == QLatin1String("0")) {
        platform::yieldEventsNow();
        frmTip tip(this);
        tip.setWindowTitle(QStringLiteral("XModem Protocol"));
        tip.Text1->setPlainText(QStringLiteral("The XModem Protocol Requires 8 Databits, NONE parity and 1 Stop Bit.\r\n"
                                               "\r\nPress Update To Change Your Current Settings.\r\n"));
        tip.Command1->setText(QStringLiteral("Update"));
        tip.Command1->setVisible(true);
        tip.setTag(QStringLiteral("XModem"));
        tip.setPropertiesDialog(this);
        tip.exec();
        platform::yieldEventsNow();
    }
    if (GetSettingX(QStringLiteral("Settings"), QStringLiteral("AskUSB"), QStringLiteral("0")) == QLatin1String("0") &&
        installedPort && installedCompanions && cboPort->currentIndex() >= 0 &&
        installedPort->isComPortUsb(cboPort->currentIndex() + 1)) {
        platform::yieldEventsNow();
        installedCompanions->showUsbNotice(
            this, QStringLiteral("We have detected that this is a USB port\n"
                                 "If you have problems communicating with your existing USB to RS232 cable\n"
                                 "we recommend Keyspan, these really work and can save hours of wasted effort!\n"
                                 "\nClick one of the links below for more info"));
        platform::yieldEventsNow();
    }
    click_OK();
}

void frmProperties::click_OK() {
    auto& state = programState();
    const QString sectionName = section();
    auto save = [&sectionName](const QString& key, const QString& value) { SaveSettingX(sectionName, key, value); };
    auto saveIndex = [&save](const QString& key, const QComboBox* list) { save(key, indexText(list)); };
    auto saveCheck = [&save](const QString& key, const QCheckBox* box) { save(key, QString::number(checkValue(box))); };
    auto saveText = [&save](const QString& key, const QLineEdit* box) { save(key, box->text()); };

    state.characterSet = static_cast<short>(cmbCharacterSet->currentIndex());

    // The code lists are checked before anything is written: a bad list leaves the stored profile whole.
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
        platform::prompts().message(QString::fromLatin1(list.words) + QStringLiteral(" File - Invalid String Configuration"),
                                    platform::Buttons::Ok, platform::Icon::None, platform::programTitle());
        return;
    }

    saveIndex(QStringLiteral("iBaudrate"), cboSpeed);
    saveIndex(QStringLiteral("iParity"), cboParity);
    saveIndex(QStringLiteral("iDataLength"), cboDataBits);
    saveIndex(QStringLiteral("iStopBits"), cboStopBits);
    saveIndex(QStringLiteral("CommPort"), cboPort);
    if (state.keepAlive > 0 && installedPort &&
        QStringLiteral("COM%1").arg(cboPort->currentIndex() + 1).compare(installedPort->portName(), Qt::CaseInsensitive) != 0) {
        installedPort->closePortNow();
        platform::yieldEventsNow();
        installedPort->openPortSilent();
    }
    save(QStringLiteral("Handshaking"), QString::number(state.handshakingMode));
    save(QStringLiteral("CharacterSet"), QString::number(state.characterSet));
    for (QComboBox* list : {cmbCNC_, cmbCNCVisible_})
        if (list && list->currentIndex() >= 0)
            list->setItemText(list->currentIndex(), Text1->text());
    saveText(QStringLiteral("Alias"), Text1);
    if (MainWindowLink* main = mainWindowLink())
        main->setSendheaderMenus();
    saveIndex(QStringLiteral("EOBSend"), cmbEOB[0]);
    saveIndex(QStringLiteral("EOBReceive"), cmbEOB[1]);
    saveIndex(QStringLiteral("LineDelay"), cmbDelay[0]);
    saveIndex(QStringLiteral("CharacterDelay"), cmbDelay[1]);

    saveText(QStringLiteral("HeaderSend"), txtHeader[0]);
    saveText(QStringLiteral("TrailerSend"), txtTrailer[0]);
    saveText(QStringLiteral("ReceiveHeaderSend"), txtHeader[1]);
    saveText(QStringLiteral("ReceiveTrailerSend"), txtTrailer[1]);
    saveIndex(QStringLiteral("HeaderReceive"), cmbStrip[0]);
    saveIndex(QStringLiteral("TrailerReceive"), cmbStrip[1]);
    saveIndex(QStringLiteral("WaitForXON"), cmbXON);
    saveCheck(QStringLiteral("RemoteDeviceOnline"), chkRemoteDevice);
    saveText(QStringLiteral("SendDirectory"), txtDirs[0]);
    saveText(QStringLiteral("ReceiveDirectory"), txtDirs[1]);
    saveCheck(QStringLiteral("DTREnable"), chkDTREnable);
    saveCheck(QStringLiteral("RTSEnable"), chkRTSEnable);
    saveIndex(QStringLiteral("Discard"), cmbDiscardType);
    saveCheck(QStringLiteral("StripSpaces"), chkStripSpaces);
    saveCheck(QStringLiteral("DefaultToDirectories"), chkDefaultDirectories);
    saveIndex(QStringLiteral("DripFeedPacketSize"), cmbDripfeedPacket);
    saveIndex(QStringLiteral("WaitAfterReceive"), cmbWaitReceive);
    saveIndex(QStringLiteral("FlowMethod"), cmbFlowMethod);
    state.flowMethod = cmbFlowMethod->currentIndex();
    saveIndex(QStringLiteral("WaitAfterSending"), cmbWaitClosePort);
    saveCheck(QStringLiteral("StripBlankLines"), chkBlankLines);
    for (int i = 0; i < 8; ++i)
        saveText(QStringLiteral("RemoveUnwantedStrings%1").arg(i + 1), txtRemoveString[i]);
    saveIndex(QStringLiteral("RefreshRate"), cmbRefreshRate);
    saveCheck(QStringLiteral("ChangeOnFly"), chkFly);
    saveCheck(QStringLiteral("EchoReceive"), chkEcho);
    saveCheck(QStringLiteral("PunchToTape"), chkPunch);
    saveText(QStringLiteral("IgnoreUntil"), txtIgnore);
    save(QStringLiteral("BeforeMan"), QString::number(leadingNumber(txtLeader[0]->text())));
    save(QStringLiteral("AfterMan"), QString::number(leadingNumber(txtLeader[1]->text())));
    save(QStringLiteral("AfterTape"), QString::number(leadingNumber(txtLeader[2]->text())));
    saveText(QStringLiteral("IgnoreBlock"), txtIgnoreBlock);
    saveText(QStringLiteral("SendTimeOut"), txtTimeOut);
    saveIndex(QStringLiteral("InBufferSize"), cmbBufferSize[0]);
    saveIndex(QStringLiteral("OutBufferSize"), cmbBufferSize[1]);
    if (cmbCNCVisible_)
        cmbCNCVisible_->setToolTip(makeSettings());

    for (int i = 0; i < 2; ++i)
        if (optBrowse[i]->isChecked()) {
            SaveSettingX(QStringLiteral("Settings"), QStringLiteral("shellDialogType"), QString::number(i));
            state.folderBrowserType = i;
            break;
        }
    saveCheck(QStringLiteral("KeepAlive"), chkKeepAlive);
    state.keepAlive = checkValue(chkKeepAlive);
    if (installedPort) {
        if (state.keepAlive == 1) {
            installedPort->openPortSilent();
        } else {
            installedPort->closePortNow();
            installedPort->setBreakOutBoxLights();
        }
    }

    saveCheck(QStringLiteral("AuditTrail"), chkAudit);
    saveIndex(QStringLiteral("ReceiveChunk"), cmbLargeFiles);
    saveCheck(QStringLiteral("FanucSaveAll"), chkUseFanucSaveAll);
    saveIndex(QStringLiteral("FanucBefore"), cmbWordBefore);
    saveIndex(QStringLiteral("FanucAfter"), cmbWordAfter);
    saveCheck(QStringLiteral("FanucStripPercent"), chkStripPercent);
    saveCheck(QStringLiteral("FanucPutBackPercent"), chkPutBackPercentsFanuc);
    saveCheck(QStringLiteral("FanucStripBlankLines"), chkStripBlankLines);
    saveIndex(QStringLiteral("FanucLaunch"), cmbOpenFanuc);
    saveCheck(QStringLiteral("FanucUseComment"), chkProgramNumberType);
    saveCheck(QStringLiteral("HeaderReceiveInc"), chkStrip[0]);
    saveCheck(QStringLiteral("TrailerReceiveInc"), chkStrip[1]);
    saveText(QStringLiteral("IP"), txtIP);
    saveIndex(QStringLiteral("IPWait"), cmbIPWaitTime);
    saveText(QStringLiteral("remotePort"), editRemotePort);
    saveCheck(QStringLiteral("renameFanucFiles"), chkRenameDetected);
    saveCheck(QStringLiteral("OpenEdAfterReceive"), chkOpenUpAfterReceive);
    saveIndex(QStringLiteral("IgnoreBlockType"), cmbIgnoreBlocks);
    saveCheck(QStringLiteral("DoubleSpaceN"), chkDoubleSpaceAfterN);
    saveCheck(QStringLiteral("PrefixO"), chkPrefixO);
    saveText(QStringLiteral("AbortAfter"), txtBombOut);
    saveIndex(QStringLiteral("SwapO"), cmbFanusSwapO);
    save(QStringLiteral("ftpPassive"),
         checkValue(chkPassive) == 1 ? QStringLiteral("134217728") : QStringLiteral("268435456"));
    for (int i = 0; i < 5; ++i) {
        const char* keys[5] = {"ftp", "username", "password", "port", "initialfolder"};
        saveText(QString::fromLatin1(keys[i]), txtFTP[i]);
    }

    platform::yieldEventsNow();
    accept();
}

} // namespace lumvo
