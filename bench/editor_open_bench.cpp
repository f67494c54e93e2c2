// A 200 MB NC program of 8 million lines opened in the program put together, the way the Open command opens
// each file chosen (its window found or a new one made: the checks, the window and tab, the display settings,
// the caption and the recent list), and its first screen painted:
//   WindowOpen200MB  goal below 3 s; counters: the open's peak resident memory (the peak less what the program
//                    held before) over the file's size (goal below 2.5), the file's size, what the program held
//                    before and the process's peak;
//   CatRead200MB     `cat` reading the same file to /dev/null in a process of its own, for scale.
// One open per process run gives a clean peak:
//   build/bin/editor_open_bench
#include "PlainTool.h"
#include "ProcessMeasure.h"
#include "app/Program.h"
#include "editor/ui/EditorWindows.h"
#include "foundation/modIniStorage.h"
#include "platform/FakeSerialPort.h"
#include "platform/ui/EditControl.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>

#include <cstdio>

using namespace lumvo;

namespace {

constexpr int Lines = 8'000'000;

// Written a piece at a time, so the bench process never holds the program itself.
struct BigProgram {
    test::TempProgramFolder folder;
    QString path = folder.file(QStringLiteral("big200.nc"));
    qint64 size = 0;
    BigProgram() {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        QByteArray piece;
        char line[64];
        for (int n = 1; n <= Lines; ++n) {
            piece.append(line,
                         std::snprintf(line, sizeof line, "N%07d G01 X%03d.%d Y%02d.\r\n", n, n % 997, n % 10, n % 61));
            if (piece.size() >= (1 << 20) || n == Lines) {
                file.write(piece);
                piece.clear();
            }
        }
        size = file.size();
    }
};

BigProgram& bigProgram() {
    static BigProgram program;
    return program;
}

using bench::statusMegabytes;

void WindowOpen200MB(benchmark::State& state) {
    const BigProgram& big = bigProgram();
    const double fileMb = double(big.size) / (1024 * 1024);
    double peakOverFile = 0, residentBefore = 0, processPeak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            test::ScriptedPrompts prompts;
            SaveSettingX("Settings", "RunBefore", "Yes");
            Program::Options options;
            options.port = std::make_unique<platform::FakeSerialPort>();
            options.findProgram = [](const QString&) { return true; };
            Program program(std::move(options));
            program.start(QString());
            QApplication::processEvents();
            EditorWindows& editors = program.editorWindows();
            const double before = statusMegabytes("VmRSS:");
            if (!bench::resetPeakMemory()) {
                state.SkipWithError("the peak memory cannot be reset here");
                return;
            }
            state.ResumeTiming();
            editors.fileAlreadyOpen(big.path);
            editors.currentControl()->widget()->grab();
            state.PauseTiming();
            peakOverFile = std::max(peakOverFile, (statusMegabytes("VmHWM:") - before) / fileMb);
            residentBefore = before;
            processPeak = std::max(processPeak, statusMegabytes("VmHWM:"));
            const platform::EditControl* editor = editors.currentControl();
            if (editors.currentWindow() == 0 || editor->LineCount() != Lines + 1 || editor->TextLength() != big.size)
                state.SkipWithError("the window does not hold the whole program");
        }
        state.ResumeTiming();
    }
    state.counters["file_MB"] = fileMb;
    state.counters["peak_over_file"] = peakOverFile;
    // The program's own memory before the open, and the whole process's peak.
    state.counters["before_MB"] = residentBefore;
    state.counters["process_peak_MB"] = processPeak;
}
BENCHMARK(WindowOpen200MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void CatRead200MB(benchmark::State& state) {
    const QString path = bigProgram().path;
    for (auto _ : state) {
        if (lumvo::bench::runPlainTool({QStringLiteral("cat"), path}) != 0)
            state.SkipWithError("cat failed");
    }
}
BENCHMARK(CatRead200MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
