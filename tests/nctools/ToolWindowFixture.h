/*
 * Lets tool tests work on real edit controls without the main window. ToolWindowTest builds a
 * chain: EditorTabsHost owns the controls, EditorWindows works on them through it, and
 * RecordingToolHost passes a tool's requests on to EditorWindows while noting many of them in
 * lists. A test sets text and keys, runs a tool against host, then compares the lists and the
 * editor's text. Optional callbacks let a test step in while the tool is still busy.
 */
#pragma once
// The editor windows on a plain window offscreen, and a tool host that hands the tools those real windows
// and controls while it records what they ask of the main window.
#include "editor/ui/EditorWindowHost.h"
#include "editor/ui/EditorWindows.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "machines/MachineProfile.h"
#include "nctools/ui/ToolRun.h"
#include "platform/ui/EditControl.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"

#include <QTabWidget>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace lumvo::test {

class EditorTabsHost final : public EditorWindowHost {
public:
    EditorTabsHost() {
        tabs = new QTabWidget(&window);
        tabs->addTab(new QWidget, QStringLiteral("Untitled1"));
        controls << new platform::EditControl(&window);
        controls[0]->widget()->resize(600, 380);
        window.resize(600, 400);
    }
    QTabWidget* tabStrip() override { return tabs; }
    platform::EditControl* editorControl(int index) const override { return controls.value(index); }
    // Growing the list fills the slots in between with null: with one control present, index 3
    // makes four slots, and 1 and 2 stay null until they are loaded.
    platform::EditControl* loadEditorControl(int index) override {
        if (controls.size() <= index)
            controls.resize(index + 1);
        controls[index] = new platform::EditControl(&window);
        controls[index]->widget()->resize(600, 380);
        return controls[index];
    }
    // The slot is set to null and not removed, so the indexes of later windows do not shift.
    // editorControl then returns null for it, as it does for an index outside the list.
    void unloadEditorControl(int index) override {
        delete controls[index];
        controls[index] = nullptr;
    }
    void setCaption(int) override {}
    void showNoFileCaption() override {}
    void showEditorArea() override {}
    bool capitalsOn() const override { return false; }
    void addRecentOpened(const QString&) override {}

    QWidget window;
    QTabWidget* tabs;
    QVector<platform::EditControl*> controls;
};

// What a tool asked of the main window, in order: "disable(true)", "caption(...)", "progress(n)",
// "status(...)", "running(true)".
class RecordingToolHost final : public nctools::ToolRunHost {
public:
    explicit RecordingToolHost(EditorWindows& editors) : editors_(editors) {}

    platform::EditControl* currentEditor() override { return editors_.currentControl(); }
    bool editorLocked() const override { return editors_.txtTerm(0)->ReadOnly(); }
    void disableDuringSeq(bool on) override { calls << QStringLiteral("disable(%1)").arg(on ? "true" : "false"); }
    void hideFindWindow() override { calls << QStringLiteral("hideFind"); }
    void setToolCaption(const QString& caption) override { calls << QStringLiteral("caption(%1)").arg(caption); }
    // The number is written in its short form: 50.0 is recorded as progress(50) and 12.5 as
    // progress(12.5).
    void showProgress(double percent) override {
        calls << QStringLiteral("progress(%1)").arg(percent);
        if (onProgress)
            onProgress(percent);
    }
    // Goes to statusTexts and not to calls, so calls does not show where a status text fell
    // between the other requests.
    void statusbar(const QString& text) override {
        statusTexts << text;
        if (onStatus)
            onStatus(text);
    }
    void setToolRunning(bool running) override {
        calls << QStringLiteral("running(%1)").arg(running ? "true" : "false");
        editors_.setToolRunning(running);
    }
    // The path is noted before the load, so a load that fails is listed too.
    bool loadWindowFromFile(bool cancelled, const QString& path, QString* error) override {
        loadedFiles << path;
        return editors_.loadWindowFromFile(cancelled, path, error);
    }
    void markModified() override { editors_.markModified(); }
    // Finds the window by the control's address; a control that sits in no slot marks nothing.
    void markModifiedOf(platform::EditControl& editor) override {
        for (int i = 0; i < editors_.editorSlots().size(); ++i) {
            if (editors_.txtTerm(i) == &editor)
                editors_.markModifiedAt(i);
        }
    }
    QString makeTempFile() override { return tempFile ? tempFile() : nctools::ToolRunHost::makeTempFile(); }

    QStringList calls;
    QStringList statusTexts;
    QStringList loadedFiles;
    std::function<void(const QString&)> onStatus;
    std::function<void(double)> onProgress;
    std::function<QString()> tempFile;

private:
    EditorWindows& editors_;
};

class ToolWindowTest : public ::testing::Test {
protected:
    // The settings path has to point into the temporary folder before Form_Load, so that start-up
    // does not run with a path left by an earlier test.
    ToolWindowTest() {
        programState().settingsFile = folder.file(QStringLiteral("lumvo-settings.ini"));
        editors.Form_Load();
        tabsHost.window.show();
    }
    platform::EditControl& editor() { return *editors.currentControl(); }
    // The window's text as if the operator had just opened it: nothing to undo, unchanged.
    void setText(const QByteArray& text) { editor().SetText(text); }
    void setKey(const char* key, const QString& value) {
        MachineSettings::current().setText(QString::fromLatin1(key), value);
    }
    // The last line ends in a line feed too: 2 gives G01 X1 and G01 X2 with an empty line after
    // them, and 0 gives empty text.
    static QByteArray numberedLines(int count) {
        QByteArray text;
        for (int i = 1; i <= count; ++i)
            text += "G01 X" + QByteArray::number(i) + "\n";
        return text;
    }

    // The order matters: editors is built on tabsHost and host on editors. Destruction runs the
    // other way, so neither reference outlives its target.
    TempProgramFolder folder;
    ScriptedPrompts prompts;
    RecordingMainWindow mainWindow;
    VirtualClock clock;
    EditorTabsHost tabsHost;
    EditorWindows editors{tabsHost};
    RecordingToolHost host{editors};
};

} // namespace lumvo::test
