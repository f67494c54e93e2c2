// The NC program tools of the main window: the Tools menu, the options windows and the editor pop-up's tool
// items, each delegating to its engine in nctools through the one tool host.
#include "app/TerminalToolHost.h"
#include "app/frmTerminal.h"
#include "editor/ui/EditorWindows.h"
#include "foundation/ProgramState.h"
#include "nctools/EiaConversion.h"
#include "nctools/LineRules.h"
#include "nctools/ui/LineTools.h"
#include "nctools/ui/frmReformat.h"
#include "nctools/ui/frmSequence.h"
#include "nctools/ui/frmSpeedFeeds.h"
#include "platform/ui/EditControl.h"

#include <QComboBox>
#include <QPointer>

#include <memory>

namespace lumvo {

// The host is built on first use and then kept for the life of this window. The tool commands and
// the floating axis window are handed this same object, so it must not be replaced while that
// window exists.
nctools::ToolRunHost& frmTerminal::toolHost() {
    if (!toolHost_)
        toolHost_ = std::make_unique<TerminalToolHost>(*this);
    return *toolHost_;
}

void frmTerminal::clickToolsMenu(int toolIndex) {
    nctools::clickToolsMenu(toolHost(), toolIndex);
}

void frmTerminal::formatAxisWords() {
    nctools::formatAxisWords(toolHost());
}

void frmTerminal::mnuReverse_text() {
    nctools::reverseCapsWindow(toolHost());
}

// Works only on the bytes passed in: unlike mnuReverse_text, it needs no tool host and leaves the
// editor alone.
QByteArray frmTerminal::ReverseCaps(const QByteArray& text) const {
    return nctools::reverseCaps(text);
}

void frmTerminal::capitalizeText() {
    nctools::capitalizeWindow(toolHost());
}

void frmTerminal::scanCodes() {
    nctools::scanCodes(toolHost());
}

QByteArray frmTerminal::stripControlCodes(const QByteArray& a, QString& retControlCodes) const {
    return nctools::stripControlCodes(a, retControlCodes);
}

void frmTerminal::convertEIAtoASCII(const QString& transferWhichWay) {
    nctools::EiaConversionLinks links;
    links.OpenCNCFile = [this](const QString& purpose, const QString& title) {
        MainWindowLink* link = mainWindowLink();
        return (link ? link : this)->OpenCNCFile(purpose, title);
    };
    // Reports false when there is no editorWindows_, so the conversion gets an answer in that case
    // too.
    links.openFileInNewWindow = [this](const QString& path) {
        return editorWindows_ && editorWindows_->openFileInNewWindow(path);
    };
    nctools::convertEIAtoASCII(transferWhichWay, links);
}

void frmTerminal::showAxisTransformation() {
    // Two windows are tested here: a read-only window 0 blocks the command whichever window is
    // current, while the text check looks at the current editor.
    const platform::EditControl* first = txtTerm_.value(0);
    const platform::EditControl* editor = toolHost().currentEditor();
    if ((first && first->ReadOnly()) || !editor || editor->TextLength() == 0)
        return;
    // One floating axis window at a time; the command brings it back when it is hidden.
    if (!axisWindow_) {
        // These callbacks outlive this call, since the axis window stays open after it returns.
        // They therefore capture only this and look up editorWindows_, the main window link and
        // the machine name each time they run.
        nctools::SpeedFeedsLinks links;
        links.host = &toolHost();
        links.undo = [this] {
            if (editorWindows_)
                editorWindows_->mnuUndoProc();
        };
        links.redo = [this] {
            if (editorWindows_)
                editorWindows_->mnuRedoProc();
        };
        links.openCNCFile = [this](const QString& purpose, const QString& title) {
            MainWindowLink* link = mainWindowLink();
            return (link ? link : this)->OpenCNCFile(purpose, title);
        };
        links.currentMachineText = [this] { return cmbCNC_ ? cmbCNC_->currentText() : QString(); };
        // Being parented to this window, the axis window is destroyed with it, so its callbacks do
        // not outlast the object they capture.
        axisWindow_ = new nctools::frmSpeedFeeds(std::move(links), this);
    }
    axisWindow_->show();
    // show() does nothing to a window already visible behind others; raise() brings it to the
    // front.
    axisWindow_->raise();
}

void frmTerminal::wireToolCommands() {
    // Evaluated at each click, not at wiring time, so it follows the editor that is current then.
    // The handlers copy this lambda, because the local one is gone once wiring ends.
    const auto windowHasText = [this] {
        const platform::EditControl* editor = toolHost().currentEditor();
        return editor && editor->TextLength() > 0;
    };
    for (int i = 0; i <= 5; ++i) {
        // The index is captured by value, so each entry keeps its own: mnuTools(3) calls
        // clickToolsMenu(3) even though the loop has long ended at 6.
        wireCommand(QStringLiteral("mnuTools(%1)").arg(i), [this, i, windowHasText] {
            if (windowHasText())
                clickToolsMenu(i);
        });
    }
    wireCommand(QStringLiteral("mnuReformat"), [this] { formatAxisWords(); });
    wireCommand(QStringLiteral("mnuCapitalise"), [this] { capitalizeText(); });
    wireCommand(QStringLiteral("mnuReverse"), [this] { mnuReverse_text(); });
    wireCommand(QStringLiteral("mnuScan"), [this, windowHasText] {
        if (windowHasText())
            scanCodes();
    });
    wireCommand(QStringLiteral("mnuConvEIA"), [this] { convertEIAtoASCII(QStringLiteral("Eia2Ascii")); });
    wireCommand(QStringLiteral("mnuReseqOptions"), [this] {
        hideFindWindow();
        // exec() blocks until the dialog closes, so it can live on the stack and use the shared
        // host by reference.
        nctools::frmSequence window(toolHost(), this);
        window.exec();
    });
    wireCommand(QStringLiteral("mnuTransform"), [this] { showAxisTransformation(); });
    wireCommand(QStringLiteral("mnuReformatOptions"), [this] {
        hideFindWindow();
        nctools::frmReformat window(toolHost(), this);
        window.exec();
    });
}

} // namespace lumvo
