// One settings read on a settings file of 64 machine sections with 90 keys each. Every read goes to the
// file (nothing is cached), so this is what a dialog pays per key it loads.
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
