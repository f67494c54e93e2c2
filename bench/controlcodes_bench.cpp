// The senders parse headers and trailers and translate every line for an EIA machine, so both run once per
// line or chunk of a send.
#include "machines/ControlCodeList.h"
#include "machines/EiaCodeTable.h"

#include <QByteArrayList>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A 200-item list mixing single codes, repeats and pauses.
void ParseIntoString_200Items(benchmark::State& state) {
    QStringList items;
    for (int i = 0; items.size() < 200; ++i) {
        if (i % 10 == 0)
            items << QStringLiteral("!250");
        else if (i % 5 == 0)
            items << QStringLiteral("#20") << QString::number(i % 128);
        else
            items << QString::number(i % 256);
    }
    const QString list = items.mid(0, 200).join(',');
    for (auto _ : state)
        benchmark::DoNotOptimize(lumvo::ParseIntoString(list));
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(ParseIntoString_200Items);

// 1 MB of program text in 80-byte lines, translated line by line as a send does.
void returnEIA_1MBIn80ByteLines(benchmark::State& state) {
    QTemporaryDir dir;
    QByteArray file = "[Ascii2Eia]\n";
    for (int c = 32; c < 127; ++c)
        file += QByteArray::number(c) + '=' + QByteArray::number((c * 7) % 128) + '\n';
    file += "10=128\n";
    QFile out(dir.filePath("codeset.eia"));
    out.open(QIODevice::WriteOnly);
    out.write(file);
    out.close();
    lumvo::EiaCodeTable table;
    lumvo::DimConversions(table, "Ascii2Eia", out.fileName());

    QByteArrayList lines;
    const QByteArray line = QByteArray("N0010 G01 X123.456 Y-78.901 Z-2.5 F1200. S3000 M03 (FINISH PASS WITH TOOL 12)")
                                .leftJustified(78, ' ', true) +
                            "\r\n";
    for (qsizetype total = 0; total < 1024 * 1024; total += line.size())
        lines << line;
    for (auto _ : state)
        for (const QByteArray& l : lines)
            benchmark::DoNotOptimize(lumvo::returnEIA(table, l));
    state.SetBytesProcessed(state.iterations() * qsizetype(lines.size()) * line.size());
}
BENCHMARK(returnEIA_1MBIn80ByteLines)->Unit(benchmark::kMillisecond);

// Loading one section of the shipped code-set file, once per send or reception to an EIA machine.
void DimConversions_ShippedCodeSet(benchmark::State& state) {
    QTemporaryDir dir;
    qputenv("LUMVO_HOME", QFile::encodeName(dir.path()));
    lumvo::EiaCodeTable table;
    for (auto _ : state)
        benchmark::DoNotOptimize(lumvo::DimConversions(table, "Ascii2Eia"));
}
BENCHMARK(DimConversions_ShippedCodeSet)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
