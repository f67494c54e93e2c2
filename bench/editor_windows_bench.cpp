// A 50 MB NC program of 2 million lines through the editor windows:
//   ControlLoad       the editing control's own load and first painted screen (the baseline);
//   WindowOpen        the same file opened through the window table: its checks, a new window and tab, the
//                     display settings, the first coloured screen and the caret position on the status line;
//                     the goal is within 1.2 times the baseline;
//   WindowOpen200MB   a 200 MB program (8 million lines) opened through the window table and painted, beside
//                     `cat` reading the same file (CatRead200MB); counters: the open's peak resident memory over
//                     the file's size (goal below 2.5) and the text's lines; goal below 3 s;
//   WindowScrollToEnd the window scrolled to its last line and painted;
//   WindowSend        the window's text sent line by line over a pseudo-terminal at full speed to the
//                     simulated machine in a process of its own, checked byte for byte; range(0) lines
//                     (2 000 000: the whole program; 200 000 for a quick rate). A send slower than 1 000 lines
//                     a second is stopped and reported as an error.
//   build/bin/editor_windows_bench --benchmark_filter='Control|WindowOpen|Scroll|WindowSend/200000'
#include "SimulatedMachineProcess.h"
#include "editor/EditorWindowHost.h"
#include "editor/EditorWindows.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/EditControl.h"
#include "platform/TermiosSerialPort.h"
#include "seriallink/PortLayer.h"
#include "support/RecordingMainWindow.h"
#include "support/TempProgramFolder.h"
#include "transmit/SendEngine.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTabWidget>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

using namespace lumvo;
using namespace std::chrono_literals;

