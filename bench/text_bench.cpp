// Replace-all on whole NC program texts: the end-of-block of every line replaced, with progress on the status
// line. The time per byte must stay the same from 1 MB to 5 MB (no quadratic growth).
#include "foundation/MainWindowLink.h"
#include "foundation/modText.h"
#include "platform/Services.h"

#include <QCoreApplication>
#include <QString>
#include <benchmark/benchmark.h>

namespace {

class CountingStatusLine final : public lumvo::MainWindowLink {
public:
    void statusbar(const QString&) override { ++updates; }
    void handleHelpKey(const QString&, int, int, const QString&) override {}
    void hideFindWindow() override {}
    QString statusText() const override { return {}; }
    void restoreStatusText(const QString&) override {}
    void setToolStripPageEnabled(int, bool) override {}
    QString OpenCNCFile(const QString&, const QString&, lumvo::FileDialogUse) override { return {}; }
    void writeLogFile(const QString&) override {}
    long updates = 0;
};

// A program of the given size in characters, 25 characters per line ending CR LF.
QString programText(qsizetype size) {
    QString text;
    text.reserve(size);
    for (int n = 1; text.size() < size; ++n)
        text += QStringLiteral("N%1G1X12.5Y-3.25F400\r\n").arg(n % 100000, 5, 10, QLatin1Char('0'));
    return text;
}

void ReplaceAllText_EndOfBlock(benchmark::State& state) {
    const QString text = programText(state.range(0));
    const qsizetype lines = text.count(QStringLiteral("\r\n"));
    CountingStatusLine statusLine;
    lumvo::platform::services().mainWindow = &statusLine;
    for (auto _ : state)
        benchmark::DoNotOptimize(lumvo::replaceAllText(text, QStringLiteral("\r\n"), QStringLiteral("\n")));
    lumvo::platform::services().mainWindow = nullptr;
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
    state.counters["replacements"] = double(lines);
    state.counters["status_updates"] = double(statusLine.updates) / double(state.iterations());
}
BENCHMARK(ReplaceAllText_EndOfBlock)->Arg(1 << 20)->Arg(5 << 20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
