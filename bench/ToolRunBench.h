#pragma once
// What the benchmarks of the NC program tools share: a scratch program folder and a program of a given size
// written into it, a tool-run host around one editing control (no window around it), the memory of one run, and
// a main that runs offscreen with its settings in the scratch folder.

#include "ProcessMeasure.h"
#include "foundation/ProgramState.h"
#include "nctools/ui/ToolRun.h"
#include "platform/EventYield.h"
#include "platform/ui/EditControl.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <functional>

namespace lumvo::bench {

inline QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// Writes a program of about the given size into the scratch folder, a megabyte at a time so that the bench never
// holds it: line n (from 1) is what appendLine appends; lines are added until the size is reached. Returns its
// path.
inline QString writeProgram(const QString& name, qsizetype megabytes,
                            const std::function<void(QByteArray& bytes, int n)>& appendLine) {
    const QString p = scratch().filePath(name);
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    QByteArray bytes;
    qsizetype written = 0;
    for (int n = 1; written + bytes.size() < megabytes * 1024 * 1024; ++n) {
        appendLine(bytes, n);
        if (bytes.size() >= 1024 * 1024) {
            written += f.write(bytes);
            bytes.resize(0);
        }
    }
    f.write(bytes);
    return p;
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

// Memory of one run at size: the program loaded from its file into the control (no other copy of it held),
// then run once. bytes_per_byte is the peak resident memory over the program's size counted from before the
// load (the text in the control included), run_bytes_per_byte what the run added to what the loaded text
// took; stall_ms the longest time the event loop waited at that size. The run returns false when it did not do
// its work.
inline void measureRunMemory(benchmark::State& state, const QString& path, const std::function<bool(BenchHost&)>& run) {
    BenchHost host;
    host.editor.widget()->resize(800, 600);
    host.editor.widget()->show();
    lumvo::platform::yieldEventsNow();
    const double size = double(QFile(path).size()) / (1024.0 * 1024.0);
    const double before = statusMegabytes("VmRSS:");
    for (auto _ : state) {
        QString error;
        if (!host.editor.LoadFromFile(path, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        lumvo::platform::yieldEventsNow();
        const double loaded = statusMegabytes("VmRSS:");
        if (!resetPeakMemory()) {
            state.SkipWithError("the peak memory cannot be reset here");
            return;
        }
        StallWatch stall;
        if (!run(host))
            state.SkipWithError("the run did not replace the text");
        lumvo::platform::yieldEventsNow();
        state.counters["stall_ms"] = double(stall.longestMs());
        const double peak = statusMegabytes("VmHWM:");
        state.counters["peak_MB"] = peak;
        state.counters["bytes_per_byte"] = (peak - before) / size;
        state.counters["run_bytes_per_byte"] = (peak - loaded) / size;
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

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
