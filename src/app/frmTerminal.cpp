#include "app/frmTerminal.h"

#include "app/LineLamps.h"
#include "app/MachinePortLink.h"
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

frmTerminal::frmTerminal(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmTerminal"));
    setWindowTitle(QStringLiteral("Send File To CNC"));
    screenWidth_ = [] {
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->geometry().width() : 1024;
    };
    buildControls();
    buildMenus();
    releaseProgramKeys(txtTerm_[0]);
    wireCommands();
    resize(layout::toPixels(15465), layout::toPixels(7755));
}

frmTerminal::~frmTerminal() = default;

std::array<QAbstractButton*, 3> frmTerminal::flowButtons() const {
    return {cmdFlow_.value(0), cmdFlow_.value(1), cmdFlow_.value(2)};
}

QList<QAbstractButton*> frmTerminal::toolBarButtons(int bar) const {
    QList<QAbstractButton*> buttons;
    for (QToolButton* button : bar == 2 ? btnToolBar2_ : btnToolBar_)
        buttons << button;
    return buttons;
}

QList<MenuBarItem> frmTerminal::menuBarItems() const {
    return menuOrder_;
}

void frmTerminal::closeProgram() {
    close();
}

void frmTerminal::setTwips(QWidget* widget, int left, int top, int width, int height) {
    widget->setProperty("twipsRect", QRect(left, top, width, height));
    widget->setGeometry(layout::toPixels(left), layout::toPixels(top), layout::toPixels(width),
                        layout::toPixels(height));
}

void frmTerminal::setTwipsRect(QWidget* widget, const layout::Rect& r) {
    // A window smaller than the margins gives no room: that move is skipped.
    if (r.width < 0 || r.height < 0)
        return;
    setTwips(widget, r.left, r.top, r.width, r.height);
}

layout::Rect frmTerminal::placeOf(QWidget* widget) const {
    const QVariant stored = widget->property("twipsRect");
    if (stored.isValid()) {
        const QRect r = stored.toRect();
        return {r.x(), r.y(), r.width(), r.height()};
    }
    const QRect g = widget->geometry();
    return {layout::toTwips(g.x()), layout::toTwips(g.y()), layout::toTwips(g.width()), layout::toTwips(g.height())};
}

int frmTerminal::twipsWidth(QWidget* w) const {
    return placeOf(w).width;
}
int frmTerminal::twipsHeight(QWidget* w) const {
    return placeOf(w).height;
}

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
    btnToolBar_[0]->setAcceptDrops(true);
    btnToolBar_[0]->installEventFilter(this);
    for (int i = 0; i < 7; ++i) {
        auto* button = toolButton(pages[1], QStringLiteral("btnToolBar2(%1)").arg(i), tool2Captions[i], tool2Tips[i],
                                  tool2Icons[i], toolTops[i]);
        connect(button, &QToolButton::clicked, this, [this, button] {
            if (auto command = buttonCommands_.value(button))
                command();
        });
        btnToolBar2_ << button;
    }
    // Select CNC and both Quit buttons are this window's own commands.
    wired_ << btnToolBar_[3] << btnToolBar_[4] << btnToolBar_[6] << btnToolBar2_[6];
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
    connect(Command1_, &QPushButton::clicked, this, [this] { clickToolsCancel(); });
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

QLabel* frmTerminal::lblStat(int index) const {
    return lblStat_.value(index);
}

int frmTerminal::currentWindow() const {
    return SSTab1_->currentIndex() < 0 ? 0 : SSTab1_->currentIndex();
}

void frmTerminal::wireCommand(const QString& name, std::function<void()> command) {
    if (QAction* item = menuItems_.value(name)) {
        wired_.insert(item);
        item->setEnabled(!item->property("disabledAtLoad").toBool());
        connect(item, &QAction::triggered, this, [this, item, command] {
            if (reachable(item))
                command();
        });
        return;
    }
    for (QToolButton* button : btnToolBar_ + btnToolBar2_) {
        if (button->objectName() == name) {
            wired_.insert(button);
            button->setEnabled(true);
            buttonCommands_.insert(button, std::move(command));
            return;
        }
    }
}

bool frmTerminal::reachable(QAction* item) const {
    // A shortcut reaches its item even inside a disabled menu; a disabled menu must stop it.
    for (auto* menu = qobject_cast<QMenu*>(item->parent()); menu; menu = qobject_cast<QMenu*>(menu->parent())) {
        if (!menu->menuAction()->isEnabled())
            return false;
    }
    return true;
}

