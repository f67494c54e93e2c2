// lumvo-ftp's transfers on loopback against the curl command line on the same local FTP server: a 50 MB
// direct upload and download, each run as the program runs (connect, the progress window offscreen, the
// transfer, disconnect), against `curl -T` and `curl -o` of the same file. Twenty runs each: compare the p50
// and the p95 (a slow run now and then is what an operator waits for, and a mean or median hides it).
// Outside the timed part, every run's target holds one byte before it and must hold the whole file after it,
// ours and curl's alike. Our download syncs the file to the disk before it replaces the target, which
// `curl -o` does not: BM_CurlSyncedDownload50MB is curl with that same work added, for a comparison at equal
// work beside the plain one. scripts/bench runs the series interleaved (--benchmark_enable_random_interleaving),
// so that the machine's other work falls on ours and curl's alike.
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "ftp/FtpMain.h"
#include "support/FtpTestServer.h"
#include "support/ScriptedPrompts.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lumvo;

namespace {

constexpr qsizetype fileSize = 50 * 1024 * 1024;

struct Setup {
    test::FtpTestServer server;
    QTemporaryDir dir;
    QString settings;
    QString local;
    QByteArray bytes;
    Setup() {
        settings = dir.path() + QStringLiteral("/lumvo-settings.ini");
        local = dir.path() + QStringLiteral("/BIG.NC");
        bytes = QByteArray(fileSize, Qt::Uninitialized);
        for (qsizetype i = 0; i < fileSize; ++i)
            bytes[i] = char((i * 131) >> 3);
        QFile file(local);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        server.write(QStringLiteral("BIG.NC"), bytes);
        programState().settingsFile = settings;
        const QString section = QStringLiteral("Machine1");
        SaveSettingX(section, QStringLiteral("ftp"), QStringLiteral("127.0.0.1"));
        SaveSettingX(section, QStringLiteral("port"), server.port());
        SaveSettingX(section, QStringLiteral("username"), server.options().user);
        SaveSettingX(section, QStringLiteral("password"), server.options().password);
        SaveSettingX(section, QStringLiteral("initialfolder"), QStringLiteral("/"));
        programState().settingsFile.clear();
    }
    // The target of the coming run holds one byte (the local file must exist for a download).
    void spoil(char direction) const {
        if (direction == 'U') {
            server.write(QStringLiteral("BIG.NC"), "x");
            return;
        }
        QFile file(local);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write("x");
    }
    bool landed(char direction) const {
        if (direction == 'U')
            return server.read(QStringLiteral("BIG.NC")) == bytes;
        QFile file(local);
        return file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
    }
    QString url() const { return QStringLiteral("ftp://127.0.0.1:%1/%2FBIG.NC").arg(server.port()); }
    QStringList curlArguments() const {
        return {QStringLiteral("-s"), QStringLiteral("--disable-epsv"), QStringLiteral("--ftp-skip-pasv-ip"),
                QStringLiteral("-u"), server.options().user + QLatin1Char(':') + server.options().password};
    }
};

Setup& setup() {
    static Setup instance;
    return instance;
}

void runLumvo(benchmark::State& state, char direction) {
    Setup& s = setup();
    if (!s.server.started()) {
        state.SkipWithError("the FTP server did not start");
        return;
    }
    test::ScriptedPrompts prompts;
    ftp::FtpProgramParts parts;
    parts.progressStartDelayMs = 0;
    const QString line = QStringLiteral("?%1?1?%2?%3?quiet").arg(s.local, QChar::fromLatin1(direction), s.settings);
    for (auto _ : state) {
        state.PauseTiming();
        s.spoil(direction);
        state.ResumeTiming();
        if (ftp::runFtpProgram({line}, parts) != 0)
            state.SkipWithError("the transfer failed");
        state.PauseTiming();
        if (!s.landed(direction))
            state.SkipWithError("the file did not arrive whole");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * fileSize);
}

void runCurl(benchmark::State& state, char direction) {
    Setup& s = setup();
    QStringList arguments = s.curlArguments();
    arguments << (direction == 'U' ? QStringLiteral("-T") : QStringLiteral("-o")) << s.local << s.url();
    for (auto _ : state) {
        state.PauseTiming();
        s.spoil(direction);
        state.ResumeTiming();
        QProcess curl;
        curl.start(QStringLiteral("curl"), arguments);
        if (!curl.waitForFinished(120000) || curl.exitCode() != 0)
            state.SkipWithError("curl failed");
        state.PauseTiming();
        if (!s.landed(direction))
            state.SkipWithError("curl's file did not arrive whole");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * fileSize);
}

// curl's download doing the work ours does beyond it: into a file beside the target, synced to the disk, then
// put in the target's place (an operator's program is never left half written or only in the page cache).
void runCurlSyncedDownload(benchmark::State& state) {
    Setup& s = setup();
    const QString part = s.local + QStringLiteral(".part");
    QStringList arguments = s.curlArguments();
    arguments << QStringLiteral("-o") << part << s.url();
    for (auto _ : state) {
        state.PauseTiming();
        s.spoil('D');
        state.ResumeTiming();
        QProcess curl;
        curl.start(QStringLiteral("curl"), arguments);
        if (!curl.waitForFinished(120000) || curl.exitCode() != 0)
            state.SkipWithError("curl failed");
        const int fd = ::open(QFile::encodeName(part).constData(), O_WRONLY);
        if (fd < 0 || ::fdatasync(fd) != 0 || ::close(fd) != 0 ||
            ::rename(QFile::encodeName(part).constData(), QFile::encodeName(s.local).constData()) != 0)
            state.SkipWithError("curl's file could not be synced and put in place");
        state.PauseTiming();
        if (!s.landed('D'))
            state.SkipWithError("curl's file did not arrive whole");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * fileSize);
}

void BM_LumvoUpload50MB(benchmark::State& state) {
    runLumvo(state, 'U');
}
void BM_CurlUpload50MB(benchmark::State& state) {
    runCurl(state, 'U');
}
void BM_LumvoDownload50MB(benchmark::State& state) {
    runLumvo(state, 'D');
}
void BM_CurlDownload50MB(benchmark::State& state) {
    runCurl(state, 'D');
}
void BM_CurlSyncedDownload50MB(benchmark::State& state) {
    runCurlSyncedDownload(state);
}

} // namespace

static double percentileOf(const std::vector<double>& runs, double p) {
    std::vector<double> sorted = runs;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size() - 1) + 0.5))];
}

#define FTP_BENCH(name)                                                                                                \
    BENCHMARK(name)                                                                                                    \
        ->Iterations(1)                                                                                                \
        ->Repetitions(20)                                                                                              \
        ->ComputeStatistics("p50", [](const std::vector<double>& v) { return percentileOf(v, 0.5); })                  \
        ->ComputeStatistics("p95", [](const std::vector<double>& v) { return percentileOf(v, 0.95); })                 \
        ->UseRealTime()                                                                                                \
        ->Unit(benchmark::kMillisecond)
FTP_BENCH(BM_LumvoUpload50MB);
FTP_BENCH(BM_CurlUpload50MB);
FTP_BENCH(BM_LumvoDownload50MB);
FTP_BENCH(BM_CurlDownload50MB);
FTP_BENCH(BM_CurlSyncedDownload50MB);

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("LUMVO_HOME", home.path().toLocal8Bit()); // the transfer log goes here, not to the operator's
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
