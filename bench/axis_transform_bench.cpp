// The axis transformation at size, through the real run on the real editing control (read line by line, the
// result written to a temporary file and pasted back as one step):
// - Feeds "*" 1.1 with integer output on a 10 MB program, beside awk doing the same sum on the same file:
//   awk '{if (match($0, /F[-+0-9.]+/)) $0 = substr($0, 1, RSTART) sprintf("%d", substr($0, RSTART+1,
//   RLENGTH-1)*1.1+0.5) substr($0, RSTART+RLENGTH); print}'
//   The run's result is checked line for line against awk's: they differ only in the CR LF line ends and in the
//   space a longer number at the end of a line gains, so both are taken off before comparing.
//   The counter stall_ms is the longest time the event loop waited during the run.
// - The same on a 100 MB program, once: the memory the run takes (bytes_per_byte and run_bytes_per_byte, see
//   measureRunMemory).
// - All-Axes: X, Y and Z "Inch>MM" with decimal output (2 leading, 3 trailing digits) on the same program.
// Run e.g. build/bin/axis_transform_bench --benchmark_filter=Feeds
#include "PlainTool.h"
#include "ToolRunBench.h"
#include "foundation/ProgramState.h"
#include "nctools/ui/AxisRun.h"
#include "nctools/ui/ToolRun.h"
#include "platform/EventYield.h"
#include "platform/ui/EditControl.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <cstdio>

using lumvo::bench::BenchHost;
using lumvo::bench::scratch;

namespace {

// A milling program of about the given size ending in LF: moves with X, Y and Z, a feed on most of them, now
// and then a tool change with a comment, a spindle speed and rapid moves without a feed.
QString writeProgram(const QString& name, qsizetype megabytes) {
    return lumvo::bench::writeProgram(name, megabytes, [](QByteArray& bytes, int n) {
        char line[96];
        int len = 0;
        if (n % 500 == 1)
            len = std::snprintf(line, sizeof line, "N%d T%d M06 (TOOL %d DIA %d.5)\nN%d S%d M03\n", n, n % 20, n % 20,
                                n % 12, n, 800 + n % 4000);
        else if (n % 7 == 0)
            len = std::snprintf(line, sizeof line, "N%d G00 X%d.%d Y-%d.%02d Z5.\n", n, n % 997, n % 10, n % 463,
                                n % 100);
        else
            len = std::snprintf(line, sizeof line, "N%d G01 X%d.%03d Y-%d.%02d Z-%d.%d F%d%s\n", n, n % 997, n % 1000,
                                n % 463, n % 100, n % 9, n % 10, 40 + n % 2500, n % 3 == 0 ? ".5" : "");
        bytes.append(line, len);
    });
}

// About 10 MB.
const QString& programFile() {
    static const QString path = writeProgram(QStringLiteral("big.nc"), 10);
    return path;
}

QByteArray programBytes() {
    QFile f(programFile());
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The main window as the run needs it, around one real control: the status line lets events through.
// The tool window's part of a run: nothing to show offscreen.
class QuietWindow final : public lumvo::nctools::AxisRunWindow {
public:
    void setWindowShown(bool) override {}
    void setRunning(bool) override {}
    void showRunProgress(double) override {}
};

// The run's text as awk would print it: LF line ends, no space after a line's last word.
QByteArray asAwkPrints(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size());
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        while (line.endsWith(' '))
            line.chop(1);
        out += line;
        out += '\n';
    }
    out.chop(1);
    return out;
}

lumvo::nctools::AxisSettings feedsTimes1_1() {
    lumvo::nctools::AxisSettings feeds;
    feeds.letters = "F";
    feeds.op = lumvo::nctools::AxisOperator::Multiply;
    feeds.amount = QStringLiteral("1.1");
    feeds.integerOutput = true;
    return feeds;
}