namespace {

constexpr int Lines = 2'000'000;

// Every line a full block, padded to 25 bytes with CR LF.
QByteArray programBytes(int lines = Lines) {
    QByteArray bytes;
    bytes.reserve(qsizetype(lines) * 25);
    char line[64];
    for (int n = 1; n <= lines; ++n) {
        const int len = std::snprintf(line, sizeof line, "N%07d G01 X%03d.%d Y%02d.\r\n", n, n % 997, n % 10, n % 61);
        bytes.append(line, len);
    }
    return bytes;
}

struct Setup {
    test::TempProgramFolder folder;
    test::RecordingMainWindow mainWindow;
    QString path;
    Setup() {
        folder.write("big.nc", programBytes());
        path = folder.file("big.nc");
        programState().colourizeBlocks = true;
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

class Host final : public EditorWindowHost {
public:
    Host() {
        window.resize(800, 600);
        tabs = new QTabWidget(&window);
        tabs->addTab(new QWidget, QStringLiteral("Untitled1"));
        controls << new platform::EditControl(&window);
        controls[0]->widget()->resize(780, 560);
        window.show();
    }
    QTabWidget* tabStrip() override { return tabs; }
    platform::EditControl* editorControl(int index) const override { return controls.value(index); }
    platform::EditControl* loadEditorControl(int index) override {
        controls.resize(index + 1);
        controls[index] = new platform::EditControl(&window);
        controls[index]->widget()->resize(780, 560);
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

void ControlLoad(benchmark::State& state) {
    const QString path = setup().path;
    for (auto _ : state) {
        platform::EditControl edit;
        edit.widget()->resize(780, 560);
        edit.widget()->show();
        edit.SetHighlight(true);
        edit.LoadFromFile(path);
        edit.widget()->grab();
    }
}
BENCHMARK(ControlLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

void WindowOpen(benchmark::State& state) {
    const QString path = setup().path;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Host host;
            EditorWindows editors(host);
            editors.Form_Load();
            state.ResumeTiming();
            editors.openFileInNewWindow(path);
            editors.currentControl()->widget()->grab();
            editors.UpdatePos(editors.currentWindow());
            state.PauseTiming();
            if (setup().mainWindow.statusTexts.last() != QStringLiteral("Block 1 of 2000001 Pos 0"))
                state.SkipWithError("unexpected status line");
        }
        state.ResumeTiming();
    }
}
BENCHMARK(WindowOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

// The 200 MB program is written a piece at a time, so the bench process does not hold it; it is removed when
// the last bench that needs it is done.
constexpr int BigLines = 8'000'000;

QString bigProgram() {
    const QString path = setup().folder.file("big200.nc");
    if (QFile::exists(path))
        return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray piece;
    char line[64];
    for (int n = 1; n <= BigLines; ++n) {
        piece.append(line,
                     std::snprintf(line, sizeof line, "N%07d G01 X%03d.%d Y%02d.\r\n", n, n % 997, n % 10, n % 61));
        if (piece.size() >= (1 << 20) || n == BigLines) {
            file.write(piece);
            piece.clear();
        }
    }
    return path;
}

// Resident memory of this process in MB: now (VmRSS) or its peak (VmHWM).
double residentMb(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// The kernel starts the peak of resident memory afresh from what is resident now.
void resetPeakResident() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void WindowOpen200MB(benchmark::State& state) {
    const QString path = bigProgram();
    const double fileMb = double(QFile(path).size()) / (1024 * 1024);
    double peakOverFile = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Host host;
            EditorWindows editors(host);
            editors.Form_Load();
            const double before = residentMb("VmRSS:");
            resetPeakResident();
            state.ResumeTiming();
            editors.openFileInNewWindow(path);
            editors.currentControl()->widget()->grab();
            editors.UpdatePos(editors.currentWindow());
            state.PauseTiming();
            peakOverFile = std::max(peakOverFile, (residentMb("VmHWM:") - before) / fileMb);
            if (editors.currentControl()->LineCount() != BigLines + 1 ||
                editors.currentControl()->TextLength() != QFile(path).size())
                state.SkipWithError("the window does not hold the whole program");
        }
        state.ResumeTiming();
    }
    state.counters["file_MB"] = fileMb;
    state.counters["peak_over_file"] = peakOverFile;
}
BENCHMARK(WindowOpen200MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void CatRead200MB(benchmark::State& state) {
    const QString path = bigProgram();
    for (auto _ : state) {
        QProcess cat;
        cat.setStandardOutputFile(QProcess::nullDevice());
        cat.start(QStringLiteral("cat"), {path});
        if (!cat.waitForFinished(-1) || cat.exitCode() != 0)
            state.SkipWithError("cat failed");
    }
    QFile::remove(path);
}
BENCHMARK(CatRead200MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void WindowScrollToEnd(benchmark::State& state) {
    Host host;
    EditorWindows editors(host);
    editors.Form_Load();
    editors.openFileInNewWindow(setup().path);
    platform::EditControl& edit = *editors.currentControl();
    edit.widget()->grab();
    for (auto _ : state) {
        edit.SetFirstVisibleLine(edit.LineCount());
        edit.widget()->grab();
        state.PauseTiming();
        edit.SetFirstVisibleLine(1);
        edit.widget()->grab();
        state.ResumeTiming();
    }
}
BENCHMARK(WindowScrollToEnd)->Unit(benchmark::kMillisecond)->Iterations(5);

void WindowSend(benchmark::State& state) {
    const int lines = int(state.range(0));
    const QByteArray bytes = programBytes(lines);
    setup().folder.write("send.nc", bytes);
    const QString file = setup().folder.file("send.nc");
    // A send slower than a thousand lines a second is stopped and reported, not waited for.
    const auto limit = std::chrono::seconds(30 + lines / 1000);
    for (auto _ : state) {
        state.PauseTiming();
        Host host;
        EditorWindows editors(host);
        editors.Form_Load();
        editors.openFileInNewWindow(file);
        bench::MachineProcess machine;
        SaveSettingX("Machine1", "iBaudrate", "12");
        SaveSettingX("Machine1", "Handshaking", "0"); // the line at full speed: the window's work is measured
        auto port = makeSerialPort();
        PortLayer layer(*port);
        platform::EditControl hidden;
        SendEngine engine(*port, layer, hidden);
        QString path = file;
        int blocks = 0;
        bool overTime = false;
        QTimer stopper;
        stopper.setSingleShot(true);
        QObject::connect(&stopper, &QTimer::timeout, [&] {
            overTime = true;
            engine.cancel();
        });
        stopper.start(limit);
        const auto start = std::chrono::steady_clock::now();
        state.ResumeTiming();
        engine.sendTextBlock(path, true, *editors.currentEditor(), blocks);
        const bool all = !overTime && machine.waitForBytes(bytes.size(), 60s);
        state.PauseTiming();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        machine.stop();
        if (overTime)
            state.SkipWithError(("the send took longer than " + std::to_string(limit.count()) + " s").c_str());
        else if (!all || !machine.receivedExactly(bytes))
            state.SkipWithError("the machine did not receive the program byte for byte");
        state.counters["MB"] = double(bytes.size()) / (1024 * 1024);
        state.counters["lines_per_s"] = lines / wall;
        state.ResumeTiming();
    }
}
BENCHMARK(WindowSend)->Arg(30'000)->Arg(200'000)->Arg(Lines)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