// ---- layout ----

void frmTerminal::setIconLocation() {
    // The icons grow with the desktop font, and the buttons with them: two lines of text high.
    const int edge = std::max(24, 2 * btnToolBar_[0]->fontMetrics().height());
    for (const QList<QToolButton*>& buttons : {btnToolBar_, btnToolBar2_})
        for (QToolButton* button : buttons)
            button->setIconSize(QSize(edge, edge));
    layout::ButtonSize size = layout::toolbarButtonSize(screenWidth_());
    // The screen gives the smallest size; a larger desktop font grows the buttons until no caption is cut.
    for (const QList<QToolButton*>& buttons : {btnToolBar_, btnToolBar2_})
        for (QToolButton* button : buttons) {
            size.width = std::max(size.width, layout::toTwips(button->sizeHint().width()));
            size.height = std::max(size.height, layout::toTwips(button->sizeHint().height()));
        }
    for (int i = 0; i < btnToolBar_.size(); ++i) {
        const layout::Rect r = placeOf(btnToolBar_[i]);
        setTwips(btnToolBar_[i], r.left, r.top, size.width, size.height);
        const layout::Rect r2 = placeOf(btnToolBar2_[i]);
        setTwips(btnToolBar2_[i], r2.left, r2.top, size.width, size.height);
    }
    btnToolBar_[6]->setVisible(size.quitVisible);
    btnToolBar2_[6]->setVisible(size.quitVisible);
    // The strip's pages hold the grown buttons: its width is a minimum, widened to the buttons' place plus the
    // frame of its pane (2 px a side).
    const layout::Rect strip = placeOf(SSTab2_);
    const int holdsButtons = placeOf(btnToolBar_[0]).left + size.width + 60;
    setTwips(SSTab2_, strip.left, strip.top, std::max(strip.width, holdsButtons), strip.height);
    // The menu bar band stands on the left from now on.
    const layout::Rect menuBar = placeOf(picMenuBar_);
    setTwips(picMenuBar_, 0, menuBar.top, layout::menuBarWidth(size.width), menuBar.height);
    const layout::Rect first = placeOf(btnToolBar_[0]);
    const layout::Rect first2 = placeOf(btnToolBar2_[0]);
    for (int i = 1; i < btnToolBar_.size(); ++i) {
        const int top = layout::toolbarButtonTop(first.top, first.height, i);
        setTwips(btnToolBar_[i], first.left, top, size.width, size.height);
        setTwips(btnToolBar2_[i], first2.left, top, size.width, size.height);
    }
}

layout::WindowSizes frmTerminal::currentSizes() const {
    layout::WindowSizes s;
    s.innerWidth = layout::toTwips(client_->width());
    s.innerHeight = layout::toTwips(client_->height());
    const QRect frame = frameGeometry();
    s.outerWidth = layout::toTwips(frame.width());
    s.outerHeight = layout::toTwips(frame.height());
    s.buttonWidth = placeOf(btnToolBar_[0]).width;
    s.menuBarTop = placeOf(picMenuBar_).top;
    s.statusHeight = placeOf(picStatus_).height;
    s.spacerHeight = placeOf(ssSpacerTop_).height;
    return s;
}

