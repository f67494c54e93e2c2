#pragma once
// What the benchmarks of the NC program tools share: a scratch program folder, a tool-run host around one
// editing control (no window around it), and a main that runs offscreen with its settings in the scratch folder.

#include "foundation/ProgramState.h"
#include "nctools/ui/ToolRun.h"
#include "platform/EventYield.h"
#include "platform/ui/EditControl.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace lumvo::bench {

inline QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

class BenchHost final : public lumvo::nctools::ToolRunHost {
public:
    lumvo::platform::EditControl editor;
    lumvo::platform::EditControl* currentEditor() override { return &editor; }
    bool editorLocked() const override { return false; }
    void disableDuringSeq(bool) override { lumvo::platform::yieldEventsNow(); }
    void hideFindWindow() override {}
    void setToolCaption(const QString&) override {}
    void showProgress(double) override {}
    void statusbar(const QString&) override { lumvo::platform::yieldEvents(); }
    void setToolRunning(bool running) override { editor.SetToolRunning(running); }
    bool loadWindowFromFile(bool cancelled, const QString& path, QString* error) override {
        return cancelled || editor.ReplaceWholeTextFromFile(path, error);
    }
    void markModified() override {}
};

// Runs the benchmarks given on the command line with the program folder in the scratch folder.
inline int runToolBenchmarks(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LUMVO_HOME", scratch().filePath(QStringLiteral("home")).toLocal8Bit());
    QDir().mkpath(scratch().filePath(QStringLiteral("home")));
    QApplication app(argc, argv);
    lumvo::programState().settingsFile = scratch().filePath(QStringLiteral("home/lumvo-settings.ini"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

} // namespace lumvo::bench
