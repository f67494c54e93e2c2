// The main window's controls as the load finds them: the toolbars, the editor tabs, the status strip with
// the machine list and the line lamps, and the panels that float over the editors.
#include "app/frmTerminal.h"

#include "app/LineLamps.h"
#include "app/MachinePortLink.h"
#include "app/TwipsPlacement.h"
#include "app/frmProperties.h"
#include "app/frmSelectCNC.h"
#include "app/frmVisibleCNC.h"
#include "foundation/ProgramState.h"
#include "foundation/ui/ProgressBox.h"
#include "foundation/ui/modPassword.h"
#include "machines/MachineProfile.h"
#include "machines/ui/frmCopyDNC.h"
#include "platform/Desktop.h"
#include "platform/EventYield.h"
#include "platform/Prompts.h"
#include "platform/Services.h"
#include "platform/ui/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace lumvo {

using layout::placeOf;
using layout::setTwips;

namespace {

// Stored colours keep red in the low byte.
QColor storedColour(int value) {
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

const QColor darkBlue = storedColour(12582912);
const QColor lightGrey = storedColour(12632256);

// The text colour is set for the enabled states only: a disabled control (and every control inside a
// coloured panel) keeps the style's greyed text, so it still looks disabled.
void setColours(QWidget* w, const QColor& fore, const QColor& back) {
    QPalette p = w->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive})
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(group, role, fore);
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        p.setColor(role, back);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void setBold(QWidget* w, double pointSize = 0) {
    QFont f = w->font();
    f.setBold(true);
    if (pointSize > 0)
        f.setPointSizeF(pointSize);
    w->setFont(f);
}

QLabel* borderedLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFrameShape(QFrame::Box);
    setBold(label);
    return label;
}

const char* const toolCaptions[] = {"Send", "Window", "Receive", "Select CNC", "CNC Settings", "Open Debug", "Quit"};
const char* const toolTips[] = {"Send A File From Disk To Your CNC Machine: F2",
                                "Send A File From The Editor Window To Your CNC Machine : F3",
                                "Receive A File From Your CNC Machine : F4",
                                "Select CNC machine : F5",
                                "Set CNC Properties : F6",
                                "Open CNC Debug Window : F7",
                                "Quit Program : F8"};
// Each button's icon says what it does: a freedesktop theme icon (the symbolic one of themes that only
// have those), else a picture bundled with Qt that no other button of its page shows.
struct ToolIcon {
    const char* theme;
    QStyle::StandardPixmap fallback;
};
const ToolIcon toolIcons[] = {{"document-send", QStyle::SP_ArrowRight},
                              {"accessories-text-editor", QStyle::SP_FileDialogContentsView},
                              {"mail-send-receive", QStyle::SP_ArrowLeft},
                              {"computer", QStyle::SP_ComputerIcon},
                              {"preferences-system", QStyle::SP_FileDialogListView},
                              {"utilities-terminal", QStyle::SP_DriveNetIcon},
                              {"application-exit", QStyle::SP_DialogCloseButton}};
const char* const tool2Captions[] = {"New", "Open", "Save", "Close", "Find", "Print In B&&W", "Quit"};
const char* const tool2Tips[] = {"Create A New File", "Open Existing File F9",  "Save File",        "Close File",
                                 "Find In  File",     "Print In Black & White", "Quit Program : F8"};
const ToolIcon tool2Icons[] = {{"document-new", QStyle::SP_FileIcon},
                               {"document-open", QStyle::SP_DialogOpenButton},
                               {"document-save", QStyle::SP_DialogSaveButton},
                               {"window-close", QStyle::SP_DialogCancelButton},
                               {"edit-find", QStyle::SP_FileDialogInfoView},
                               {"document-print", QStyle::SP_FileDialogDetailedView},
                               {"application-exit", QStyle::SP_DialogCloseButton}};
const int toolTops[] = {45, 990, 1950, 2895, 3825, 4755, 5745};

const int ledLefts[] = {6630, 7680, 8210, 8740, 9270, 9800, 10330, 10860};

} // namespace

