// The file search's walk over a generated tree of 50 000 files in 5 000 folders, 10 000 of them matching
// "*.nc" (half of those in capitals), beside `find DIR -type f -iname '*.nc' -not -path '*/.*'` on the same
// tree. The walk lets events through on its time slice as it does in the window. Goal: within 5x of find.
#include "compare/FileSearch.h"
#include "platform/EventYield.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace lumvo::compare;

// 100 folders of 49 subfolders each (5 000 folders with the top ones); 10 files per folder, 2 of them NC
// programs.
QString tree() {
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        const char* names[] = {"O%1.nc",  "O%1.NC",  "O%1.txt", "O%1.bak", "notes%1",
                               "O%1.tap", "O%1.min", "O%1.eia", "O%1.iso", "O%1.h"};
        int n = 0;
        for (int top = 0; top < 100; ++top) {
            for (int sub = 0; sub < 50; ++sub) {
                const QString folder = sub == 0 ? QStringLiteral("%1/m%2").arg(dir.path()).arg(top)
                                                : QStringLiteral("%1/m%2/p%3").arg(dir.path()).arg(top).arg(sub);
                QDir().mkpath(folder);
                for (const char* name : names) {
                    QFile file(folder + QLatin1Char('/') + QString::fromLatin1(name).arg(++n));
                    file.open(QIODevice::WriteOnly);
                }
            }
        }
    }
    return dir.path();
}

void Walk(benchmark::State& state) {
    const QString start = tree();
    int found = 0;
    for (auto _ : state) {
        FileSearch search(*SearchPattern::parse(QStringLiteral("*.nc")));
        search.letEventsRun = [] { lumvo::platform::yieldEvents(); };
        search.found = [&found](const QString&) { ++found; };
        found = 0;
        search.run(start);
    }
    state.counters["found"] = found;
}

void Find(benchmark::State& state) {
    const QString start = tree();
    for (auto _ : state) {
        QProcess find;
        find.setStandardOutputFile(QProcess::nullDevice());
        find.start(QStringLiteral("find"),
                   {start, QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("-iname"),
                    QStringLiteral("*.nc"), QStringLiteral("-not"), QStringLiteral("-path"), QStringLiteral("*/.*")});
        find.waitForFinished(-1);
    }
}

BENCHMARK(Walk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Find)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