// Runs the transformation state.iterations() times on a fresh copy of the program; the last result is kept.
void runOnControl(benchmark::State& state, const lumvo::nctools::AxisSettings& settings, QByteArray* result) {
    BenchHost host;
    host.editor.widget()->resize(800, 600);
    host.editor.widget()->show();
    QuietWindow window;
    const QByteArray program = programBytes();
    qint64 longestStall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        host.editor.SetText(program);
        lumvo::platform::yieldEventsNow();
        lumvo::bench::StallWatch stall;
        state.ResumeTiming();
        if (lumvo::nctools::runAxisTransform(host, window, settings) != lumvo::nctools::AxisRunEnd::Replaced)
            state.SkipWithError("the run did not replace the text");
        lumvo::platform::yieldEventsNow();
        state.PauseTiming();
        longestStall = std::max(longestStall, stall.longestMs());
        state.ResumeTiming();
    }
    *result = host.editor.Text();
    state.counters["stall_ms"] = double(longestStall);
    state.counters["lines"] = host.editor.LineCount() - 1;
    state.SetBytesProcessed(state.iterations() * program.size());
}

void Feeds_Times_1_1_Integer_EditControl(benchmark::State& state) {
    QByteArray result;
    runOnControl(state, feedsTimes1_1(), &result);

    const QString awkOut = scratch().filePath(QStringLiteral("awk-check.out"));
    QProcess awk;
    awk.setStandardOutputFile(awkOut);
    awk.start(QStringLiteral("awk"),
              {QStringLiteral("{if (match($0, /F[-+0-9.]+/)) $0 = substr($0, 1, RSTART) sprintf(\"%d\", "
                              "substr($0, RSTART+1, RLENGTH-1)*1.1+0.5) substr($0, RSTART+RLENGTH); print}"),
               programFile()});
    QFile expected(awkOut);
    if (!awk.waitForFinished(-1) || awk.exitCode() != 0 || !expected.open(QIODevice::ReadOnly)) {
        state.SkipWithError("awk failed");
        return;
    }
    if (asAwkPrints(result) != expected.readAll())
        state.SkipWithError("the result differs from awk's");
}
BENCHMARK(Feeds_Times_1_1_Integer_EditControl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void Feeds_Times_1_1_Integer_Awk(benchmark::State& state) {
    const QString out = scratch().filePath(QStringLiteral("awk.out"));
    for (auto _ : state) {
        if (lumvo::bench::runPlainTool(
                {QStringLiteral("awk"),
                 QStringLiteral("{if (match($0, /F[-+0-9.]+/)) $0 = substr($0, 1, RSTART) sprintf(\"%d\", "
                                "substr($0, RSTART+1, RLENGTH-1)*1.1+0.5) substr($0, RSTART+RLENGTH); print}"),
                 programFile()},
                out) != 0)
            state.SkipWithError("awk failed");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(programFile()).size());
}
BENCHMARK(Feeds_Times_1_1_Integer_Awk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void Feeds_Times_1_1_Integer_100MB_Memory(benchmark::State& state) {
    const QString path = writeProgram(QStringLiteral("big100.nc"), 100);
    QuietWindow window;
    lumvo::bench::measureRunMemory(state, path, [&window](BenchHost& host) {
        return lumvo::nctools::runAxisTransform(host, window, feedsTimes1_1()) == lumvo::nctools::AxisRunEnd::Replaced;
    });
    QFile::remove(path);
}
BENCHMARK(Feeds_Times_1_1_Integer_100MB_Memory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void AllAxes_XYZ_InchToMm_Decimal_EditControl(benchmark::State& state) {
    lumvo::nctools::AxisSettings axes;
    axes.letters = "XYZ";
    axes.op = lumvo::nctools::AxisOperator::InchToMm;
    axes.amount = QStringLiteral("25.4");
    axes.leading = 2;
    axes.trailing = 3;
    QByteArray result;
    runOnControl(state, axes, &result);
    // Line 5 of the program is 'N4 G01 X4.004 Y-4.04 Z-4.4 F44': each axis times 25.4, the feed untouched.
    const QList<QByteArray> lines = result.left(400).split('\n');
    if (lines.size() < 6 || lines[4] != "N4 G01 X101.702 Y-102.616 Z-111.760 F44\r")
        state.SkipWithError("wrong result");
}
BENCHMARK(AllAxes_XYZ_InchToMm_Decimal_EditControl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return lumvo::bench::runToolBenchmarks(argc, argv);
}
