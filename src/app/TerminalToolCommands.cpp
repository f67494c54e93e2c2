/*
 * Ties the main window's tool commands to the functions and dialogs in nctools. The constructor
 * builds one tool host and then wires the commands, so the menu handlers, the options dialogs and
 * the axis window work through the same host. The editor table may be null: undo and redo from the
 * axis window then do nothing, and opening a converted file in a new window reports false.
 */
#include "app/TerminalToolCommands.h"

#include "app/TerminalToolHost.h"
#include "app/frmTerminal.h"
#include "editor/ui/EditorWindows.h"
#include "foundation/ProgramState.h"
#include "nctools/EiaConversion.h"
#include "nctools/ui/LineTools.h"
#include "nctools/ui/frmReformat.h"
#include "nctools/ui/frmSequence.h"
#include "nctools/ui/frmSpeedFeeds.h"
#include "platform/ui/EditControl.h"

#include <QComboBox>

namespace lumvo {

TerminalToolCommands::TerminalToolCommands(frmTerminal& window, EditorWindows* editors)
    : window_(window), editors_(editors), toolHost_(std::make_unique<TerminalToolHost>(window, editors)) {
    // The handlers keep a pointer to this object, so it has to outlive the last command the window
    // can run.
    wire();
}

// The axis window is a child of the main window, but its links point to toolHost_ and to this
// object. Deleting it here, before the members go, keeps it from calling into a destroyed host. If
// the main window has already deleted it, the QPointer is null and the delete does nothing.
TerminalToolCommands::~TerminalToolCommands() {
    delete axisWindow_.data();
}

QString TerminalToolCommands::openCNCFile(const QString& purpose, const QString& title) {
    MainWindowLink* link = mainWindowLink();
    return (link ? link : &window_)->OpenCNCFile(purpose, title);
}

void TerminalToolCommands::clickToolsMenu(int toolIndex) {
    nctools::clickToolsMenu(toolHost(), toolIndex);
}

void TerminalToolCommands::formatAxisWords() {
    nctools::formatAxisWords(toolHost());
}

void TerminalToolCommands::mnuReverse_text() {
    nctools::reverseCapsWindow(toolHost());
}

void TerminalToolCommands::capitalizeText() {
    nctools::capitalizeWindow(toolHost());
}

void TerminalToolCommands::scanCodes() {
    nctools::scanCodes(toolHost());
}

void TerminalToolCommands::convertEIAtoASCII(const QString& transferWhichWay) {
    nctools::EiaConversionLinks links;
    links.OpenCNCFile = [this](const QString& purpose, const QString& title) { return openCNCFile(purpose, title); };
    links.openFileInNewWindow = [this](const QString& path) { return editors_ && editors_->openFileInNewWindow(path); };
    nctools::convertEIAtoASCII(transferWhichWay, links);
}

void TerminalToolCommands::showAxisTransformation() {
    // The lock is read from txtTerm(0), whichever window is current, as
    // TerminalToolHost::editorLocked does.
    const platform::EditControl* first = window_.controls().txtTerm.value(0);
    const platform::EditControl* editor = toolHost().currentEditor();
    if ((first && first->ReadOnly()) || !editor || editor->TextLength() == 0)
        return;
    // One floating axis window at a time; the command brings it back when it is hidden.
    if (!axisWindow_) {
        nctools::SpeedFeedsLinks links;
        links.host = &toolHost();
        links.undo = [this] {
            if (editors_)
                editors_->mnuUndoProc();
        };
        links.redo = [this] {
            if (editors_)
                editors_->mnuRedoProc();
        };
        links.openCNCFile = [this](const QString& purpose, const QString& title) {
            return openCNCFile(purpose, title);
        };
        // Passed as a call, not as a text, so the axis window gets the machine name as it is when
        // it asks.
        links.currentMachineText = [this] { return window_.machineName(); };
        // A hidden window keeps the pointer set and is reused; a deleted one clears it, and the
        // next command builds a new window.
        axisWindow_ = new nctools::frmSpeedFeeds(std::move(links), &window_);
    }
    axisWindow_->show();
    axisWindow_->raise();
}

void TerminalToolCommands::wire() {
    // Looks up the current editor at each call, so the check follows window changes made after the
    // wiring; a missing editor counts as no text.
    const auto windowHasText = [this] {
        const platform::EditControl* editor = toolHost().currentEditor();
        return editor && editor->TextLength() > 0;
    };
    for (int i = 0; i <= 5; ++i) {
        // The index is captured by value: mnuTools(3) runs clickToolsMenu(3) long after the loop
        // has ended.
        window_.wireCommand(QStringLiteral("mnuTools(%1)").arg(i), [this, i, windowHasText] {
            if (windowHasText())
                clickToolsMenu(i);
        });
    }
    window_.wireCommand(QStringLiteral("mnuReformat"), [this] { formatAxisWords(); });
    window_.wireCommand(QStringLiteral("mnuCapitalise"), [this] { capitalizeText(); });
    window_.wireCommand(QStringLiteral("mnuReverse"), [this] { mnuReverse_text(); });
    window_.wireCommand(QStringLiteral("mnuScan"), [this, windowHasText] {
        if (windowHasText())
            scanCodes();
    });
    window_.wireCommand(QStringLiteral("mnuConvEIA"), [this] { convertEIAtoASCII(QStringLiteral("Eia2Ascii")); });
    window_.wireCommand(QStringLiteral("mnuReseqOptions"), [this] {
        window_.hideFindWindow();
        // exec() blocks until the dialog closes, so a dialog on the stack can hold the host by
        // reference.
        nctools::frmSequence options(toolHost(), &window_);
        options.exec();
    });
    window_.wireCommand(QStringLiteral("mnuTransform"), [this] { showAxisTransformation(); });
    window_.wireCommand(QStringLiteral("mnuReformatOptions"), [this] {
        window_.hideFindWindow();
        nctools::frmReformat options(toolHost(), &window_);
        options.exec();
    });
}

} // namespace lumvo
