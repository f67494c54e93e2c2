#pragma once
// The editor windows on a plain window offscreen, for the tests of the editor's tools: a tab strip and the
// first editing control, as the main window has them, with a fresh program folder and scripted prompts.
#include "editor/ui/EditorWindowHost.h"
#include "editor/ui/EditorWindows.h"
#include "platform/ui/EditControl.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QTabWidget>
#include <QVector>
#include <QWidget>

namespace lumvo::test {

class ToolHost final : public EditorWindowHost {
public:
    ToolHost() {
        tabs = new QTabWidget(&window);
        tabs->addTab(new QWidget, QStringLiteral("Untitled1"));
        controls << new platform::EditControl(&window);
        window.resize(640, 480);
    }
    QTabWidget* tabStrip() override { return tabs; }
    platform::EditControl* editorControl(int index) const override { return controls.value(index); }
    platform::EditControl* loadEditorControl(int index) override {
        if (controls.size() <= index)
            controls.resize(index + 1);
        controls[index] = new platform::EditControl(&window);
        return controls[index];
    }
    void unloadEditorControl(int index) override {
        delete controls[index];
        controls[index] = nullptr;
    }
    void setCaption(int) override {}
    void showNoFileCaption() override {}
    void showEditorArea() override {}
    bool capitalsOn() const override { return false; }

    QWidget window;
    QTabWidget* tabs;
    QVector<platform::EditControl*> controls;
};

// Everything a tool test needs, in the order it must be built and torn down.
struct ToolBench {
    ToolBench() {
        editors.Form_Load();
        host.window.show();
    }
    platform::EditControl& editor() { return *editors.currentControl(); }

    TempProgramFolder folder;
    ScriptedPrompts prompts;
    RecordingMainWindow mainWindow;
    ToolHost host;
    EditorWindows editors{host};
};

} // namespace lumvo::test
