#pragma once
// The NC program tools of the main window: the Tools menu, the options windows and the editor pop-up's tool
// items, each delegating to its engine in nctools through the one tool host.

#include "nctools/ui/ToolRun.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <memory>

class QWidget;

namespace lumvo {

class EditorWindows;
class frmTerminal;

class TerminalToolCommands final {
public:
    // Attaches the tools to their menu items. editors: the editor window table (null: the permanent window
    // txtTerm(0) is the current one).
    TerminalToolCommands(frmTerminal& window, EditorWindows* editors);
    ~TerminalToolCommands();

    void clickToolsMenu(int toolIndex);
    void formatAxisWords();
    void mnuReverse_text();
    void scanCodes();
    void convertEIAtoASCII(const QString& transferWhichWay);
    void capitalizeText(); // Capitalize
    // The floating axis transformation window, shown (or brought back) unless the editors are locked or the
    // current window holds no text.
    void showAxisTransformation();
    nctools::ToolRunHost& toolHost() { return *toolHost_; }

private:
    void wire();
    QString openCNCFile(const QString& purpose, const QString& title);

    frmTerminal& window_;
    EditorWindows* editors_;
    std::unique_ptr<nctools::ToolRunHost> toolHost_;
    QPointer<QWidget> axisWindow_; // the floating axis transformation window while it is loaded
};

} // namespace lumvo
