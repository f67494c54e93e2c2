// Replace All of the find window and the pattern replace, on the real editing control, beside sed on the same
// text. Replace All: "F100" to "F120" in a 10 MB program (90 909 matches) and in a 200 MB one (1 818 181),
// against `sed 's/F100/F120/g'`. Pattern replace: "Z???.???" to "Z1.000" over 1 000 000 lines, against
// `sed -E 's/^([^Z]*)Z[^ \r]{3}\.[^ \r]{3}( |\r?$)/\1Z1.000\2/'`. Goal for all: within 3x of sed.
// Counters: the longest time the event loop waited during the run (a 5 ms timer's longest gap) and the
// process's peak resident memory. Run the 200 MB pair on its own, e.g.
//   build/bin/find_replace_bench --benchmark_filter='ReplaceAll(Sed)?/200'
#include "PlainTool.h"
#include "ProcessMeasure.h"
#include "editor/EditorToolHost.h"
#include "editor/ui/EditorFindWindows.h"
#include "editor/ui/frmFind.h"
#include "editor/ui/frmWildcards.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace lumvo;

// Groups of three blocks, one of them with F100, about 110 bytes each.
int feedGroups(int megabytes) {
    return megabytes * 1'000'000 / 110;
}

QByteArray feedProgram(int megabytes) {
    const int groups = feedGroups(megabytes);
    QByteArray text;
    text.reserve(qsizetype(groups) * 115);
    for (int i = 0; i < groups; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "N" + n + " G01 X12.345 Y-23.456 Z-1.500 F100\n";
        text += "N" + n + "1 X14.250 Y-21.125\n";
        text += "N" + n + "2 G02 X15.000 Y-20.000 I0.750 J0.000\n";
    }
    return text;
}

// Every second line with the given Z word: "Z120.500" before the pattern replace, "Z1.000" after it.
QByteArray zProgram(const char* z = "Z120.500") {
    const QByteArray withZ = QByteArray("G01 X10. ") + z + " F100\n";
    QByteArray text;
    text.reserve(26'000'000);
    for (int i = 0; i < 1000000; ++i)
        text += i % 2 ? withZ : QByteArray("G00 X5.25 Y2.5\n");
    return text;
}

// sed is timed writing to the null device, as ours writes no file; one more run, untimed, writes its output
// to a file that is checked against what the same change gives, as ours is.
void runSed(benchmark::State& state, const QByteArray& text, const QStringList& arguments, const QByteArray& expected) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("program.nc"));
    const QString result = dir.filePath(QStringLiteral("result.nc"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    file.close();
    for (auto _ : state)
        lumvo::bench::runPlainTool(QStringList{QStringLiteral("sed")} + arguments + QStringList{path});
    QProcess sed;
    sed.setStandardOutputFile(result);
    sed.start(QStringLiteral("sed"), arguments + QStringList{path});
    sed.waitForFinished(-1);
    QFile out(result);
    if (!out.open(QIODevice::ReadOnly) || out.readAll() != expected)
        state.SkipWithError("sed's result differs from the expected text");
}

void ReplaceAll(benchmark::State& state) {
    const QByteArray text = feedProgram(int(state.range(0)));
    const QString replaced =
        QString::number(feedGroups(int(state.range(0)))) + QStringLiteral(" occurrences replaced...");
    test::ToolBench bench;
    bench.prompts.setDefaultAnswer(platform::Answer::Ok);
    EditorFindWindows finds(bench.editors, &bench.host.window);
    double stall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench.editor().SetText(text);
        finds.showFindBox(QStringLiteral("F100"), 1);
        frmFind& window = *finds.window();
        window.txtReplace->setText(QStringLiteral("F120"));
        state.ResumeTiming();
        bench::StallWatch meter;
        window.Command1[2]->click();
        stall = std::max(stall, double(meter.longestMs()));
    }
    if (bench.prompts.lastText() != replaced)
        state.SkipWithError(bench.prompts.lastText().toStdString().c_str());
    else if (bench.editor().Text() != QByteArray(text).replace("F100", "F120"))
        state.SkipWithError("the replaced text differs from the expected text");
    state.counters["longest_stall_ms"] = stall;
    state.counters["peak_rss_mb"] = bench::statusMegabytes("VmHWM:");
    state.counters["text_mb"] = text.size() / 1e6;
}

void ReplaceAllSed(benchmark::State& state) {
    const QByteArray text = feedProgram(int(state.range(0)));
    runSed(state, text, {QStringLiteral("s/F100/F120/g")}, QByteArray(text).replace("F100", "F120"));
}

void PatternReplace(benchmark::State& state) {
    const QByteArray text = zProgram();
    test::ToolBench bench;
    bench.prompts.setDefaultAnswer(platform::Answer::Ok);
    frmWildcards window(bench.editors);
    window.Text1->setText(QStringLiteral("Z???.???"));
    window.Text2->setText(QStringLiteral("Z1.000"));
    double stall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench.editor().SetText(text);
        state.ResumeTiming();
        bench::StallWatch meter;
        window.Command1->click();
        stall = std::max(stall, double(meter.longestMs()));
    }
    if (bench.prompts.lastText() != QStringLiteral("500000 Matched Entries Changed"))
        state.SkipWithError(bench.prompts.lastText().toStdString().c_str());
    else if (bench.editor().Text() != zProgram("Z1.000"))
        state.SkipWithError("the replaced text differs from the expected text");
    state.counters["longest_stall_ms"] = stall;
    state.counters["peak_rss_mb"] = bench::statusMegabytes("VmHWM:");
}

void PatternReplaceSed(benchmark::State& state) {
    runSed(state, zProgram(),
           {QStringLiteral("-E"), QStringLiteral("s/^([^Z]*)Z[^ \\r]{3}\\.[^ \\r]{3}( |\\r?$)/\\1Z1.000\\2/")},
           zProgram("Z1.000"));
}

BENCHMARK(ReplaceAll)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(ReplaceAllSed)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReplaceAll)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(ReplaceAllSed)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(PatternReplace)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(PatternReplaceSed)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
