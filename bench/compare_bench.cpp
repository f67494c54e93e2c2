// The file compare on program pairs of 10 MB (100 scattered edits; a heavily rewritten copy) and 100 MB (the
// rewritten kind): the whole run through the compare window (the headline: what the operator waits for, from
// the two files to the grids showing the first difference) and our comparer alone, beside
// `diff temp1.tmp temp2.tmp >/dev/null` on the same trimmed copies, timed by the wall clock with its process
// start, started as a shell starts it (PlainTool.h). The comparer alone does less than diff (its copies are in
// memory already), so only the whole run compares equal work. After the timed runs, diff's hunks on the pair
// are checked against the window's difference lists (they coincide on these pairs: every difference is a few
// lines apart from the next). Goals: the whole run within 2x of diff; from 10 to 100 MB it grows about
// tenfold. With --memory it instead runs one million-line compare in a fresh process and prints its peak
// memory against the two files' size (goal under 4x).
#include "PlainTool.h"
#include "ProcessMeasure.h"
#include "compare/CompareCopies.h"
#include "compare/CompareWindowLink.h"
#include "compare/FileCompareEngine.h"
#include "compare/LineComparer.h"
#include "compare/ui/frmFileCompare.h"
#include "foundation/modIniStorage.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>

namespace {

using namespace lumvo::compare;
using lumvo::SaveSettingX;

class SilentWindow final : public CompareWindowLink {
public:
    bool pickFiles() override { return true; }
    std::array<std::uint32_t, 3> compareColours() override { return {16777215u, 255u, 65280u}; }
    bool stripBlockNumbers() override { return true; }
    bool ignoreSpaces() override { return false; }
    int linesEntry() override { return 6; }
    void setRunning(bool) override {}
    void setUpdateEnabled(bool enabled) override { completed = enabled; }
    void setStatus(const QString&) override {}
    void showProgress(bool) override {}
    void setProgress(int) override {}
    void setGridsDrawing(bool) override {}
    void resultReady(const QString&, const QString&) override {}
    bool completed = false;
};

// An NC program of about size bytes: numbered moves with a few repeated codes between them.
QByteArray program(qint64 size, int lineLength) {
    QByteArray text;
    text.reserve(size + 64);
    char line[96];
    for (int n = 1; text.size() < size; ++n) {
        if (n % 40 == 0) {
            text += "M08\r\n";
            continue;
        }
        const int written = lineLength > 20 ? std::snprintf(line, sizeof line, "N%d G01 X%.3f Y%.3f Z-%.3f F%d\r\n",
                                                            n * 5, n * 0.013, n * 0.007, (n % 97) * 0.1, 100 + n % 300)
                                            : std::snprintf(line, sizeof line, "X%d Y%d\r\n", n, n % 977);
        text.append(line, written);
    }
    return text;
}

QByteArray edited(const QByteArray& original, int every, int count, unsigned seed) {
    QByteArrayList lines = original.split('\n');
    std::mt19937 random(seed);
    if (every > 0) {
        for (qsizetype i = 0; i < lines.size(); i += every)
            lines[i] = "G00 X0 Y0 (REWRITTEN)\r";
    }
    for (int k = 0; k < count; ++k)
        lines[qsizetype(random() % quint32(lines.size() - 1))] = "G01 X1.5 Y2.5 (EDIT)\r";
    return lines.join('\n');
}

struct Pair {
    QTemporaryDir dir;
    QByteArray copies[2];
    QString paths[2];
    QString copyPaths[2];
};

// kind 0: 100 scattered edits; 1: every third line rewritten. The copies are those the compare writes with
// "Ignore Block Numbers" on and "Ignore Spaces" off.
Pair& pair(int kind, int megabytes) {
    static std::map<std::pair<int, int>, Pair> pairs;
    Pair& p = pairs[{kind, megabytes}];
    if (p.paths[0].isEmpty()) {
        QByteArray files[2];
        files[0] = program(qint64(megabytes) * 1'000'000, 40);
        files[1] = kind == 0 ? edited(files[0], 0, 100, 34) : edited(files[0], 3, 0, 34);
        for (int i = 0; i < 2; ++i) {
            p.paths[i] = p.dir.filePath(i == 0 ? "orig.nc" : "mod.nc");
            QFile file(p.paths[i]);
            file.open(QIODevice::WriteOnly);
            file.write(files[i]);
            p.copies[i] = trimSequenceNumbers(files[i], {true, false}).text;
            p.copyPaths[i] = p.dir.filePath(QStringLiteral("temp%1.tmp").arg(i + 1));
            QFile copy(p.copyPaths[i]);
            copy.open(QIODevice::WriteOnly);
            copy.write(p.copies[i]);
        }
    }
    return p;
}

void Comparer(benchmark::State& state) {
    Pair& p = pair(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        const ComparerReport report = compareCopies({p.copies[0], p.copies[1], "temp1.tmp", "temp2.tmp", false});
        benchmark::DoNotOptimize(report.text.data());
        if (report.outcome != ComparerOutcome::Differences)
            state.SkipWithError("no differences found");
    }
    state.SetBytesProcessed(state.iterations() * (p.copies[0].size() + p.copies[1].size()));
}

// diff's normal output as the difference lists of the compare: a hunk "L1,L2cR1,R2" (or a, d) is the block
// from the matching line before it to the one after it, where they exist.
std::array<QStringList, 2> diffAsLists(const QByteArray& output, qsizetype lines0, qsizetype lines1) {
    std::array<QStringList, 2> lists;
    for (const QByteArray& line : output.split('\n')) {
        if (line.isEmpty() || line[0] < '0' || line[0] > '9')
            continue;
        qsizetype at = 0;
        while (at < line.size() && line[at] != 'a' && line[at] != 'c' && line[at] != 'd')
            ++at;
        const char kind = line[at];
        const QByteArrayList sides[2] = {line.left(at).split(','), line.mid(at + 1).split(',')};
        const qsizetype total[2] = {lines0, lines1};
        for (int s = 0; s < 2; ++s) {
            const qint64 from = sides[s][0].toLongLong();
            const qint64 to = sides[s].value(1, sides[s][0]).toLongLong();
            // Lines from..to changed or removed on this side; an insertion on the other side comes after from.
            const bool empty = (s == 0 && kind == 'a') || (s == 1 && kind == 'd');
            const qint64 before = empty ? from : from - 1; // the matching line before the hunk, 0 for none
            const qint64 after = empty ? from + 1 : to + 1;
            lists[s] << QString::number(std::max<qint64>(before, 1)) + ',' +
                            QString::number(std::min<qint64>(after, total[s]));
        }
    }
    return lists;
}

void WholeRun(benchmark::State& state) {
    Pair& p = pair(int(state.range(0)), int(state.range(1)));
    SaveSettingX("Settings", "StripN", "1");
    SaveSettingX("Settings", "StripWhite", "0");
    SaveSettingX("Settings", "Lines", "6");
    SaveSettingX("Settings", "FileCompare1", p.paths[0]);
    SaveSettingX("Settings", "FileCompare2", p.paths[1]);
    frmFileCompare window;
    window.resize(900, 600);
    window.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        window.comparePending();
        QCoreApplication::processEvents(); // the grids paint the first difference
        if (!window.cmdUpdate->isEnabled())
            state.SkipWithError("the run did not complete");
    }
    const CompareResult& result = window.engine().result();
    QProcess diff;
    diff.start(QStringLiteral("diff"), {p.copyPaths[0], p.copyPaths[1]});
    diff.waitForFinished(-1);
    const qsizetype lines[2] = {p.copies[0].count('\n'), p.copies[1].count('\n')};
    const std::array<QStringList, 2> expected = diffAsLists(diff.readAllStandardOutput(), lines[0], lines[1]);
    if (expected[0] != result.differences[0] || expected[1] != result.differences[1])
        state.SkipWithError("the difference lists are not diff's hunks");
    state.counters["blocks"] = double(result.differences[0].size());
}