void frmTerminal::resizeMyForm() {
    // The aligned bands follow the client area first, as aligned controls do.
    const int innerWidth = layout::toTwips(client_->width());
    const int innerHeight = layout::toTwips(client_->height());
    const int spacer = placeOf(ssSpacerTop_).height;
    const int statusHeight = placeOf(picStatus_).height;
    setTwips(ssSpacerTop_, 0, 0, innerWidth, spacer);
    setTwips(picStatus_, 0, innerHeight - statusHeight, innerWidth, statusHeight);
    const layout::Rect band = placeOf(picMenuBar_);
    setTwipsRect(picMenuBar_, {0, spacer, band.width, innerHeight - spacer - statusHeight});

    const layout::WindowSizes sizes = currentSizes();
    const layout::Rect content = layout::contentRect(sizes);
    const layout::Rect editors = layout::editorRect(content);
    setTwipsRect(SSTab1_, content);
    setTwipsRect(txtTerm_[0]->widget(), editors);
    for (int i = 1; i < txtTerm_.size(); ++i) {
        if (!txtTerm_[i] || !SSTab1_->isTabVisible(i))
            continue; // a closed slot's editor keeps its old place
        setTwipsRect(txtTerm_[i]->widget(), editors);
        platform::yieldEventsNow();
    }
    setTwipsRect(textboxTerm_, editors);

    const int flowWidth = placeOf(cmdFlow_[0]).width;
    const int flowHeight = placeOf(cmdFlow_[0]).height;
    for (int i = 0; i < cmdFlow_.size(); ++i) {
        setTwips(cmdFlow_[i], layout::flowButtonLeft(sizes, flowWidth, i), layout::flowButtonTop(sizes),
                 placeOf(cmdFlow_[i]).width, flowHeight);
        cmdFlow_[i]->raise();
    }

    const layout::Rect tab2 = placeOf(SSTab2_);
    setTwipsRect(SSTab2_, {tab2.left, content.top, tab2.width, content.height});

    auto centre = [&](QWidget* w) {
        const layout::Rect r = placeOf(w);
        setTwipsRect(w, layout::centred(sizes, r.width, r.height));
    };
    centre(xPercent_);

    if (!isMinimized() && (frameGeometry().top() < 0 || frameGeometry().left() < 0))
        move(layout::guardOnResize(frameGeometry().left()), layout::guardOnResize(frameGeometry().top()));

    centre(picXmodemSendContainer_);
    centre(picXmodemReceiveContainer_);
    centre(txtSendWindow_->widget());

    // The floating panels stay above the editors.
    for (QWidget* w :
         {static_cast<QWidget*>(xPercent_), picXmodemSendContainer_, picXmodemReceiveContainer_, picIntellisense_})
        w->raise();
}

void frmTerminal::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (centredOnce_)
        return;
    centredOnce_ = true;
    // Centred on the screen when first shown, no larger than the screen: a size stored at a smaller font or on
    // a larger screen would put the menu and the title bar out of reach.
    platform::keepOnScreen(this);
    if (QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void frmTerminal::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    resizeMyForm();
}

void frmTerminal::setCaption(int index) {
    platform::EditControl* editor = txtTerm_.value(index);
    if (!editor)
        return;
    const bool hasText = editor->TextLength() > 0;
    setButtonEnabled(btnToolBar_[1], hasText);
    setItemEnabled(menuItems_.value(QStringLiteral("mnuSendWindow1")), btnToolBar_[1]->isEnabled());
    setItemEnabled(menuItems_.value(QStringLiteral("mnuSendWindow2")),
                   menuItems_.value(QStringLiteral("mnuSendWindow1"))->isEnabled());
    setWindowTitle(layout::windowCaption(platform::programTitle(), editor->Tag(), editor->CanUndo(), hasText));
}

// ---- status line and bars ----

void frmTerminal::statusbar(const QString& text) {
    lblStat_[0]->setText(QStringLiteral("  ") + text);
    fitStatusLine();
    platform::yieldEvents();
}

