/*
 * Runs the main window: it places the bands, toolbar, editors and floating panels, and decides
 * which menus and buttons the operator can use. Commands are attached from outside through
 * wireCommand, and the enabling helpers refuse an item or button that was not wired. Geometry is
 * kept in twips: sizes are read from the live widgets, passed through the layout functions and set
 * again at each resize. Transfers and tools run while events are still handled, so the locking
 * methods and closeRefused() keep other commands out and the window open. Choosing a machine
 * updates ProgramState first, then what depends on it.
 */
#include "app/frmTerminal.h"
#include "app/RecentMenus.h"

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
using layout::setTwipsRect;

// Controls are built before the menus, the key release and the first resize, because those steps
// and the resize handler use them.
frmTerminal::frmTerminal(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmTerminal"));
    setWindowTitle(QStringLiteral("Send File To CNC"));
    // Kept as a function so that the width is asked for when needed; 1024 stands in while there is
    // no primary screen.
    screenWidth_ = [] {
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->geometry().width() : 1024;
    };
    buildControls();
    buildMenus();
    releaseProgramKeys(controls_.txtTerm[0]);
    // At 15 twips a pixel this is 1031 by 517 pixels.
    resize(layout::toPixels(15465), layout::toPixels(7755));
}

frmTerminal::~frmTerminal() = default;

// Only 2 selects the second strip; any other number returns the first.
QList<QAbstractButton*> frmTerminal::toolBarButtons(int bar) const {
    QList<QAbstractButton*> buttons;
    for (QToolButton* button : bar == 2 ? controls_.btnToolBar2 : controls_.btnToolBar)
        buttons << button;
    return buttons;
}

QList<MenuBarItem> frmTerminal::menuBarItems() const {
    return menuOrder_;
}

void frmTerminal::closeProgram() {
    close();
}

// Qt reports -1 when no tab is current; that becomes slot 0, so callers can use the result as an
// editor index.
int frmTerminal::currentWindow() const {
    return controls_.SSTab1->currentIndex() < 0 ? 0 : controls_.SSTab1->currentIndex();
}