void Diff(benchmark::State& state) {
    Pair& p = pair(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        // As ours, diff must find the pair different (its status 1), or it did other work.
        if (lumvo::bench::runPlainTool({"diff", p.copyPaths[0], p.copyPaths[1]}) != 1)
            state.SkipWithError("diff did not find the differences");
    }
}

// Ranges: the kind of pair (0: 100 scattered edits; 1: every third line rewritten), its size in MB.
BENCHMARK(Comparer)->Args({0, 10})->Args({1, 10})->Unit(benchmark::kMillisecond)->UseRealTime();
// Five repetitions each: on a loaded machine the median of ours and of diff is what scripts/bench compares.
BENCHMARK(WholeRun)
    ->Args({0, 10})
    ->Args({1, 10})
    ->Args({1, 100})
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Diff)
    ->Args({0, 10})
    ->Args({1, 10})
    ->Args({1, 100})
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One million-line run in this process: peak resident memory above the start, against the files' size.
int memoryRun(const QString& original, const QString& modified) {
    const double start = lumvo::bench::statusMegabytes("VmRSS:");
    SilentWindow window;
    FileCompareEngine engine(window);
    engine.compareFiles = {original, modified};
    engine.runCompare();
    const double peak = lumvo::bench::statusMegabytes("VmHWM:");
    const double files = double(QFile(original).size() + QFile(modified).size()) / (1024.0 * 1024.0);
    std::printf("million-line run: %s, rows %lld, peak %.1f MB above start, files %.1f MB, ratio %.2f\n",
                window.completed ? "completed" : "NOT completed",
                static_cast<long long>(engine.result().grids[0].rowCount() - 1), peak - start, files,
                (peak - start) / files);
    return window.completed ? 0 : 1;
}

int memory(const char* self) {
    QTemporaryDir dir;
    QByteArray text;
    text.reserve(16'000'000);
    char line[40];
    for (int n = 1; n <= 1'000'000; ++n)
        text.append(line, std::snprintf(line, sizeof line, "X%d Y%d\r\n", n, n % 977));
    const QString paths[2] = {dir.filePath("orig.nc"), dir.filePath("mod.nc")};
    for (int i = 0; i < 2; ++i) {
        QFile file(paths[i]);
        file.open(QIODevice::WriteOnly);
        file.write(i == 0 ? text : edited(text, 0, 100, 7));
    }
    text.clear();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QString::fromLocal8Bit(self), {QStringLiteral("--memory-run"), paths[0], paths[1]});
    child.waitForFinished(-1);
    return child.exitCode();
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("LUMVO_HOME", home.path().toLocal8Bit());
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--memory-run") == 0)
        return memoryRun(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 2 && std::strcmp(argv[1], "--memory") == 0)
        return memory(argv[0]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
