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
#include "platform/EventYield.h"
#include "platform/Prompts.h"
#include "platform/Services.h"
#include "platform/ui/CommandIcon.h"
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
#include <QPainter>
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
    // Each mask keeps one byte, so bits above the third byte are dropped. For example 255 has only
    // its low byte set and gives pure red, QColor(255, 0, 0).
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

// 12582912 is 0xC00000: the low and middle bytes are 0 and the high byte is 192, which gives
// QColor(0, 0, 192).
const QColor darkBlue = storedColour(12582912);
// 12632256 is 0xC0C0C0, so red, green and blue are 192 each and the byte order makes no difference
// here.
const QColor lightGrey = storedColour(12632256);

// The text colour is set for the enabled states only: a disabled control (and every control inside a
// coloured panel) keeps the style's greyed text, so it still looks disabled.
void setColours(QWidget* w, const QColor& fore, const QColor& back) {
    // Starts from the widget's current palette, so the roles and states not set below, the
    // disabled text among them, keep their colours.
    QPalette p = w->palette();
    // Covers the three text roles because widgets draw with different ones: labels use WindowText,
    // edit fields Text and buttons ButtonText.
    for (auto group : {QPalette::Active, QPalette::Inactive})
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(group, role, fore);
    // Without a colour group setColor fills all states, so a disabled control keeps this
    // background and differs in its text alone.
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        p.setColor(role, back);
    // A plain child widget does not paint its own background unless it is told to; without the
    // auto fill the colour set here would not show on the panels.
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// A point size of 0, the default, means "keep the size the widget has". The test also keeps zero
// and negative sizes away from setPointSizeF, which does not accept them.
void setBold(QWidget* w, double pointSize = 0) {
    QFont f = w->font();
    f.setBold(true);
    if (pointSize > 0)
        f.setPointSizeF(pointSize);
    w->setFont(f);
}

// Makes a boxed label in bold and hands it to its parent, which deletes it; callers may keep the
// pointer but must not delete it while the parent lives. Colours and place are left to the caller.
QLabel* borderedLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFrameShape(QFrame::Box);
    setBold(label);
    return label;
}

// The status line keeps its place whatever it is told: a text longer than its width ends in "..." and is read
// whole in the tool tip, so the machine list and the lamps beside it never move. text() stays the whole text.
class StatusLine final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Replaces QLabel's own painting, so the frame has to be drawn here as well. Only the drawn
    // string is shortened; the stored text is not touched, which is why refreshStatusTip can still
    // read all of it.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawFrame(&painter);
        // contentsRect() already leaves out the frame; the label's margin is taken off separately
        // on all four sides, so the text is cut at the same edge at which it is drawn.
        const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        // Measured afresh at each paint, so a new text, font or width needs no further
        // bookkeeping. A text that fits comes back unchanged.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        // Draws through the style so that a disabled label gets the style's disabled look.
        // visualAlignment swaps left and right in a right-to-left layout.
        style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                              isEnabled(), shown, foregroundRole());
    }
};

// The status line is as wide as the longest progress text of a send at the window's font, at least its design
// width.
const char* const widestProgressText = "  Sending File 100% [Esc=Cancel]";

// The position in this list is the button's number: the same index picks the tip, the icon and the
// top below and is what clickToolBar receives. A button added or moved here has to change in all
// of them.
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
    // The name is tried as a theme icon through commandIcon, which also gets the fallback picture.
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
// The doubled ampersand shows as one: a single "&" in a button text marks the next letter as its
// shortcut key. The order matches tool2Tips and tool2Icons, and index 6 must stay Quit because
// buildControls wires it by number.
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
// Tops in twips, shared by both pages. Buttons are 900 high, so the first ends at 945 and the next
// starts at 990; the smallest gap in the list is 30.
const int toolTops[] = {45, 990, 1950, 2895, 3825, 4755, 5745};

// Left edges in twips within the status strip. The first lamp is 990 wide and ends at 7620, 60
// before the second; the others are 480 wide and stand 530 apart, which leaves 50 between them.
const int ledLefts[] = {6630, 7680, 8210, 8740, 9270, 9800, 10330, 10860};

} // namespace

