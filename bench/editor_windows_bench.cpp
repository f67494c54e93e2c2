// A 50 MB NC program of 2 million lines through the editor windows:
//   ControlLoad       the editing control's own load and first painted screen (the baseline);
//   WindowOpen        the same file opened through the window table: its checks, a new window and tab, the
//                     display settings, the first coloured screen and the caret position on the status line;
//                     the goal is within 1.2 times the baseline;
//   WindowScrollToEnd the window scrolled to its last line and painted;
//   WindowSend        the window's text sent line by line over a pseudo-terminal at full speed to the
//                     simulated machine in a process of its own, checked byte for byte; range(0) lines
//                     (2 000 000: the whole program; 200 000 for a quick rate). A send slower than 1 000 lines
//                     a second is stopped and reported as an error.
//   build/bin/editor_windows_bench --benchmark_filter='Control|WindowOpen|Scroll|WindowSend/200000'
#include "SimulatedMachineProcess.h"
#include "editor/ui/EditorWindowHost.h"
#include "editor/ui/EditorWindows.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/TermiosSerialPort.h"
#include "platform/ui/EditControl.h"
#include "seriallink/PortLayer.h"
#include "support/RecordingMainWindow.h"
#include "support/TempProgramFolder.h"
#include "transmit/SendEngine.h"

#include <QApplication>
#include <QFile>
#include <QTabWidget>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstdio>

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
        state.ResumeTiming();
        engine.sendTextBlock(path, true, *editors.currentEditor(), blocks);
        const bool all = !overTime && machine.waitForBytes(bytes.size(), 60s);
        state.PauseTiming();
        // The line time by the machine's clock, first to last byte received: neither the port's opening nor the
        // wait above (the machine writes what it received every 50 ms) is the window's work.
        const double lineSeconds = machine.stop();
        if (overTime)
            state.SkipWithError(("the send took longer than " + std::to_string(limit.count()) + " s").c_str());
        else if (!all || !machine.receivedExactly(bytes))
            state.SkipWithError("the machine did not receive the program byte for byte");
        state.counters["MB"] = double(bytes.size()) / (1024 * 1024);
        state.counters["lines_per_s"] = lines / lineSeconds;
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
