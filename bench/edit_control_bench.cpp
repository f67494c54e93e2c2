// The editing control on a 50 MB NC program of about 2 million lines: open it, scroll to its end, and replace
// 100 000 words the way the find dialog's Replace All does (replace, find the next, ...). The same file in a
// plain QPlainTextEdit is the baseline. Each run reports the resident memory the open text takes and the
// process's peak; run one editor per process for a clean peak, e.g.
//   build/bin/edit_control_bench --benchmark_filter=EditControl
//   build/bin/edit_control_bench --benchmark_filter=PlainTextEdit
#include "ProcessMeasure.h"
#include "platform/ui/EditControl.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int Lines = 2'000'000;
constexpr int CoolantEvery = 20; // one "M08" every 20 lines: 100 000 of them

// A 50 MB program: every line a full block, padded to 25 bytes.
const QString& programFile() {
    // Both statics are set up on the first call, so that caller pays for writing the file and
    // later benchmarks in the same process share it. The directory is declared before the path
    // because the path is built inside it; its destructor deletes the file when the process exits.
    static QTemporaryDir dir;
    static QString path = [] {
        const QString p = dir.path() + "/big.nc";
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        QByteArray chunk;
        char line[64];
        for (int n = 1; n <= Lines; ++n) {
            const int len =
                n % CoolantEvery == 0
                    ? std::snprintf(line, sizeof line, "N%d G01 X%d.%d M08\r\n", n, n % 997, n % 10)
                    : std::snprintf(line, sizeof line, "N%d G01 X%d.%d Y%d.\r\n", n, n % 997, n % 10, n % 463);
            chunk.append(line, len);
            if (chunk.size() > (1 << 20)) {
                f.write(chunk);
                chunk.clear();
            }
        }
        // Writes what has gathered since the last flush; without it the file would lose its final
        // lines.
        f.write(chunk);
        return p;
    }();
    return path;
}

using lumvo::bench::statusMegabytes;

// Must run while the editor still holds the text, as text_MB is the resident memory now less the
// reading taken before the editor existed. peak_MB belongs to the whole process, earlier
// benchmarks included. A later iteration overwrites the counters of the one before.
void report(benchmark::State& state, double residentBefore) {
    state.counters["file_MB"] = double(QFile(programFile()).size()) / (1024.0 * 1024.0);
    state.counters["text_MB"] = statusMegabytes("VmRSS:") - residentBefore;
    state.counters["peak_MB"] = statusMegabytes("VmHWM:");
}

// ---- the editing control ----

void EditControl_Open(benchmark::State& state) {
    // Fetched ahead of the loop so that generating the file is never timed.
    const QString path = programFile();
    for (auto _ : state) {
        state.PauseTiming();
        const double before = statusMegabytes("VmRSS:");
        {
            lumvo::platform::EditControl edit;
            edit.widget()->resize(800, 600);
            edit.widget()->show();
            state.ResumeTiming();
            edit.LoadFromFile(path);
            edit.widget()->grab(); // the first screen painted and coloured
            // The clock stops before the report and the closing brace, which keeps the editor's
            // destruction out of the figure. It has to run again before the iteration ends, hence
            // the resume after the brace.
            state.PauseTiming();
            report(state, before);
        }
        state.ResumeTiming();
    }
}
BENCHMARK(EditControl_Open)->Unit(benchmark::kMillisecond)->Iterations(3);

void EditControl_ScrollToEnd(benchmark::State& state) {
    lumvo::platform::EditControl edit;
    edit.widget()->resize(800, 600);
    edit.widget()->show();
    edit.LoadFromFile(programFile());
    edit.widget()->grab();
    for (auto _ : state) {
        edit.SetFirstVisibleLine(edit.LineCount());
        edit.widget()->grab();
        state.PauseTiming();
        // Back to the top and painted there, off the clock, so that the next iteration again
        // scrolls the full length.
        edit.SetFirstVisibleLine(1);
        edit.widget()->grab();
        state.ResumeTiming();
    }
}
BENCHMARK(EditControl_ScrollToEnd)->Unit(benchmark::kMillisecond)->Iterations(5);

