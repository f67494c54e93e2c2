// The NC program tools at size, each beside a plain tool doing the same work on the same file:
// - Resequence of a 10 MB program through the real editing control (read line by line, the rule, the result
//   back as one paste) against awk '{sub(/^N[0-9. ]*/,""); printf "N%d %s\r\n", NR*10, $0}'. The counter
//   stall_ms is the longest time the event loop waited during the run.
// - The same on a 100 MB program, once: the memory the run takes (bytes_per_byte and run_bytes_per_byte, see
//   measureRunMemory).
// - EIA-to-ASCII conversion of 100 MB against tr with the same mapping (every byte to itself less its eighth
//   bit); peak_MB after a 10 MB and a 100 MB file shows the memory staying flat.
// Run e.g. build/bin/linetools_bench --benchmark_filter=Eia
#include "PlainTool.h"
#include "ToolRunBench.h"
#include "foundation/ProgramState.h"
#include "machines/EiaCodeTable.h"
#include "nctools/EiaConversion.h"
#include "nctools/ui/LineTools.h"
#include "platform/EventYield.h"
#include "platform/ui/EditControl.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

using lumvo::bench::BenchHost;
using lumvo::bench::scratch;

namespace {

// Numbered blocks of about the given size ending in LF, as a program from a Linux machine would.
QString writeProgram(const QString& name, qsizetype megabytes) {
    return lumvo::bench::writeProgram(name, megabytes, [](QByteArray& bytes, int n) {
        char line[64];
        bytes.append(line, std::snprintf(line, sizeof line, "N%d G01 X%d.%d Y%d. F%d\n", n, n % 997, n % 10, n % 463,
                                         100 + n % 50));
    });
}

// About 10 MB.
const QString& programFile() {
    static const QString path = writeProgram(QStringLiteral("big.nc"), 10);
    return path;
}

// The program renumbered from 10 in steps of 10, each line ended with CR LF: what awk must write. Its lines
// start "N<number> ", which the numbering replaces.
QByteArray resequenced() {
    QFile f(programFile());
    f.open(QIODevice::ReadOnly);
    QByteArray text;
    text.reserve(f.size() + f.size() / 8);
    qint64 number = 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        number += 10;
        text += 'N' + QByteArray::number(number) + line.mid(line.indexOf(' ')) + "\r\n";
    }
    return text;
}

// The main window as the tools need it, around one real control: the status line lets events through.
void Resequence_10MB_EditControl(benchmark::State& state) {
    BenchHost host;
    host.editor.widget()->resize(800, 600);
    host.editor.widget()->show();
    QFile f(programFile());
    f.open(QIODevice::ReadOnly);
    const QByteArray program = f.readAll();
    qint64 longestStall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        host.editor.SetText(program);
        lumvo::platform::yieldEventsNow();
        lumvo::bench::StallWatch stall;
        state.ResumeTiming();
        lumvo::nctools::transformLines(host, lumvo::nctools::LineMode::Resequence, 10, 10, true);
        lumvo::platform::yieldEventsNow();
        state.PauseTiming();
        longestStall = std::max(longestStall, stall.longestMs());
        if (host.editor.GetLine(2) != "N20 G01 X2.2 Y2. F102")
            state.SkipWithError("wrong result");
        state.ResumeTiming();
    }
    if (QByteArray(host.editor.Text()) != resequenced())
        state.SkipWithError("the resequenced text differs from the expected numbering");
    state.counters["stall_ms"] = double(longestStall);
    state.counters["lines"] = host.editor.LineCount() - 1;
    state.SetBytesProcessed(state.iterations() * QFileInfo(programFile()).size());
}
BENCHMARK(Resequence_10MB_EditControl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void Resequence_100MB_Memory(benchmark::State& state) {
    const QString path = writeProgram(QStringLiteral("big100.nc"), 100);
    lumvo::bench::measureRunMemory(state, path, [](BenchHost& host) {
        return lumvo::nctools::transformLines(host, lumvo::nctools::LineMode::Resequence, 10, 10, true).replaced;
    });
    QFile::remove(path);
}
BENCHMARK(Resequence_100MB_Memory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void Resequence_10MB_Awk(benchmark::State& state) {
    const QString out = scratch().filePath(QStringLiteral("awk.out"));
    for (auto _ : state) {
        if (lumvo::bench::runPlainTool({QStringLiteral("awk"),
                                        QStringLiteral("{sub(/^N[0-9. ]*/,\"\"); printf \"N%d %s\\r\\n\", NR*10, $0}"),
                                        programFile()},
                                       out) != 0)
            state.SkipWithError("awk failed");
    }
    QFile result(out);
    if (!result.open(QIODevice::ReadOnly) || result.readAll() != resequenced())
        state.SkipWithError("awk's numbering differs from the expected numbering");
    state.SetBytesProcessed(state.iterations() * QFileInfo(programFile()).size());
}
BENCHMARK(Resequence_10MB_Awk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Random bytes: every code occurs, so the table's work is the whole file.
QString eiaFile(int megabytes) {
    const QString p = scratch().filePath(QStringLiteral("tape%1.eia").arg(megabytes));
    if (QFile::exists(p))
        return p;
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    QByteArray block(1024 * 1024, '\0');
    quint32 x = 2463534242u;
    for (int m = 0; m < megabytes; ++m) {
        for (char& c : block) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = char(x);
        }
        f.write(block);
    }
    return p;
}

lumvo::EiaCodeTable parityStripTable() {
    lumvo::EiaCodeTable::Entries entries;
    for (int c = 0; c < 256; ++c)
        entries[c] = qint16(c & 0x7F);
    lumvo::EiaCodeTable table;
    table.setEntries(entries);
    return table;
}

void EiaConversion_EiaToAscii(benchmark::State& state) {
    const int megabytes = int(state.range(0));
    const QString source = eiaFile(megabytes);
    const lumvo::EiaCodeTable table = parityStripTable();
    for (auto _ : state) {
        QString error;
        if (!lumvo::nctools::convertEiaFile(table, source, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.counters["peak_MB"] = lumvo::bench::statusMegabytes("VmHWM:");
    state.SetBytesProcessed(state.iterations() * qint64(megabytes) * 1024 * 1024);
}
BENCHMARK(EiaConversion_EiaToAscii)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void EiaConversion_Tr(benchmark::State& state) {
    const int megabytes = int(state.range(0));
    const QString source = eiaFile(megabytes);
    const QString out = scratch().filePath(QStringLiteral("tr.out"));
    for (auto _ : state) {
        if (lumvo::bench::runPlainTool(
                {QStringLiteral("tr"), QStringLiteral("\\200-\\377"), QStringLiteral("\\000-\\177")}, out, source) != 0)
            state.SkipWithError("tr failed");
    }
    state.SetBytesProcessed(state.iterations() * qint64(megabytes) * 1024 * 1024);
}
BENCHMARK(EiaConversion_Tr)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return lumvo::bench::runToolBenchmarks(argc, argv);
}