void frmTerminal::buildControls() {
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    client_->setMouseTracking(true);
    client_->installEventFilter(this);
    setCentralWidget(client_);

    ssSpacerTop_ = new QWidget(client_);
    ssSpacerTop_->setObjectName(QStringLiteral("ssSpacerTop"));
    setTwips(ssSpacerTop_, 0, 0, 15465, 100);

    picMenuBar_ = new QWidget(client_);
    picMenuBar_->setObjectName(QStringLiteral("picMenuBar"));
    setTwips(picMenuBar_, 0, 100, 15465, 1050);

    SSTab2_ = new QTabWidget(client_);
    SSTab2_->setObjectName(QStringLiteral("SSTab2"));
    SSTab2_->setTabPosition(QTabWidget::South);
    // Both page tabs fit the narrow strip side by side.
    SSTab2_->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 2px 5px; }"));
    SSTab2_->tabBar()->setExpanding(true);
    // The load narrows the toolbar strip so that it clears the editor tabs.
    setTwips(SSTab2_, 60, 90, 1545, 7080);
    QWidget* pages[2] = {new QWidget, new QWidget};
    SSTab2_->addTab(pages[0], QStringLiteral("DNC"));
    SSTab2_->addTab(pages[1], QStringLiteral("Editor"));
    auto toolButton = [this](QWidget* page, const QString& name, const char* caption, const char* tip,
                             const ToolIcon& icon, int top) {
        auto* button = new QToolButton(page);
        button->setObjectName(name);
        button->setText(QString::fromLatin1(caption));
        button->setToolTip(QString::fromLatin1(tip));
        const QIcon themed = platform::commandIcon(QString::fromLatin1(icon.theme));
        button->setIcon(themed.isNull() ? style()->standardIcon(icon.fallback) : themed);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        setTwips(button, 45, top, 1515, 900);
        return button;
    };
    for (int i = 0; i < 7; ++i) {
        auto* button = toolButton(pages[0], QStringLiteral("btnToolBar(%1)").arg(i), toolCaptions[i], toolTips[i],
                                  toolIcons[i], toolTops[i]);
        connect(button, &QToolButton::clicked, this, [this, i] { clickToolBar(i); });
        btnToolBar_ << button;
    }
    for (int i = 0; i < 7; ++i) {
        auto* button = toolButton(pages[1], QStringLiteral("btnToolBar2(%1)").arg(i), tool2Captions[i], tool2Tips[i],
                                  tool2Icons[i], toolTops[i]);
        connect(button, &QToolButton::clicked, this, [this, button] {
            if (auto command = buttonCommands_.value(button))
                command();
        });
        btnToolBar2_ << button;
    }
    // Both Quit buttons are this window's own commands.
    wired_ << btnToolBar_[6] << btnToolBar2_[6];
    buttonCommands_.insert(btnToolBar2_[6], [this] { close(); });
    for (QToolButton* b : btnToolBar_ + btnToolBar2_)
        b->setEnabled(wired_.contains(b));

    SSTab1_ = new QTabWidget(client_);
    SSTab1_->setObjectName(QStringLiteral("SSTab1"));
    SSTab1_->setTabPosition(QTabWidget::South);
    // The editors cover the strip down to its last 300 twips, which carry the tab row.
    SSTab1_->setStyleSheet(
        QStringLiteral("QTabBar::tab { height: %1px; padding: 0 10px; }").arg(layout::toPixels(300) - 2));
    SSTab1_->addTab(new QWidget, QStringLiteral("Untitled1"));
    setTwips(SSTab1_, 1660, 170, 7260, 645);

    auto* editor = new platform::EditControl(client_);
    editor->widget()->setObjectName(QStringLiteral("txtTerm(0)"));
    txtTerm_ << editor;

    txtSendWindow_ = new platform::EditControl(client_);
    txtSendWindow_->widget()->setObjectName(QStringLiteral("txtSendWindow"));
    setTwips(txtSendWindow_->widget(), 0, 0, 180, 165);
    txtSendWindow_->widget()->hide();

    textboxTerm_ = new QPlainTextEdit(client_);
    textboxTerm_->setObjectName(QStringLiteral("textboxTerm"));
    textboxTerm_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setColours(textboxTerm_, darkBlue, lightGrey);
    textboxTerm_->setPlainText(QStringLiteral("Receive Text Window\n"));
    textboxTerm_->hide();

    const char* const flowCaptions[] = {"XON", "XOFF", "FLY"};
    const char* const flowTips[] = {"Send XON", "Send XOFF", "Change Your Protocols On The Fly"};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(QString::fromLatin1(flowCaptions[i]), client_);
        button->setObjectName(QStringLiteral("cmdFlow(%1)").arg(i));
        button->setToolTip(QString::fromLatin1(flowTips[i]));
        setBold(button);
        setTwips(button, 0, 0, 1080, 315);
        button->hide();
        cmdFlow_ << button;
    }

    picStatus_ = new QWidget(client_);
    picStatus_->setObjectName(QStringLiteral("picStatus"));
    setTwips(picStatus_, 0, 7380, 15465, 375);
    auto* status = borderedLabel(picStatus_, QStringLiteral("lblStat(0)"), QString());
    setColours(status, Qt::white, Qt::black);
    setTwips(status, 45, 45, 3060, 315);
    auto* machineLabel = borderedLabel(picStatus_, QStringLiteral("lblStat(1)"), QString());
    setColours(machineLabel, Qt::white, darkBlue);
    setTwips(machineLabel, 12840, 45, 3435, 300);
    machineLabel->hide();
    lblStat_ << status << machineLabel;
    for (QLabel* label : lblStat_)
        label->installEventFilter(this);

    cmbCNCVisible_ = new QComboBox(picStatus_);
    cmbCNCVisible_->setObjectName(QStringLiteral("cmbCNCVisible"));
    setBold(cmbCNCVisible_);
    setColours(cmbCNCVisible_, Qt::white, darkBlue);
    setTwips(cmbCNCVisible_, 3145, 45, 3435, 315);

    // The line lamps keep their design places in the strip: the lamp widget spans them, each lamp placed
    // within it.
    lamps_ = new LineLamps(picStatus_);
    lamps_->setObjectName(QStringLiteral("LEDBreakout"));
    delete lamps_->layout();
    // The design sizes are minimums: a larger desktop font widens a lamp and moves the lamps after it.
    int shift = 0;
    int lampHeight = 305;
    for (int i = 0; i < 8; ++i) {
        lamps_->lamp(i)->setFrameShape(QFrame::Box);
        setBold(lamps_->lamp(i));
        lampHeight = std::max(lampHeight, layout::toTwips(lamps_->lamp(i)->sizeHint().height()));
    }
    for (int i = 0; i < 8; ++i) {
        QLabel* lamp = lamps_->lamp(i);
        const int designWidth = i == 0 ? 990 : 480;
        const int width = std::max(designWidth, layout::toTwips(lamp->sizeHint().width()));
        setTwips(lamp, ledLefts[i] - ledLefts[0] + shift, 0, width, lampHeight);
        shift += width - designWidth;
    }
    setTwips(lamps_, ledLefts[0], 45, ledLefts[7] + 480 - ledLefts[0] + shift, lampHeight);
    if (lampHeight + 70 > placeOf(picStatus_).height) {
        const layout::Rect strip = placeOf(picStatus_);
        setTwips(picStatus_, strip.left, strip.top, strip.width, lampHeight + 70);
    }

    // Tool progress panel.
    xPercent_ = new QWidget(client_);
    xPercent_->setObjectName(QStringLiteral("xPercent"));
    setColours(xPercent_, Qt::black, Qt::white);
    setTwips(xPercent_, 0, 0, 4110, 1395);
    lblToolsRunning_ = new QLabel(QStringLiteral(" Working..."), xPercent_);
    lblToolsRunning_->setObjectName(QStringLiteral("lblToolsRunning"));
    setColours(lblToolsRunning_, Qt::black, lightGrey);
    setTwips(lblToolsRunning_, 0, 0, 4110, 285);
    picture1_ = new ProgressBox(xPercent_);
    picture1_->setObjectName(QStringLiteral("picture1"));
    setBold(picture1_, 9.75);
    setTwips(picture1_, 135, 375, 3840, 390);
    Command1_ = new QPushButton(QStringLiteral("Cancel"), xPercent_);
    Command1_->setObjectName(QStringLiteral("Command1"));
    setColours(Command1_, Qt::white, storedColour(255));
    setTwips(Command1_, 1440, 885, 1215, 375);
    // Cancel asks the running tool to stop at its next step.
    connect(Command1_, &QPushButton::clicked, this, [] {
        programState().toolCancelled = true;
        platform::yieldEventsNow();
    });
    xPercent_->hide();

    // XMODEM send and receive panels.
    struct StatusRow {
        int index;
        const char* label;
        const char* value;
    };
    auto xmodemPanel = [this](const char* name, const char* header, const QColor& headerColour, int height,
                              int frameHeight, std::initializer_list<StatusRow> rows, const char* cancelName,
                              int cancelTop, const char* timerName) {
        auto* panel = new QWidget(client_);
        panel->setObjectName(QString::fromLatin1(name));
        setTwips(panel, 0, 0, 6360, height);
        setColours(panel, Qt::black, palette().color(QPalette::Window));
        auto* bar = new QLabel(QString::fromLatin1(header), panel);
        bar->setObjectName(QStringLiteral("lblXmodemHeader"));
        setColours(bar, Qt::white, headerColour);
        setTwips(bar, 0, 0, 6360, 300);
        auto* frame = new QGroupBox(QStringLiteral("XModem Status"), panel);
        setTwips(frame, 120, 360, 6120, frameHeight);
        int row = 0;
        for (const StatusRow& r : rows) {
            auto* label = new QLabel(QString::fromLatin1(r.label), frame);
            label->setObjectName(QStringLiteral("lblXMODEM(%1)").arg(r.index));
            setTwips(label, 120, 300 + row * 345, 1800, 300);
            auto* value =
                borderedLabel(frame, QStringLiteral("lblXmodemSendMSG(%1)").arg(r.index), QString::fromLatin1(r.value));
            setTwips(value, 1980, 300 + row * 345, 3960, 300);
            ++row;
        }
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), panel);
        cancel->setObjectName(QString::fromLatin1(cancelName));
        cancel->setEnabled(false);
        setTwips(cancel, 2572, cancelTop, 1215, 375);
        auto* timer = new QTimer(panel);
        timer->setObjectName(QString::fromLatin1(timerName));
        timer->setInterval(250);
        panel->hide();
        return panel;
    };
    picXmodemSendContainer_ = xmodemPanel("picXmodemSendContainer", " XMODEM Send...", QColor(0, 128, 0), 4200, 2100,
                                          {{0, "Transfer Status :", "Initializing..."},
                                           {1, "Bytes Sent :", "0"},
                                           {2, "Filename :", ""},
                                           {3, "Time :", "00:00:00:00"},
                                           {4, "Filesize :", "0"}},
                                          "cmdXModemSendCancel", 3705, "timXModem1");
    auto* picXmodemSend = new ProgressBox(picXmodemSendContainer_);
    picXmodemSend->setObjectName(QStringLiteral("picXmodemSend"));
    QFont bigFont(QStringLiteral("Courier New"));
    bigFont.setPointSizeF(56.25);
    bigFont.setBold(true);
    picXmodemSend->setFont(bigFont);
    setTwips(picXmodemSend, 337, 2520, 5685, 1080);
    picXmodemReceiveContainer_ =
        xmodemPanel("picXmodemReceiveContainer", " XMODEM Receive...", QColor(255, 128, 0), 2745, 1755,
                    {{9, "Transfer Status :", "Initializing..."},
                     {8, "Bytes Received :", "0"},
                     {7, "Filename :", ""},
                     {6, "Time :", "00:00:00:00"}},
                    "cmdXModemReceiveCancel", 2235, "timXModem2");

    // IntelliCode list.
    picIntellisense_ = new QWidget(client_);
    picIntellisense_->setObjectName(QStringLiteral("picIntellisense"));
    setTwips(picIntellisense_, 0, 0, 4065, 2025);
    auto* listContainer = new QWidget(picIntellisense_);
    listContainer->setObjectName(QStringLiteral("picIListCont"));
    setTwips(listContainer, 0, 0, 4065, 2025);
    auto* intelliList = new QListWidget(listContainer);
    intelliList->setObjectName(QStringLiteral("lstIntellisense"));
    intelliList->setSortingEnabled(true);
    setTwips(intelliList, 0, 0, 4065, 2025);
    picIntellisense_->hide();

    // Controls that are never shown: the full machine list and the timers.
    frmHiddenControls_ = new QGroupBox(QStringLiteral("Hidden Controls"), client_);
    frmHiddenControls_->setObjectName(QStringLiteral("frmHiddenControls"));
    cmbCNC_ = new QComboBox(frmHiddenControls_);
    cmbCNC_->setObjectName(QStringLiteral("cmbCNC"));
    setBold(cmbCNC_);
    setColours(cmbCNC_, Qt::white, QColor(0, 0, 255));
    auto* timReceiveFile = new QTimer(frmHiddenControls_);
    timReceiveFile->setObjectName(QStringLiteral("timReceiveFile"));
    timReceiveFile->setInterval(75);
    auto* timer1 = new QTimer(frmHiddenControls_);
    timer1->setObjectName(QStringLiteral("Timer1"));
    timer1->setInterval(1000);
    frmHiddenControls_->hide();

    connect(cmbCNCVisible_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        bool ok = false;
        const int fullIndex = cmbCNCVisible_->itemData(index).toInt(&ok);
        if (ok)
            cmbCNC_->setCurrentIndex(fullIndex);
    });
    connect(cmbCNC_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            clickCNC_COMBO();
    });

    setIconLocation();
}

// The status line keeps its design width as a minimum and widens for a longer text; the machine list and the
// lamps beside it move along, so nothing the operator reads is cut.
void frmTerminal::fitStatusLine() {
    constexpr int designWidth = 3060;
    QLabel* status = lblStat_[0];
    const layout::Rect now = placeOf(status);
    const int width = std::max(designWidth, layout::toTwips(status->sizeHint().width()));
    if (width == now.width)
        return;
    const int shift = width - designWidth;
    setTwips(status, now.left, now.top, width, now.height);
    const layout::Rect list = placeOf(cmbCNCVisible_);
    setTwips(cmbCNCVisible_, 3145 + shift, list.top, list.width, list.height);
    const layout::Rect lamps = placeOf(lamps_);
    setTwips(lamps_, ledLefts[0] + shift, lamps.top, lamps.width, lamps.height);
}

} // namespace lumvo