// Looks for the name among the menu items first and then on both tool strips, where the first
// match wins. A name found nowhere is ignored without a message. Entering the control in wired_ is
// what lets setItemEnabled() and setButtonEnabled() switch it on later.
void frmTerminal::wireCommand(const QString& name, std::function<void()> command) {
    if (QAction* item = controls_.menuItems.value(name)) {
        wired_.insert(item);
        // An item marked disabledAtLoad stays grey after wiring until other code enables it.
        item->setEnabled(!item->property("disabledAtLoad").toBool());
        // Reachability is tested at each trigger, not at wiring, because the menus are locked and
        // released while the program runs. Wiring one item twice would run both commands.
        connect(item, &QAction::triggered, this, [this, item, command] {
            if (reachable(item))
                command();
        });
        return;
    }
    for (QToolButton* button : controls_.btnToolBar + controls_.btnToolBar2) {
        if (button->objectName() == name) {
            wired_.insert(button);
            button->setEnabled(true);
            // For a button the command is only stored; clickToolBar() fetches it by the button
            // when it is clicked.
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
    // An item whose parent is not a menu never enters the loop and counts as reachable.
    return true;
}

// ---- layout ----

void frmTerminal::setIconLocation() {
    // The icons grow with the desktop font, and the buttons with them: two lines of text high.
    const int edge = std::max(24, 2 * controls_.btnToolBar[0]->fontMetrics().height());
    // With a font 15 pixels high the edge is 30; a font of 10 stays at the minimum of 24. The
    // icons are set before the size hints are read below, because a hint includes the icon.
    for (const QList<QToolButton*>& buttons : {controls_.btnToolBar, controls_.btnToolBar2})
        for (QToolButton* button : buttons)
            button->setIconSize(QSize(edge, edge));
    layout::ButtonSize size = layout::toolbarButtonSize(screenWidth_());
    // The screen gives the smallest size; a larger desktop font grows the buttons until no caption is cut.
    for (const QList<QToolButton*>& buttons : {controls_.btnToolBar, controls_.btnToolBar2})
        for (QToolButton* button : buttons) {
            // The maximum runs over both strips, so the button with the longest caption sets one
            // common size for them all.
            size.width = std::max(size.width, layout::toTwips(button->sizeHint().width()));
            size.height = std::max(size.height, layout::toTwips(button->sizeHint().height()));
        }
    // One index serves both strips, so the second needs at least as many buttons as the first.
    for (int i = 0; i < controls_.btnToolBar.size(); ++i) {
        const layout::Rect r = placeOf(controls_.btnToolBar[i]);
        setTwips(controls_.btnToolBar[i], r.left, r.top, size.width, size.height);
        const layout::Rect r2 = placeOf(controls_.btnToolBar2[i]);
        setTwips(controls_.btnToolBar2[i], r2.left, r2.top, size.width, size.height);
    }
    // Button 6 is the one that closes the window in clickToolBar().
    controls_.btnToolBar[6]->setVisible(size.quitVisible);
    controls_.btnToolBar2[6]->setVisible(size.quitVisible);
    // The strip's pages hold the grown buttons: its width is a minimum, widened to the buttons' place plus the
    // frame of its pane (2 px a side).
    const layout::Rect strip = placeOf(controls_.SSTab2);
    // The 60 twips are the 4 pixels of frame at 15 twips each. A strip that is already wider keeps
    // its width.
    const int holdsButtons = placeOf(controls_.btnToolBar[0]).left + size.width + 60;
    setTwips(controls_.SSTab2, strip.left, strip.top, std::max(strip.width, holdsButtons), strip.height);
    // The menu bar band stands on the left from now on.
    const layout::Rect menuBar = placeOf(controls_.picMenuBar);
    setTwips(controls_.picMenuBar, 0, menuBar.top, layout::menuBarWidth(size.width), menuBar.height);
    const layout::Rect first = placeOf(controls_.btnToolBar[0]);
    const layout::Rect first2 = placeOf(controls_.btnToolBar2[0]);
    // Button 0 keeps its top and the others are stacked from it. Its place was read again after
    // the sizing pass, so first.height is the new height; the old one would let grown buttons
    // overlap.
    for (int i = 1; i < controls_.btnToolBar.size(); ++i) {
        const int top = layout::toolbarButtonTop(first.top, first.height, i);
        setTwips(controls_.btnToolBar[i], first.left, top, size.width, size.height);
        setTwips(controls_.btnToolBar2[i], first2.left, top, size.width, size.height);
    }
}

// A snapshot of the live widgets in twips: the inner size comes from the client area, the outer
// one includes the window frame. It is only as current as the bands it reads, so those have to be
// placed first.
layout::WindowSizes frmTerminal::currentSizes() const {
    layout::WindowSizes s;
    s.innerWidth = layout::toTwips(controls_.client->width());
    s.innerHeight = layout::toTwips(controls_.client->height());
    const QRect frame = frameGeometry();
    s.outerWidth = layout::toTwips(frame.width());
    s.outerHeight = layout::toTwips(frame.height());
    s.buttonWidth = placeOf(controls_.btnToolBar[0]).width;
    s.menuBarTop = placeOf(controls_.picMenuBar).top;
    s.statusHeight = placeOf(controls_.picStatus).height;
    s.spacerHeight = placeOf(controls_.ssSpacerTop).height;
    return s;
}

void frmTerminal::resizeMyForm() {
    // The aligned bands follow the client area first, as aligned controls do.
    const int innerWidth = layout::toTwips(controls_.client->width());
    const int innerHeight = layout::toTwips(controls_.client->height());
    const int spacer = placeOf(controls_.ssSpacerTop).height;
    const int statusHeight = placeOf(controls_.picStatus).height;
    setTwips(controls_.ssSpacerTop, 0, 0, innerWidth, spacer);
    setTwips(controls_.picStatus, 0, innerHeight - statusHeight, innerWidth, statusHeight);
    const layout::Rect band = placeOf(controls_.picMenuBar);
    // The band fills what the top spacer and status line leave. With an inner height of 7500, a
    // spacer of 100 and a status line of 400, the status line starts at 7100 and the band is 7000
    // high.
    setTwipsRect(controls_.picMenuBar, {0, spacer, band.width, innerHeight - spacer - statusHeight});

    // Taken only now, because the content rectangle depends on the band positions just set.
    const layout::WindowSizes sizes = currentSizes();
    const layout::Rect content = layout::contentRect(sizes);
    const layout::Rect editors = layout::editorRect(content);
    setTwipsRect(controls_.SSTab1, content);
    setTwipsRect(controls_.txtTerm[0]->widget(), editors);
    for (int i = 1; i < controls_.txtTerm.size(); ++i) {
        if (!controls_.txtTerm[i] || !controls_.SSTab1->isTabVisible(i))
            continue; // a closed slot's editor keeps its old place
        setTwipsRect(controls_.txtTerm[i]->widget(), editors);
        // Pending events run between two editors, so slots and tabs can change meanwhile; that is
        // why each pass tests its slot afresh.
        platform::yieldEventsNow();
    }
    setTwipsRect(controls_.textboxTerm, editors);

    // The first button's width sets the spacing and its height applies to the whole row, while
    // each button keeps its own width.
    const int flowWidth = placeOf(controls_.cmdFlow[0]).width;
    const int flowHeight = placeOf(controls_.cmdFlow[0]).height;
    for (int i = 0; i < controls_.cmdFlow.size(); ++i) {
        setTwips(controls_.cmdFlow[i], layout::flowButtonLeft(sizes, flowWidth, i), layout::flowButtonTop(sizes),
                 placeOf(controls_.cmdFlow[i]).width, flowHeight);
        // The buttons lie over the editor area and would disappear behind it if they were not
        // raised.
        controls_.cmdFlow[i]->raise();
    }

    // The tool strip keeps its left edge and width and only follows the content's top and height.
    const layout::Rect tab2 = placeOf(controls_.SSTab2);
    setTwipsRect(controls_.SSTab2, {tab2.left, content.top, tab2.width, content.height});

    // Changes the position only; the widget's current size is read and set again.
    auto centre = [&](QWidget* w) {
        const layout::Rect r = placeOf(w);
        setTwipsRect(w, layout::centred(sizes, r.width, r.height));
    };
    centre(controls_.xPercent);

    if (!isMinimized() && (frameGeometry().top() < 0 || frameGeometry().left() < 0))
        move(layout::guardOnResize(frameGeometry().left()), layout::guardOnResize(frameGeometry().top()));

    centre(controls_.picXmodemSendContainer);
    centre(controls_.picXmodemReceiveContainer);
    centre(controls_.txtSendWindow->widget());

    // The floating panels stay above the editors.
    for (QWidget* w : {static_cast<QWidget*>(controls_.xPercent), controls_.picXmodemSendContainer,
                       controls_.picXmodemReceiveContainer, controls_.picIntellisense})
        w->raise();
}

// Only the first showing centres the window; when it is hidden and shown again it stays where the
// operator put it.
void frmTerminal::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (centredOnce_)
        return;
    centredOnce_ = true;
    // Centred on the screen when first shown, no larger than the screen: a size stored at a smaller font or on
    // a larger screen would put the menu and the title bar out of reach.
    platform::keepOnScreen(this);
    // The frame rectangle is centred, not the client area, because move() places a top-level
    // window by its frame. The available geometry leaves out task bars and docks.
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

// value() gives null for an index outside the list, so a slot without an editor leaves title and
// buttons as they are.
void frmTerminal::setCaption(int index) {
    platform::EditControl* editor = controls_.txtTerm.value(index);
    if (!editor)
        return;
    const bool hasText = editor->TextLength() > 0;
    setButtonEnabled(controls_.btnToolBar[1], hasText);
    // Follows the button's real state instead of hasText: a button that was never wired stays
    // disabled, and its menu items then stay grey too.
    setItemEnabled(controls_.menuItems.value(QStringLiteral("mnuSendWindow1")), controls_.btnToolBar[1]->isEnabled());
    setItemEnabled(controls_.menuItems.value(QStringLiteral("mnuSendWindow2")),
                   controls_.menuItems.value(QStringLiteral("mnuSendWindow1"))->isEnabled());
    setWindowTitle(layout::windowCaption(platform::programTitle(), editor->Tag(), editor->CanUndo(), hasText));
}

// ---- status line and bars ----

void frmTerminal::statusbar(const QString& text) {
    // The two leading spaces become part of the label's text. statusText() returns them, and
    // restoreStatusText() therefore sets the text without adding them again.
    controls_.lblStat[0]->setText(QStringLiteral("  ") + text);
    refreshStatusTip();
    // Lets the new text be painted while the caller is still busy; other events can run here as
    // well.
    platform::yieldEvents();
}

// Goes back to "Ready" only if the same text still stands when the time is up. After
// statusbarFor(text, 5), a different message at second 3 is left alone. The timer is bound to this
// window, so it does not fire after the window is gone.
void frmTerminal::statusbarFor(const QString& text, int seconds) {
    statusbar(text);
    const QString shown = controls_.lblStat[0]->text();
    QTimer::singleShot(std::chrono::seconds(seconds), this, [this, shown] {
        if (controls_.lblStat[0]->text() == shown)
            statusbar(QStringLiteral("Ready"));
    });
}

void frmTerminal::UpdateStatus(ProgressBox& box, double percent, bool exact) {
    box.draw(percent, exact);
}

void frmTerminal::handleHelpKey(const QString& windowName, int keyCode, int shift, const QString& helpWindow) {
    // F1 alone opens the window's topic; with Shift, Ctrl or Alt it does nothing.
    if (keyCode != 112 || shift != 0 || !showHelp_)
        return;
    // The topic file is named after the window: "frmSystem" opens "frmSystem.htm".
    showHelp_(helpWindow, windowName + QStringLiteral(".htm"));
}

QString frmTerminal::statusText() const {
    return controls_.lblStat[0]->text();
}

// The counterpart of statusText(): puts back a saved text unchanged and without yielding to
// events.
void frmTerminal::restoreStatusText(const QString& text) {
    controls_.lblStat[0]->setText(text);
    refreshStatusTip();
}

// A page number outside the strip is ignored.
void frmTerminal::setToolStripPageEnabled(int page, bool enabled) {
    if (page >= 0 && page < controls_.SSTab2->count())
        controls_.SSTab2->widget(page)->setEnabled(enabled);
}

void frmTerminal::hideFindWindow() {
    if (hideFindWindow_)
        hideFindWindow_();
}

// ---- menu and button states ----

void frmTerminal::setItemEnabled(QAction* item, bool enabled) {
    // Accepts null, so callers can pass the result of a name lookup directly. An item that was not
    // wired ends up disabled whatever is asked for.
    if (item)
        item->setEnabled(enabled && wired_.contains(item));
}

// The same rule as setItemEnabled(), for tool buttons.
void frmTerminal::setButtonEnabled(QToolButton* button, bool enabled) {
    if (button)
        button->setEnabled(enabled && wired_.contains(button));
}

// True locks the ordinary menus, but Analyze stays open while transferMode is 1. Clear Terminal
// and the five debug items go the other way: they can be used only while the rest is locked.
void frmTerminal::disableMenus(bool needToDisable) {
    auto set = [this](const char* name, bool enabled) {
        setItemEnabled(controls_.menuItems.value(QString::fromLatin1(name)), enabled);
    };
    for (const char* name : {"mnuFileHeader", "mnuSendHeader", "mnuReceiveHeader", "mnuEditheader", "mnuWizard"})
        set(name, !needToDisable);
    set("mnuAnalyzeHeader", programState().transferMode == 1 ? true : !needToDisable);
    set("mnuToolsheader", !needToDisable);
    set("mnuSettings", !needToDisable);
    set("mnuClearTerminal", needToDisable);
    for (int i = 0; i <= 4; ++i)
        setItemEnabled(controls_.menuItems.value(QStringLiteral("mnuDebug(%1)").arg(i)), needToDisable);
}

// Here true means enabled, the reverse of disableMenus(). The About menu is included, which
// disableMenus() leaves alone.
void frmTerminal::receivingMenuStatus(bool enabled) {
    for (const char* name : {"mnuFileHeader", "mnuSendHeader", "mnuWizard", "mnuReceiveHeader", "mnuAnalyzeHeader",
                             "mnuToolsheader", "mnuAboutHeader", "mnuEditheader", "mnuSettings"})
        setItemEnabled(controls_.menuItems.value(QString::fromLatin1(name)), enabled);
}

// Acts on the first tool strip only; buttons that were not wired stay disabled even when enable is
// true.
void frmTerminal::resetMainButtons(bool enable) {
    for (int i = 0; i < controls_.btnToolBar.size(); ++i) {
        if (i != 5) // Open Debug also closes the debug terminal: it stays usable
            setButtonEnabled(controls_.btnToolBar[i], enable);
    }
}

// Clears all nine marks before setting one, so at most one size is checked. The items are used
// without a null check, so mnuBinaryChunk(0) to (8) must exist before this runs.
void frmTerminal::setSendheaderMenus() {
    for (int i = 0; i <= 8; ++i)
        controls_.menuItems.value(QStringLiteral("mnuBinaryChunk(%1)").arg(i))->setChecked(false);
    bool ok = false;
    // Only a stored index that is a plain number names an item; anything else leaves all unchecked.
    const int chunk = MachineSettings::current().text(QStringLiteral("BinaryChunk")).trimmed().toInt(&ok);
    // A stored " 3 " checks item 3; an empty text, "3k" or 9 checks nothing.
    if (ok && chunk >= 0 && chunk <= 8)
        controls_.menuItems.value(QStringLiteral("mnuBinaryChunk(%1)").arg(chunk))->setChecked(true);
    platform::yieldEvents();
}

// Locks the window for the run of a tool and shows the progress panel; the same call with false
// undoes both. A tool that did not make the second call would leave the window impossible to
// close.
void frmTerminal::disableDuringSeq(bool needToDisable) {
    const bool enabled = !needToDisable;
    // Set before events are yielded below, so that a close request arriving there is already
    // refused by closeRefused().
    toolLock_ = needToDisable;
    for (const char* name : {"mnuFileHeader", "mnuSendHeader", "mnuWizard", "mnuReceiveHeader", "mnuEditheader",
                             "mnuToolsheader", "mnuSettings", "mnuAnalyzeHeader", "mnuAboutHeader"})
        setItemEnabled(controls_.menuItems.value(QString::fromLatin1(name)), enabled);
    controls_.SSTab2->setEnabled(enabled);
    controls_.cmbCNCVisible->setEnabled(enabled);
    if (platform::EditControl* editor = controls_.txtTerm.value(currentWindow()))
        editor->SetEnabled(enabled);
    controls_.picture1->clear();
    controls_.xPercent->setVisible(needToDisable);
    controls_.xPercent->raise();
    platform::yieldEventsNow();
}

// ---- toolbar, keys and closing ----

void frmTerminal::clickToolBar(int index) {
    platform::yieldEventsNow();
    // A command can open dialogs and process events until this window is destroyed; the guarded
    // pointer then turns null, and no member is touched afterwards.
    QPointer<frmTerminal> self(this);
    switch (index) {
    // Quit goes through close() and so through closeEvent(), which can still refuse it.
    case 6:
        close();
        return;
    default:
        // The command is a copy, so it stays valid while it runs; a button without one does
        // nothing.
        if (auto command = buttonCommands_.value(controls_.btnToolBar[index]))
            command();
        break;
    }
    // CNC Settings puts the focus in the editor itself, only when its dialog ran.
    if (!self || index == 4)
        return;
    // The caption serves as the state: "Close Debug" after the command means the debug terminal is
    // now open, and the focus is not taken to the editor. Changing the wording on the button would
    // break this test.
    if (index == 5 && controls_.btnToolBar[5]->text() == QStringLiteral("Close Debug"))
        return;
    if (platform::EditControl* editor = controls_.txtTerm.value(currentWindow()))
        editor->widget()->setFocus();
}

// Escape goes to the panel only while it is visible and its Cancel is enabled; otherwise the key
// is handled as usual.
void frmTerminal::keyPressEvent(QKeyEvent* event) {
    // The tools panel's Cancel is the window's cancel button while the panel is shown.
    if (event->key() == Qt::Key_Escape && controls_.xPercent->isVisible() && controls_.Command1->isEnabled()) {
        controls_.Command1->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

bool frmTerminal::eventFilter(QObject* watched, QEvent* event) {
    if (watched == controls_.client && event->type() == QEvent::MouseMove) {
        // A window dragged far above the screen comes back when the mouse passes over its background.
        const int top = layout::toTwips(frameGeometry().top());
        // The guard returns its argument unchanged when the window is within reach. Only the top
        // is corrected; the left edge stays.
        if (layout::guardTopOnMouseMove(top) != top)
            move(frameGeometry().left(), 0);
        // The mouse move is only observed, so the background still receives it.
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        // The cast pointer is compared, not dereferenced, so another kind of widget just gives -1
        // and falls through to the base class.
        const int index = controls_.lblStat.indexOf(static_cast<QLabel*>(watched));
        if (index >= 0) {
            // The status line opens the machine chooser, the machine's name its settings, while they are open
            // to the operator.
            if (controls_.btnToolBar[4]->isEnabled())
                clickToolBar(index == 0 ? 3 : 4);
            // A double click on a status label is used up even when the settings button is
            // disabled and nothing opens.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// A transferMode of -1 stands for no transfer; toolLock_ is held by disableDuringSeq().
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
    if (closeSteps_ && !closeSteps_()) {
        // A closing step that returns false keeps the window open and the program running.
        event->ignore();
        return;
    }
    event->accept();
    // Sent only after the close was accepted, and not for a window without closing steps.
    if (closeSteps_)
        emit programEnded();
}

// ---- the machine chosen ----

void frmTerminal::clickCNC_COMBO() {
    ProgramState& st = programState();
    const int index = controls_.cmbCNC->currentIndex();
    // Sections count from 1 and the list from 0, so entry 2 gives "Machine3". With nothing
    // selected the previous section stays in force.
    if (index >= 0)
        st.machineSection = QStringLiteral("Machine") + QString::number(index + 1);
    MachinePortLink* port = machinePort_;
    // Without a port link the default is 1; with one, the link supplies it.
    const int keepAliveDefault = port ? port->keepAliveDefaultValue() : 1;
    // Created after machineSection is updated, so it reads the newly chosen machine and not the
    // one before.
    const MachineSettings machine(st.machineSection, MachineReader::MachineChange);
    st.keepAlive =
        static_cast<int>(leadingInteger(machine.text(QStringLiteral("KeepAlive"), QString::number(keepAliveDefault))));
    // The recent lists belong to the machine.
    for (const char* list : {"open", "send", "receive"})
        refreshRecentMenu(*this, QString::fromLatin1(list));
    setSendheaderMenus();
    if (port)
        controls_.cmbCNCVisible->setToolTip(port->makeSettings());
    if (port) {
        // A keepAlive above 0 opens the port for the new machine at once; 0 or a negative number
        // closes it.
        if (st.keepAlive > 0)
            port->openPortSilent();
        else
            port->closeComPort();
    }
}

} // namespace lumvo
