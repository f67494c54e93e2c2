/*
 * Runs the FTP server script as a child process over a temporary folder. The constructor waits for
 * the script's "PORT" line; without it the port stays 0, which is how started() knows. Files are
 * written and read directly on disk, not over FTP, so tests can prepare and check them
 * independently of the client.
 */
#include "FtpTestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

namespace lumvo::test {

namespace {
// Each server of a test process takes its own passive range; the process id spreads parallel test runs.
int nextPassiveBase() {
    static std::atomic<int> count{0};
    // Process id 1234 gives 8638 % 500 = 138, so its servers take 45520 and 45540 in turn; a third
    // one gets the first range again.
    return 40000 + int((QCoreApplication::applicationPid() * 7 % 500) * 40 + (count++ % 2) * 20);
}
} // namespace

FtpTestServer::FtpTestServer() : FtpTestServer(Options{}) {}

FtpTestServer::FtpTestServer(const Options& options) : options_(options) {
    QStringList arguments{QStringLiteral(LUMVO_FTP_SERVER_SCRIPT),
                          dir_.path(),
                          options.user,
                          options.password,
                          QStringLiteral("--passive"),
                          QString::number(nextPassiveBase())};
    if (!options.variant.isEmpty())
        arguments << QStringLiteral("--variant") << options.variant << QStringLiteral("--limit")
                  << QString::number(options.limit);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!process_.waitForStarted(10000))
        return;
    QByteArray line;
    // The line may arrive in pieces, so reading goes on until its end, or until 20 seconds pass
    // without output.
    while (!line.endsWith('\n') && process_.waitForReadyRead(20000))
        line += process_.readLine();
    if (line.startsWith("PORT "))
        port_ = line.mid(5).trimmed().toInt();
}

FtpTestServer::~FtpTestServer() {
    // The server has to be gone before the members are destroyed, because dir_ then deletes the
    // folder being served.
    if (process_.state() != QProcess::NotRunning) {
        process_.closeWriteChannel(); // the server ends when its input closes
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
}

void FtpTestServer::write(const QString& remotePath, const QByteArray& bytes) const {
    const QString path = dir_.path() + QLatin1Char('/') + remotePath;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QByteArray FtpTestServer::read(const QString& remotePath) const {
    QFile file(dir_.path() + QLatin1Char('/') + remotePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool FtpTestServer::exists(const QString& remotePath) const {
    return QFileInfo::exists(dir_.path() + QLatin1Char('/') + remotePath);
}

} // namespace lumvo::test