void frmTerminal::statusbarFor(const QString& text, int seconds) {
    statusbar(text);
    const QString shown = lblStat_[0]->text();
    QTimer::singleShot(std::chrono::seconds(seconds), this, [this, shown] {
        if (lblStat_[0]->text() == shown)
            statusbar(QStringLiteral("Ready"));
    });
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

void frmTerminal::UpdateStatus(ProgressBox& box, double percent, bool exact) {
    box.draw(percent, exact);
}

void frmTerminal::handleHelpKey(const QString& windowName, int keyCode, int shift, const QString& helpWindow) {
    // F1 alone opens the window's topic; with Shift, Ctrl or Alt it does nothing.
    if (keyCode != 112 || shift != 0 || !showHelp_)
        return;
    showHelp_(helpWindow, windowName + QStringLiteral(".htm"));
}

QString frmTerminal::statusText() const {
    return lblStat_[0]->text();
}

void frmTerminal::restoreStatusText(const QString& text) {
    lblStat_[0]->setText(text);
    fitStatusLine();
}

void frmTerminal::setToolStripPageEnabled(int page, bool enabled) {
    if (page >= 0 && page < SSTab2_->count())
        SSTab2_->widget(page)->setEnabled(enabled);
}

void frmTerminal::hideFindWindow() {
    if (hideFindWindow_)
        hideFindWindow_();
}

void frmTerminal::lblStatDblClick(int index) {
    if (!btnToolBar_[4]->isEnabled())
        return;
    clickToolBar(index == 0 ? 3 : 4);
}

// ---- menu and button states ----

void frmTerminal::setItemEnabled(QAction* item, bool enabled) {
    if (item)
        item->setEnabled(enabled && wired_.contains(item));
}

void frmTerminal::setButtonEnabled(QToolButton* button, bool enabled) {
    if (button)
        button->setEnabled(enabled && wired_.contains(button));
}

void frmTerminal::disableMenus(bool needToDisable) {
    auto set = [this](const char* name, bool enabled) {
        setItemEnabled(menuItems_.value(QString::fromLatin1(name)), enabled);
    };
    for (const char* name : {"mnuFileHeader", "mnuSendHeader", "mnuReceiveHeader", "mnuEditheader", "mnuWizard"})
        set(name, !needToDisable);
    set("mnuAnalyzeHeader", programState().transferMode == 1 ? true : !needToDisable);
    set("mnuToolsheader", !needToDisable);
    set("mnuSettings", !needToDisable);
    set("mnuClearTerminal", needToDisable);
    for (int i = 0; i <= 4; ++i)
        setItemEnabled(menuItems_.value(QStringLiteral("mnuDebug(%1)").arg(i)), needToDisable);
}

void frmTerminal::receivingMenuStatus(bool enabled) {
    for (const char* name : {"mnuFileHeader", "mnuSendHeader", "mnuWizard", "mnuReceiveHeader", "mnuAnalyzeHeader",
                             "mnuToolsheader", "mnuAboutHeader", "mnuEditheader", "mnuSettings"})
        setItemEnabled(menuItems_.value(QString::fromLatin1(name)), enabled);
}

void frmTerminal::resetMainButtons(bool enable) {
    for (int i = 0; i < btnToolBar_.size(); ++i) {
        if (i != 5) // Open Debug also closes the debug terminal: it stays usable
            setButtonEnabled(btnToolBar_[i], enable);
    }
}

void frmTerminal::setSendheaderMenus() {
    for (int i = 0; i <= 8; ++i)
        menuItems_.value(QStringLiteral("mnuBinaryChunk(%1)").arg(i))->setChecked(false);
    bool ok = false;
    // Only a stored index that is a plain number names an item; anything else leaves all unchecked.
    const int chunk = MachineSettings::current().text(QStringLiteral("BinaryChunk")).trimmed().toInt(&ok);
    if (ok && chunk >= 0 && chunk <= 8)
        menuItems_.value(QStringLiteral("mnuBinaryChunk(%1)").arg(chunk))->setChecked(true);
    platform::yieldEvents();
}

void frmTerminal::disableDuringSeq(bool needToDisable) {
    const bool enabled = !needToDisable;
    toolLock_ = needToDisable;
    for (const char* name : {"mnuFileHeader", "mnuSendHeader", "mnuWizard", "mnuReceiveHeader", "mnuEditheader",
                             "mnuToolsheader", "mnuSettings", "mnuAnalyzeHeader", "mnuAboutHeader"})
        setItemEnabled(menuItems_.value(QString::fromLatin1(name)), enabled);
    SSTab2_->setEnabled(enabled);
    cmbCNCVisible_->setEnabled(enabled);
    if (platform::EditControl* editor = txtTerm_.value(currentWindow()))
        editor->SetEnabled(enabled);
    picture1_->clear();
    xPercent_->setVisible(needToDisable);
    xPercent_->raise();
    platform::yieldEventsNow();
}

// ---- toolbar, keys and closing ----

void frmTerminal::clickToolBar(int index) {
    platform::yieldEventsNow();
    QPointer<frmTerminal> self(this);
    switch (index) {
    case 3:
        showSelectCNC();
        break;
    case 4:
        // A refused password leaves the focus where it was.
        if (!showProperties())
            return;
        break;
    case 6:
        close();
        return;
    default:
        if (auto command = buttonCommands_.value(btnToolBar_[index]))
            command();
        break;
    }
    if (!self)
        return;
    if (index == 5 && btnToolBar_[5]->text() == QStringLiteral("Close Debug"))
        return;
    if (platform::EditControl* editor = txtTerm_.value(currentWindow()))
        editor->widget()->setFocus();
}

void frmTerminal::clickToolsCancel() {
    programState().toolCancelled = true;
    platform::yieldEventsNow();
}

void frmTerminal::keyPressEvent(QKeyEvent* event) {
    // The tools panel's Cancel is the window's cancel button while the panel is shown.
    if (event->key() == Qt::Key_Escape && xPercent_->isVisible() && Command1_->isEnabled()) {
        Command1_->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool frmTerminal::eventFilter(QObject* watched, QEvent* event) {
    // F4 stops a running reception as its button does, although the Receiving menu, and with it F4's item,
    // is disabled meanwhile: the window claims the key from the shortcut, and the hot keys press the button.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::ShortcutOverride && widget && widget->window() == this &&
        stopsReception(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress)
        return hotKey(watched, static_cast<QKeyEvent*>(event)) || QMainWindow::eventFilter(watched, event);
    if (!btnToolBar_.isEmpty() && watched == btnToolBar_[0] &&
        (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop))
        return sendButtonDrop(event);
    if (watched == client_ && event->type() == QEvent::MouseMove) {
        // A window dragged far above the screen comes back when the mouse passes over its background.
        const int top = layout::toTwips(frameGeometry().top());
        if (layout::guardTopOnMouseMove(top) != top)
            move(frameGeometry().left(), 0);
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        const int index = lblStat_.indexOf(static_cast<QLabel*>(watched));
        if (index >= 0) {
            lblStatDblClick(index);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool frmTerminal::closeRefused() const {
    return programState().transferMode != -1 || toolLock_;
}

void frmTerminal::closeEvent(QCloseEvent* event) {
    // A transfer or a tool runs inside a handler further down the stack; closing now would pull its widgets
    // away from under it.
    if (closeRefused()) {
        event->ignore();
        return;
    }
    // A window that was never loaded has nothing to save or put away.
    if (loaded_ && (!Form_QueryUnload() || !Form_Unload())) {
        event->ignore();
        return;
    }
    event->accept();
    if (loaded_)
        emit programEnded();
}

// ---- machine lists ----

void frmTerminal::setMachineList(const QVector<QPair<QString, int>>& machines) {
    const QSignalBlocker block(cmbCNC_);
    cmbCNC_->clear();
    for (const auto& [alias, visible] : machines)
        cmbCNC_->addItem(alias, visible);
    cmbCNC_->setCurrentIndex(-1);
}

void frmTerminal::clickCNC_COMBO() {
    ProgramState& st = programState();
    const int index = cmbCNC_->currentIndex();
    if (index >= 0)
        st.machineSection = QStringLiteral("Machine") + QString::number(index + 1);
    MachinePortLink* port = machinePort_;
    const int keepAliveDefault = port ? port->keepAliveDefaultValue() : 1;
    const MachineSettings machine(st.machineSection, MachineReader::MachineChange);
    st.keepAlive =
        static_cast<int>(leadingInteger(machine.text(QStringLiteral("KeepAlive"), QString::number(keepAliveDefault))));
    // The recent lists belong to the machine.
    for (const char* list : {"open", "send", "receive"})
        refreshRecentMenu(QString::fromLatin1(list));
    setSendheaderMenus();
    if (port)
        cmbCNCVisible_->setToolTip(port->makeSettings());
    if (port) {
        if (st.keepAlive > 0)
            port->openPortSilent();
        else
            port->closeComPort();
    }
}

void frmTerminal::seedVisibleCNC() {
    const QSignalBlocker block(cmbCNCVisible_);
    cmbCNCVisible_->clear();
    for (int k = 0; k < cmbCNC_->count(); ++k) {
        if (cmbCNC_->itemData(k).toInt() == -1)
            cmbCNCVisible_->addItem(cmbCNC_->itemText(k), k);
    }
    cmbCNCVisible_->setCurrentIndex(-1);
}

void frmTerminal::showSelectCNC() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto* chooser = new frmSelectCNC(this);
    chooser->exec();
    // Deleted once control is back in the main loop, never inside a nested one.
    chooser->deleteLater();
}

void frmTerminal::showVisibleCNC() {
    frmVisibleCNC::openBehindPassword(this, nullptr);
}

bool frmTerminal::showProperties() {
    if (!checkPassword())
        return false;
    hideFindWindow();
    QApplication::setOverrideCursor(Qt::WaitCursor); // the dialog gives the normal pointer back when shown
    platform::yieldEventsNow();
    PropertiesLinks links;
    links.port = propertiesPort_;
    links.companions = propertiesCompanions_;
    auto* dialog = new frmProperties(cmbCNC_, cmbCNCVisible_, this, links);
    dialog->exec();
    dialog->deleteLater();
    return true;
}

void frmTerminal::showCopyDNC() {
    if (!checkPassword())
        return;
    hideFindWindow();
    auto* dialog = new frmCopyDNC(this);
    dialog->exec();
    dialog->deleteLater();
}

} // namespace lumvo