// Builds the widgets in one pass and records them in controls_. Parents come before their
// children, and fonts and frames are set before a size hint is read, because the status strip is
// laid out from those hints. Places are given in twips as left, top, width, height. Qt's parent
// links own the widgets, so the pointers in controls_ are not for deleting. Panels that appear on
// demand are hidden here, and commands are connected beside the control that starts them.
void frmTerminal::buildControls() {
    controls_.client = new QWidget(this);
    controls_.client->setObjectName(QStringLiteral("client"));
    // With tracking on, mouse moves arrive without a pressed button, and the event filter
    // installed next lets this window see them.
    controls_.client->setMouseTracking(true);
    controls_.client->installEventFilter(this);
    setCentralWidget(controls_.client);

    controls_.ssSpacerTop = new QWidget(controls_.client);
    controls_.ssSpacerTop->setObjectName(QStringLiteral("ssSpacerTop"));
    setTwips(controls_.ssSpacerTop, 0, 0, 15465, 100);

    controls_.picMenuBar = new QWidget(controls_.client);
    controls_.picMenuBar->setObjectName(QStringLiteral("picMenuBar"));
    // Starts at 100, exactly where the 100 twip spacer above it ends.
    setTwips(controls_.picMenuBar, 0, 100, 15465, 1050);

    controls_.SSTab2 = new QTabWidget(controls_.client);
    controls_.SSTab2->setObjectName(QStringLiteral("SSTab2"));
    controls_.SSTab2->setTabPosition(QTabWidget::South);
    // Both page tabs fit the narrow strip side by side.
    controls_.SSTab2->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 2px 5px; }"));
    controls_.SSTab2->tabBar()->setExpanding(true);
    // The load narrows the toolbar strip so that it clears the editor tabs.
    setTwips(controls_.SSTab2, 60, 90, 1545, 7080);
    // The pages are made without a parent; addTab below takes them over, and the tab widget then
    // owns them.
    QWidget* pages[2] = {new QWidget, new QWidget};
    controls_.SSTab2->addTab(pages[0], QStringLiteral("DNC"));
    controls_.SSTab2->addTab(pages[1], QStringLiteral("Editor"));
    // Makes one toolbar button with its look and place, but connects nothing: the two loops below
    // differ in how a click finds its command. The page becomes the button's parent.
    auto toolButton = [this](QWidget* page, const QString& name, const char* caption, const char* tip,
                             const ToolIcon& icon, int top) {
        auto* button = new QToolButton(page);
        button->setObjectName(name);
        button->setText(QString::fromLatin1(caption));
        button->setToolTip(QString::fromLatin1(tip));
        button->setIcon(platform::commandIcon(QString::fromLatin1(icon.theme), icon.fallback, this));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        setTwips(button, 45, top, 1515, 900);
        return button;
    };
    // The bound of 7 is written by hand and has to match the length of the caption, tip, icon and
    // top lists.
    for (int i = 0; i < 7; ++i) {
        auto* button = toolButton(pages[0], QStringLiteral("btnToolBar(%1)").arg(i), toolCaptions[i], toolTips[i],
                                  toolIcons[i], toolTops[i]);
        // The index is captured by value, since the loop variable is gone by the time a click
        // arrives.
        connect(button, &QToolButton::clicked, this, [this, i] { clickToolBar(i); });
        controls_.btnToolBar << button;
    }
    for (int i = 0; i < 7; ++i) {
        auto* button = toolButton(pages[1], QStringLiteral("btnToolBar2(%1)").arg(i), tool2Captions[i], tool2Tips[i],
                                  tool2Icons[i], toolTops[i]);
        // The command is looked up at the click, not now, so it can be put into buttonCommands_
        // after this loop has run. A button without an entry does nothing.
        connect(button, &QToolButton::clicked, this, [this, button] {
            if (auto command = buttonCommands_.value(button))
                command();
        });
        controls_.btnToolBar2 << button;
    }
    // Both Quit buttons are this window's own commands.
    wired_ << controls_.btnToolBar[6] << controls_.btnToolBar2[6];
    // Quit on the second page goes through buttonCommands_, while btnToolBar[6] on the first page
    // reaches its command through clickToolBar(6).
    buttonCommands_.insert(controls_.btnToolBar2[6], [this] { close(); });
    // Membership in wired_ decides the starting state: a button that is not in the set at this
    // point starts disabled.
    for (QToolButton* b : controls_.btnToolBar + controls_.btnToolBar2)
        b->setEnabled(wired_.contains(b));

    controls_.SSTab1 = new QTabWidget(controls_.client);
    controls_.SSTab1->setObjectName(QStringLiteral("SSTab1"));
    controls_.SSTab1->setTabPosition(QTabWidget::South);
    // The editors cover the strip down to its last 300 twips, which carry the tab row.
    controls_.SSTab1->setStyleSheet(
        QStringLiteral("QTabBar::tab { height: %1px; padding: 0 10px; }").arg(layout::toPixels(300) - 2));
    controls_.SSTab1->addTab(new QWidget, QStringLiteral("Untitled1"));
    setTwips(controls_.SSTab1, 1660, 170, 7260, 645);

    // The first editor is index 0 of txtTerm and is made here, not in addEditorControl, which
    // returns this one for index 0 and copies its place for each later editor.
    auto* editor = new platform::EditControl(controls_.client);
    editor->widget()->setObjectName(QStringLiteral("txtTerm(0)"));
    controls_.txtTerm << editor;

    // A second edit control beside the editor tabs. It is kept out of txtTerm, so the window
    // indexes do not count it, and it starts hidden.
    controls_.txtSendWindow = new platform::EditControl(controls_.client);
    controls_.txtSendWindow->widget()->setObjectName(QStringLiteral("txtSendWindow"));
    setTwips(controls_.txtSendWindow->widget(), 0, 0, 180, 165);
    controls_.txtSendWindow->widget()->hide();

    controls_.textboxTerm = new QPlainTextEdit(controls_.client);
    controls_.textboxTerm->setObjectName(QStringLiteral("textboxTerm"));
    // Without this the control would record undo steps for the text it is given, and memory would
    // grow with a long run.
    controls_.textboxTerm->setUndoRedoEnabled(false);
    controls_.textboxTerm->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setColours(controls_.textboxTerm, darkBlue, lightGrey);
    controls_.textboxTerm->setPlainText(QStringLiteral("Receive Text Window\n"));
    controls_.textboxTerm->hide();

    const char* const flowCaptions[] = {"XON", "XOFF", "FLY"};
    const char* const flowTips[] = {"Send XON", "Send XOFF", "Change Your Protocols On The Fly"};
    // All three buttons get the same place at 0, 0 and start hidden, so they have to be moved
    // apart before they are shown together.
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(QString::fromLatin1(flowCaptions[i]), controls_.client);
        button->setObjectName(QStringLiteral("cmdFlow(%1)").arg(i));
        button->setToolTip(QString::fromLatin1(flowTips[i]));
        setBold(button);
        setTwips(button, 0, 0, 1080, 315);
        button->hide();
        controls_.cmdFlow << button;
    }

    controls_.picStatus = new QWidget(controls_.client);
    controls_.picStatus->setObjectName(QStringLiteral("picStatus"));
    setTwips(controls_.picStatus, 0, 7380, 15465, 375);
    // Created with the longest progress text so that its size hint can be measured; the text is
    // removed again below.
    auto* status = new StatusLine(QString::fromLatin1(widestProgressText), controls_.picStatus);
    status->setObjectName(QStringLiteral("lblStat(0)"));
    status->setFrameShape(QFrame::Box);
    // Bold and the frame have to come before the measurement, as both make the label wider.
    setBold(status);
    setColours(status, Qt::white, Qt::black);
    // The larger of design width and measured width wins. A hint of 2900 twips keeps 3060 and
    // shifts nothing; a hint of 3600 gives a width of 3600 and a shift of 540.
    const int statusWidth = std::max(3060, layout::toTwips(status->sizeHint().width()));
    // The machine list and the lamps are moved right by this amount, so they keep their distance
    // from the status line.
    const int statusShift = statusWidth - 3060;
    // Has to follow the measurement, or the sizing text would give no width; it also keeps that
    // text from being shown as a real status.
    status->clear();
    setTwips(status, 45, 45, statusWidth, 315);
    auto* machineLabel = borderedLabel(controls_.picStatus, QStringLiteral("lblStat(1)"), QString());
    setColours(machineLabel, Qt::white, darkBlue);
    setTwips(machineLabel, 12840, 45, 3435, 300);
    machineLabel->hide();
    // The order fixes the indexes: refreshStatusTip reads lblStat[0] as the status line, and the
    // machine label is lblStat[1].
    controls_.lblStat << status << machineLabel;
    for (QLabel* label : controls_.lblStat)
        label->installEventFilter(this);

    controls_.cmbCNCVisible = new QComboBox(controls_.picStatus);
    controls_.cmbCNCVisible->setObjectName(QStringLiteral("cmbCNCVisible"));
    setBold(controls_.cmbCNCVisible);
    setColours(controls_.cmbCNCVisible, Qt::white, darkBlue);
    // At the design width the status line ends at 3105, 40 twips before this list. With a shift of
    // 540 the list starts at 3685 and the gap is the same.
    setTwips(controls_.cmbCNCVisible, 3145 + statusShift, 45, 3435, 315);

    // The line lamps keep their design places in the strip: the lamp widget spans them, each lamp placed
    // within it.
    controls_.lamps = new LineLamps(controls_.picStatus);
    controls_.lamps->setObjectName(QStringLiteral("LEDBreakout"));
    // An active layout would set the lamps' geometry again and undo the places given below.
    // Deleting a layout does not delete the widgets in it.
    delete controls_.lamps->layout();
    // The design sizes are minimums: a larger desktop font widens a lamp and moves the lamps after it.
    int shift = 0;
    // The first pass finds one height for all lamps, so it must finish before the second pass
    // places any of them. Frame and bold font are set first because they count in the size hint.
    int lampHeight = 305;
    for (int i = 0; i < 8; ++i) {
        controls_.lamps->lamp(i)->setFrameShape(QFrame::Box);
        setBold(controls_.lamps->lamp(i));
        lampHeight = std::max(lampHeight, layout::toTwips(controls_.lamps->lamp(i)->sizeHint().height()));
    }
    for (int i = 0; i < 8; ++i) {
        QLabel* lamp = controls_.lamps->lamp(i);
        // Lamp 0 has the wide design place, the other seven the narrow one.
        const int designWidth = i == 0 ? 990 : 480;
        const int width = std::max(designWidth, layout::toTwips(lamp->sizeHint().width()));
        // The lamp's parent is the lamp widget, so the first lamp's left edge is subtracted. The
        // shift holds the extra width of the lamps before this one, not its own.
        setTwips(lamp, ledLefts[i] - ledLefts[0] + shift, 0, width, lampHeight);
        // If lamp 0 needs 1100 instead of 990, the shift becomes 110 and lamp 1 moves from 1050 to
        // 1160 within the widget.
        shift += width - designWidth;
    }
    // Spans from the first lamp to the end of the last: 10860 + 480 - 6630 = 4710 at the design
    // sizes, plus the extra width gathered above. A narrower widget would clip the last lamps.
    setTwips(controls_.lamps, ledLefts[0] + statusShift, 45, ledLefts[7] + 480 - ledLefts[0] + shift, lampHeight);
    // At the design height 305 + 70 is exactly the strip's 375 and nothing changes. A lamp height
    // of 340 makes the strip 410 high; its top stays, so it grows downwards.
    if (lampHeight + 70 > placeOf(controls_.picStatus).height) {
        const layout::Rect strip = placeOf(controls_.picStatus);
        setTwips(controls_.picStatus, strip.left, strip.top, strip.width, lampHeight + 70);
    }

    // Tool progress panel.
    controls_.xPercent = new QWidget(controls_.client);
    controls_.xPercent->setObjectName(QStringLiteral("xPercent"));
    setColours(controls_.xPercent, Qt::black, Qt::white);
    setTwips(controls_.xPercent, 0, 0, 4110, 1395);
    controls_.lblToolsRunning = new QLabel(QStringLiteral(" Working..."), controls_.xPercent);
    controls_.lblToolsRunning->setObjectName(QStringLiteral("lblToolsRunning"));
    setColours(controls_.lblToolsRunning, Qt::black, lightGrey);
    setTwips(controls_.lblToolsRunning, 0, 0, 4110, 285);
    controls_.picture1 = new ProgressBox(controls_.xPercent);
    controls_.picture1->setObjectName(QStringLiteral("picture1"));
    setBold(controls_.picture1, 9.75);
    setTwips(controls_.picture1, 135, 375, 3840, 390);
    controls_.Command1 = new QPushButton(QStringLiteral("Cancel"), controls_.xPercent);
    controls_.Command1->setObjectName(QStringLiteral("Command1"));
    setColours(controls_.Command1, Qt::white, storedColour(255));
    setTwips(controls_.Command1, 1440, 885, 1215, 375);
    // Cancel asks the running tool to stop at its next step.
    connect(controls_.Command1, &QPushButton::clicked, this, [] {
        // Only the flag is set here, and the panel stays as it is; the tool itself has to read the
        // flag and end its work.
        programState().toolCancelled = true;
        platform::yieldEventsNow();
    });
    controls_.xPercent->hide();

    // XMODEM send and receive panels.
    struct StatusRow {
        // The number goes into the object names of the row's two labels. It does not decide where
        // the row stands.
        int index;
        const char* label;
        const char* value;
    };
    // Builds the part both transfer panels share and returns the panel hidden. The labels, the
    // Cancel button and the timer are not stored in controls_; their object names are the way to
    // find them from the panel.
    auto xmodemPanel = [this](const char* name, const char* header, const QColor& headerColour, int height,
                              int frameHeight, std::initializer_list<StatusRow> rows, const char* cancelName,
                              int cancelTop, const char* timerName) {
        auto* panel = new QWidget(controls_.client);
        panel->setObjectName(QString::fromLatin1(name));
        setTwips(panel, 0, 0, 6360, height);
        setColours(panel, Qt::black, palette().color(QPalette::Window));
        auto* bar = new QLabel(QString::fromLatin1(header), panel);
        // Both panels use this same name, so a search for the header has to start at the panel,
        // not at the window.
        bar->setObjectName(QStringLiteral("lblXmodemHeader"));
        setColours(bar, Qt::white, headerColour);
        setTwips(bar, 0, 0, 6360, 300);
        auto* frame = new QGroupBox(QStringLiteral("XModem Status"), panel);
        setTwips(frame, 120, 360, 6120, frameHeight);
        // Counts places from the top, independent of the row's number: the receive panel lists 9
        // down to 6, yet 9 stands first. Row 4 starts at 300 + 4 * 345 = 1680 and ends at 1980,
        // inside the 2100 high frame.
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
        // Starts disabled and has no click connection here; whoever runs a transfer has to enable
        // it.
        cancel->setEnabled(false);
        setTwips(cancel, 2572, cancelTop, 1215, 375);
        auto* timer = new QTimer(panel);
        timer->setObjectName(QString::fromLatin1(timerName));
        // Sets the period, a quarter of a second, but does not start the timer.
        timer->setInterval(250);
        panel->hide();
        return panel;
    };
    // The heights fit together: the frame ends at 360 + 2100 = 2460, the progress box takes 2520
    // to 3600, and Cancel takes 3705 to 4080 of the 4200.
    controls_.picXmodemSendContainer =
        xmodemPanel("picXmodemSendContainer", " XMODEM Send...", QColor(0, 128, 0), 4200, 2100,
                    {{0, "Transfer Status :", "Initializing..."},
                     {1, "Bytes Sent :", "0"},
                     {2, "Filename :", ""},
                     {3, "Time :", "00:00:00:00"},
                     {4, "Filesize :", "0"}},
                    "cmdXModemSendCancel", 3705, "timXModem1");
    // Only the send panel gets a progress box. The panel owns it, and it is reached by its object
    // name.
    auto* picXmodemSend = new ProgressBox(controls_.picXmodemSendContainer);
    picXmodemSend->setObjectName(QStringLiteral("picXmodemSend"));
    QFont bigFont(QStringLiteral("Courier New"));
    bigFont.setPointSizeF(56.25);
    bigFont.setBold(true);
    picXmodemSend->setFont(bigFont);
    setTwips(picXmodemSend, 337, 2520, 5685, 1080);
    // Without a progress box the panel is lower: the frame ends at 2115, and Cancel takes 2235 to
    // 2610 of the 2745.
    controls_.picXmodemReceiveContainer =
        xmodemPanel("picXmodemReceiveContainer", " XMODEM Receive...", QColor(255, 128, 0), 2745, 1755,
                    {{9, "Transfer Status :", "Initializing..."},
                     {8, "Bytes Received :", "0"},
                     {7, "Filename :", ""},
                     {6, "Time :", "00:00:00:00"}},
                    "cmdXModemReceiveCancel", 2235, "timXModem2");

    // IntelliCode list.
    controls_.picIntellisense = new QWidget(controls_.client);
    controls_.picIntellisense->setObjectName(QStringLiteral("picIntellisense"));
    setTwips(controls_.picIntellisense, 0, 0, 4065, 2025);
    auto* listContainer = new QWidget(controls_.picIntellisense);
    listContainer->setObjectName(QStringLiteral("picIListCont"));
    setTwips(listContainer, 0, 0, 4065, 2025);
    auto* intelliList = new QListWidget(listContainer);
    intelliList->setObjectName(QStringLiteral("lstIntellisense"));
    // Items are sorted as they are added, so an item's row does not tell when it was added.
    intelliList->setSortingEnabled(true);
    setTwips(intelliList, 0, 0, 4065, 2025);
    controls_.picIntellisense->hide();

    // Controls that are never shown: the full machine list and the timers.
    controls_.frmHiddenControls = new QGroupBox(QStringLiteral("Hidden Controls"), controls_.client);
    controls_.frmHiddenControls->setObjectName(QStringLiteral("frmHiddenControls"));
    // The full list carries the real selection although it is never seen; cmbCNCVisible passes its
    // choice on to it.
    controls_.cmbCNC = new QComboBox(controls_.frmHiddenControls);
    controls_.cmbCNC->setObjectName(QStringLiteral("cmbCNC"));
    setBold(controls_.cmbCNC);
    setColours(controls_.cmbCNC, Qt::white, QColor(0, 0, 255));
    // Neither timer in this group is started here. Hiding the group does not affect them, as a
    // QTimer runs without regard to visibility.
    auto* timReceiveFile = new QTimer(controls_.frmHiddenControls);
    timReceiveFile->setObjectName(QStringLiteral("timReceiveFile"));
    timReceiveFile->setInterval(75);
    auto* timer1 = new QTimer(controls_.frmHiddenControls);
    timer1->setObjectName(QStringLiteral("Timer1"));
    timer1->setInterval(1000);
    controls_.frmHiddenControls->hide();

    // A pick travels in two steps: the visible row's item data names the row in cmbCNC, and that
    // list's own signal then calls clickCNC_COMBO. Visible row 1 with data 4 selects row 4 of the
    // full list. An index of -1 means nothing is selected, as after clearing the list.
    connect(controls_.cmbCNCVisible, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        bool ok = false;
        // An item without a number as its data leaves ok false and the full list alone; without
        // the check toInt's 0 would select the first machine.
        const int fullIndex = controls_.cmbCNCVisible->itemData(index).toInt(&ok);
        if (ok)
            controls_.cmbCNC->setCurrentIndex(fullIndex);
    });
    // Qt emits this for changes made by code too, including the first item added to an empty list,
    // which becomes current. Selecting the row that is already current emits nothing, so
    // clickCNC_COMBO does not run again.
    connect(controls_.cmbCNC, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            clickCNC_COMBO();
    });

    setIconLocation();
}

// The whole status text in the tool tip: the line shows as much of it as fits.
void frmTerminal::refreshStatusTip() {
    // Index 0 exists once buildControls has run, so this must not be called earlier.
    QLabel* status = controls_.lblStat[0];
    // Takes the text as it is at this moment, so it has to run again after a change. Progress
    // texts begin with blanks, which are trimmed for the tip; a blank status gives an empty tip,
    // which Qt does not show.
    status->setToolTip(status->text().trimmed());
}

} // namespace lumvo