void EditControl_ReplaceAll(benchmark::State& state) {
    lumvo::platform::EditControl edit;
    edit.widget()->resize(800, 600);
    edit.widget()->show();
    int replaced = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass needs a fresh load: the one before has already turned the words into M09 and
        // would leave nothing to find.
        edit.LoadFromFile(programFile());
        edit.widget()->grab();
        state.ResumeTiming();
        edit.SetToolRunning(true); // colouring pauses while a tool rewrites the text
        edit.SetSearchDirection(1);
        edit.SetSearchMatchCase(true);
        edit.SetSearchWholeWords(true);
        edit.SetSearchFindString("M08");
        edit.SetSearchReplaceString("M09");
        replaced = 0;
        for (;;) {
            // Replace comes before the first Find, so its result is added up instead of counting
            // turns of the loop. Find is not called once CanFindNext says no.
            replaced += edit.Replace();
            if (!edit.CanFindNext() || !edit.Find())
                break;
        }
        edit.SetToolRunning(false);
        edit.widget()->grab();
    }
    // A full pass should give 100 000, from 2 000 000 lines with one word in every 20.
    state.counters["replaced"] = replaced;
    state.counters["peak_MB"] = statusMegabytes("VmHWM:");
}
BENCHMARK(EditControl_ReplaceAll)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- baseline: QPlainTextEdit ----

void PlainTextEdit_Open(benchmark::State& state) {
    const QString path = programFile();
    for (auto _ : state) {
        state.PauseTiming();
        const double before = statusMegabytes("VmRSS:");
        {
            QPlainTextEdit edit;
            edit.resize(800, 600);
            edit.show();
            state.ResumeTiming();
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            // Reading and converting are timed too, to match a load that starts from a path. The
            // bytes read and the string of 16-bit characters made from them exist at the same
            // time, and both count in the peak.
            edit.setPlainText(QString::fromLatin1(f.readAll()));
            edit.grab();
            state.PauseTiming();
            report(state, before);
        }
        state.ResumeTiming();
    }
}
BENCHMARK(PlainTextEdit_Open)->Unit(benchmark::kMillisecond)->Iterations(1);

void PlainTextEdit_ScrollToEnd(benchmark::State& state) {
    QPlainTextEdit edit;
    edit.resize(800, 600);
    edit.show();
    QFile f(programFile());
    f.open(QIODevice::ReadOnly);
    edit.setPlainText(QString::fromLatin1(f.readAll()));
    edit.grab();
    for (auto _ : state) {
        edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum());
        edit.grab();
        state.PauseTiming();
        edit.verticalScrollBar()->setValue(0);
        edit.grab();
        state.ResumeTiming();
    }
}
BENCHMARK(PlainTextEdit_ScrollToEnd)->Unit(benchmark::kMillisecond)->Iterations(5);

void PlainTextEdit_ReplaceAll(benchmark::State& state) {
    QPlainTextEdit edit;
    edit.resize(800, 600);
    edit.show();
    int replaced = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile f(programFile());
        f.open(QIODevice::ReadOnly);
        edit.setPlainText(QString::fromLatin1(f.readAll()));
        edit.grab();
        state.ResumeTiming();
        replaced = 0;
        QTextDocument* doc = edit.document();
        QTextCursor cursor(doc);
        for (;;) {
            // The search starts at the cursor and does not wrap; a null cursor means no match is
            // left. A match comes back selected, so insertText replaces it and leaves the cursor
            // behind the new word, from where the next search goes on.
            cursor = doc->find("M08", cursor, QTextDocument::FindCaseSensitively | QTextDocument::FindWholeWords);
            if (cursor.isNull())
                break;
            cursor.insertText("M09");
            ++replaced;
        }
        edit.grab();
    }
    state.counters["replaced"] = replaced;
    state.counters["peak_MB"] = statusMegabytes("VmHWM:");
}
BENCHMARK(PlainTextEdit_ReplaceAll)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    // Without a chosen platform or an X display, Qt draws offscreen. The variable must be set
    // before QApplication is constructed, because that is when the platform plugin is loaded.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
