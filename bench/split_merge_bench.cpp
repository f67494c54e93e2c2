// The program split and the file merge on generated data, each beside a shell tool doing the same cut or join:
// - the split of a 50 MB Receive All reception of 5 000 programs (start marker "O", the default strip rules,
//   which drop the "%" lines) beside `awk '/^O[0-9]/{close(f); f=substr($1,2)".TXT"} /%/{next} f{print > f}'`;
//   goal within 2x; awk's files are checked against the split's, name for name and byte for byte;
// - the merge of 200 files (50 MB) with "%" trimming beside `cat ... | tr -d '\032'`; goal within 2x.
#include "foundation/FileLines.h"
#include "nctools/FileMerge.h"
#include "nctools/ProgramSplit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int programs = 5000;
constexpr qint64 receptionSize = 50LL * 1024 * 1024;
constexpr int mergedFiles = 200;

// One program of about size bytes: a number line, numbered moves, M30.
QByteArray program(int number, qint64 size) {
    QByteArray text;
    text.reserve(size + 64);
    char line[96];
    text.append(line, std::snprintf(line, sizeof line, "O%04d (PART %d)\r\n", number, number));
    for (int n = 1; text.size() < size; ++n)
        text.append(line, std::snprintf(line, sizeof line, "N%d G01 X%.3f Y%.3f F%d\r\n", n * 5, n * 0.013, n * 0.007,
                                        100 + n % 300));
    text += "M30\r\n%\r\n";
    return text;
}

struct Data {
    QTemporaryDir dir;
    QString reception;
    QStringList mergeFiles;

    Data() {
        reception = dir.filePath(QStringLiteral("reception.TMP"));
        QFile out(reception);
        out.open(QIODevice::WriteOnly);
        out.write("%\r\n");
        for (int p = 1; p <= programs; ++p)
            out.write(program(p, receptionSize / programs));
        out.close();
        QDir().mkpath(dir.filePath(QStringLiteral("merge")));
        for (int f = 0; f < mergedFiles; ++f) {
            const QString path = dir.filePath(QStringLiteral("merge/%1.nc").arg(f, 3, 10, QLatin1Char('0')));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write("%\r\n" + program(f, receptionSize / mergedFiles) + "\x1a");
            mergeFiles << path;
        }
    }
    QString freshFolder(const char* name) const {
        const QString folder = dir.filePath(QLatin1String(name));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        return folder;
    }
};

Data& data() {
    static Data d;
    return d;
}

// Our split of the reception into folder; false when it failed or gave other than one part per program.
bool splitReception(const QString& folder) {
    lumvo::SplitOptions options;
    options.startMarker = "O";
    lumvo::ProgramSplitter splitter(options, folder, true);
    QString error;
    return lumvo::splitFileLines(splitter, data().reception, &error) && splitter.finish() &&
           splitter.parts().size() == programs;
}

// The files of a folder by name, with their bytes.
QMap<QString, QByteArray> folderFiles(const QString& folder) {
    QMap<QString, QByteArray> files;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files)) {
        QFile file(info.filePath());
        file.open(QIODevice::ReadOnly);
        files.insert(info.fileName(), file.readAll());
    }
    return files;
}

void Split(benchmark::State& state) {
    const QString folder = data().freshFolder("parts");
    for (auto _ : state)
        if (!splitReception(folder))
            state.SkipWithError("split failed");
    state.SetBytesProcessed(state.iterations() * receptionSize);
}

void SplitAwk(benchmark::State& state) {
    const QString folder = data().freshFolder("awk");
    for (auto _ : state) {
        QProcess awk;
        awk.setWorkingDirectory(folder);
        awk.start(
            QStringLiteral("awk"),
            {QStringLiteral("/^O[0-9]/{close(f); f=substr($1,2)\".TXT\"} /%/{next} f{print > f}"), data().reception});
        if (!awk.waitForFinished(-1) || awk.exitCode() != 0)
            state.SkipWithError("awk failed");
    }
    // awk must have made the files ours makes, byte for byte, or it did other work.
    const QString ours = data().freshFolder("awk-check");
    if (!splitReception(ours))
        state.SkipWithError("split failed");
    else if (folderFiles(folder) != folderFiles(ours))
        state.SkipWithError("awk's files differ from the split's");
    state.SetBytesProcessed(state.iterations() * receptionSize);
}

void Merge(benchmark::State& state) {
    const QString target = data().dir.filePath(QStringLiteral("merge.$$$"));
    for (auto _ : state) {
        QString error;
        if (!lumvo::mergeFiles(data().mergeFiles, target, lumvo::MergeOptions{}, &error))
            state.SkipWithError("merge failed");
    }
    state.SetBytesProcessed(state.iterations() * receptionSize);
}

void MergeCatTr(benchmark::State& state) {
    const QString target = data().dir.filePath(QStringLiteral("cat.out"));
    for (auto _ : state) {
        QProcess shell;
        shell.setStandardOutputFile(target);
        shell.start(
            QStringLiteral("sh"),
            QStringList{QStringLiteral("-c"), QStringLiteral("cat \"$@\" | tr -d '\\032'"), QStringLiteral("sh")} +
                data().mergeFiles);
        if (!shell.waitForFinished(-1) || shell.exitCode() != 0)
            state.SkipWithError("cat | tr failed");
    }
    state.SetBytesProcessed(state.iterations() * receptionSize);
}

BENCHMARK(Split)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SplitAwk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Merge)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MergeCatTr)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    data();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
