// One settings read on a settings file of 64 machine sections with 90 keys each. Every read goes to the
// file (nothing is cached), so this is what a dialog pays per key it loads.
//
// A settings file that begins with a long line (10 MB, the sections after it): the start of the real program,
// `lumvo "?1?S?<small file>"` against the simulated machine, from the process's start to the first byte at the
// machine, beside the same start without the long line (StartToFirstByte/10 and /0). Below it, engine-level:
// the main window's start-up pattern alone (64 machines, each read, written and read again while the writes
// are held) on that file.
#include "SimulatedMachineProcess.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct SettingsFixture {
    QTemporaryDir dir;
    SettingsFixture() {
        qputenv("LUMVO_HOME", QFile::encodeName(dir.path()));
        lumvo::programState().settingsFile = dir.path() + "/lumvo-settings.ini";
        QByteArray text = "[Settings]\nUseLanguageSupport=0\n";
        for (int m = 1; m <= 64; ++m) {
            text += "[Machine" + QByteArray::number(m) + "]\n";
            for (int k = 0; k < 90; ++k)
                text += "Key" + QByteArray::number(k) + "=value of key " + QByteArray::number(k) + "\n";
        }
        QFile f(lumvo::programState().settingsFile);
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
};

SettingsFixture& fixture() {
    static SettingsFixture f;
    return f;
}

void GetSettingX_LastMachineLastKey(benchmark::State& state) {
    fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(lumvo::GetSettingX("Machine64", "Key89", ""));
}
BENCHMARK(GetSettingX_LastMachineLastKey)->Unit(benchmark::kMicrosecond);

void GetSettingX_FirstMachine(benchmark::State& state) {
    fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(lumvo::GetSettingX("Machine1", "Key0", ""));
}
BENCHMARK(GetSettingX_FirstMachine)->Unit(benchmark::kMicrosecond);

void SaveSettingX_OneKey(benchmark::State& state) {
    fixture();
    int i = 0;
    for (auto _ : state)
        lumvo::SaveSettingX("Machine32", "Key45", ++i);
}
BENCHMARK(SaveSettingX_OneKey)->Unit(benchmark::kMicrosecond);

// The settings file of the program folder with megabytes of "x" and a line end put before its first line.
void prependLongLine(const QString& path, int megabytes) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray text = QByteArray(qsizetype(megabytes) << 20, 'x') + "\n" + file.readAll();
    file.close();
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
}

void StartToFirstByte(benchmark::State& state) {
    const QByteArray program = "%\nO1000\nG1 X1 Y1\nM30\n%\n";
    const QByteArray wire = QByteArray(program).replace("\n", "\r\n"); // the default profile ends lines CR LF
    const QString lumvo = QCoreApplication::applicationDirPath() + QStringLiteral("/lumvo");
    for (auto _ : state) {
        lumvo::bench::MachineProcess machine;
        lumvo::SaveSettingX("Settings", "RunBefore", "Yes");
        lumvo::SaveSettingX("Machine1", "Alias", "Lathe");
        if (state.range(0) > 0)
            prependLongLine(machine.folder.file("lumvo-settings.ini"), int(state.range(0)));
        const QString file = machine.folder.file("small.nc");
        machine.folder.write("small.nc", program);
        QProcess run;
        run.setProcessEnvironment(machine.folder.headlessProgramEnvironment());
        const auto start = std::chrono::steady_clock::now();
        run.start(lumvo, {"?1?S?" + file});
        const bool arrived = machine.waitForBytes(1, std::chrono::seconds(300));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        const bool ended = run.waitForFinished(300000) && run.exitStatus() == QProcess::NormalExit;
        if (!arrived || !ended || run.exitCode() != 0 || !machine.waitForBytes(wire.size(), std::chrono::seconds(60)) ||
            !machine.receivedExactly(wire))
            state.SkipWithError("the program did not send the file exactly");
    }
    state.counters["settings_MB"] = double(state.range(0));
}
BENCHMARK(StartToFirstByte)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// What the main window's start does with the settings of 64 machines, engine-level: read the alias, write it,
// read the visibility, all while the writes are held until the end of the start.
void HeldStartPattern_LongLine(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/lumvo-settings.ini";
    QByteArray text = QByteArray(qsizetype(state.range(0)) << 20, 'x') + "\n[Settings]\nRunBefore=Yes\n";
    for (int m = 1; m <= 64; ++m)
        text += "[Machine" + QByteArray::number(m) + "]\nWaitAfterSending=31\n";
    for (auto _ : state) {
        state.PauseTiming();
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        f.close();
        state.ResumeTiming();
        lumvo::platform::IniWriteHold hold(path);
        for (int m = 1; m <= 64; ++m) {
            const QString section = QStringLiteral("Machine%1").arg(m);
            if (!lumvo::platform::IniFile::read(path, section, "Alias"))
                lumvo::platform::IniFile::write(path, section, "Alias", section);
            benchmark::DoNotOptimize(lumvo::platform::IniFile::read(path, section, "Visible"));
        }
        if (!hold.commit() || lumvo::platform::IniFile::read(path, "Machine64", "Alias") != QString("Machine64"))
            state.SkipWithError("the held writes did not reach the file");
    }
}
BENCHMARK(HeldStartPattern_LongLine)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
