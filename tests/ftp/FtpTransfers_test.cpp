// The FTP program against a real FTP server on 127.0.0.1 (pyftpdlib), in-process through runFtpProgram.
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "ftp/FtpMain.h"
#include "ftp/FtpProgram.h"
#include "platform/CurlFtpClient.h"

#include "support/FakeFtpClient.h"
#include "support/FileSizeLimit.h"
#include "support/FtpTestServer.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace lumvo;
using namespace lumvo::ftp;
using test::FtpTestServer;

namespace {

// Repeats the values 0 to 255 in order, so everyByte(3) is 768 bytes. NUL, CR, LF and 0xFF are
// among them, which a transfer in text mode or through C strings would change.
QByteArray everyByte(int repeat = 1) {
    QByteArray bytes;
    for (int r = 0; r < repeat; ++r)
        for (int i = 0; i < 256; ++i)
            bytes.append(char(i));
    return bytes;
}

// Byte i is i * 31 + seed, cut to eight bits: seed 3 starts 3, 34, 65. As 31 is odd, all 256
// values come before the row repeats, and another seed gives other bytes at the same size. The
// loop fills the whole array, so it may start uninitialized.
QByteArray pattern(qsizetype size, char seed = 0) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed) & 0xff);
    return bytes;
}

// The browse window's side as the transfers see it: fixed selections, recorded lines.
class FakeBrowse final : public FtpBrowseLink {
public:
    QList<FtpRunFile> remoteSelection;
    QList<FtpRunFile> localSelection;
    QString folder;
    QStringList infoLines;
    QStringList statusTexts;
    // Counting the refreshes shows that a list is read again once per run and not once per file.
    int localListings = 0;
    int remoteRefreshes = 0;

    QList<FtpRunFile> selectedRemoteFiles() override { return remoteSelection; }
    QList<FtpRunFile> selectedLocalFiles() override { return localSelection; }
    QString localFolder() override { return folder; }
    void appendInfo(const QString& line) override { infoLines << line; }
    void setStatus(int, const QString& text) override { statusTexts << text; }
    void listLocalFiles() override { ++localListings; }
    void refreshRemote() override { ++remoteRefreshes; }
    QWidget* window() override { return nullptr; }
};

// Holds what the runs share: a temporary program folder with the settings, a local folder for the
// programs, scripted answers and a fake browse side. A test starts a server, writes its address
// with machine() and then runs the program through runDirect or runBrowse. GoogleTest builds a new
// fixture for each test, so no files or prompts carry over.
class FtpAgainstServer : public testing::Test {
protected:
    void SetUp() override {
        prompts.setDefaultAnswer(platform::Answer::Ok);
        settings = folder.file(QStringLiteral("lumvo-settings.ini"));
        // The path ends in a slash because the helpers and tests add file names straight to it.
        local = folder.root() + QStringLiteral("/local/");
        QDir().mkpath(local);
    }

    // Machine 1 on the server: alias "Mill-2", the given initial folder and mode.
    void machine(const FtpTestServer& server, const QString& initialFolder, bool passive,
                 const QString& password = {}) {
        // A failed assertion leaves this helper only; the test that called it goes on and is
        // marked as failed.
        ASSERT_TRUE(server.started());
        programState().settingsFile = settings;
        const QString section = QStringLiteral("Machine1");
        SaveSettingX(section, QStringLiteral("Alias"), QStringLiteral("Mill-2"));
        SaveSettingX(section, QStringLiteral("ftp"), QStringLiteral("127.0.0.1"));
        SaveSettingX(section, QStringLiteral("port"), server.port());
        SaveSettingX(section, QStringLiteral("username"), server.options().user);
        // An empty argument means the server's own password, so a test passes one only to make the
        // login fail.
        SaveSettingX(section, QStringLiteral("password"), password.isEmpty() ? server.options().password : password);
        SaveSettingX(section, QStringLiteral("initialfolder"), initialFolder);
        SaveSettingX(section, QStringLiteral("ftpPassive"),
                     passive ? QStringLiteral("134217728") : QStringLiteral("0"));
        SaveSettingX(section, QStringLiteral("SendExtension1"), QStringLiteral("NC"));
        // With the path cleared, the run has to take its settings file from the command line.
        programState().settingsFile.clear();
    }

    QString commandLine(const QString& file, char direction, bool quiet) const {
        return QStringLiteral("?%1?1?%2?%3").arg(file, QChar::fromLatin1(direction), settings) +
               (quiet ? QStringLiteral("?1") : QString());
    }

    int runDirect(const QString& file, char direction, bool quiet = false) {
        FtpProgramParts parts;
        // Without the start delay the transfer begins at once and the tests do not wait for the
        // progress window.
        parts.progressStartDelayMs = 0;
        return runFtpProgram({commandLine(file, direction, quiet)}, parts);
    }

    // A browse-mode run: after the connection, the given step runs with the fake browse side attached.
    int runBrowse(char direction, const std::function<void(FtpProgram&)>& step, bool quiet = false) {
        FtpProgramParts parts;
        parts.progressStartDelayMs = 0;
        // This callback stands in for the browse window and runs after the login. Its 0 becomes
        // the exit code, so runBrowse gives 0 even after a cancelled run, and the steps check the
        // RunOutcome themselves.
        parts.browseWindow = [&](FtpProgram& program) {
            program.browse = &browse;
            step(program);
            // Closing the connection also adds " > Server disconnected." to the information lines.
            program.disconnectFtp();
            return 0;
        };
        return runFtpProgram({commandLine(QStringLiteral("!"), direction, quiet)}, parts);
    }

    void writeLocal(const QString& name, const QByteArray& bytes) const {
        QFile file(local + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QByteArray readLocal(const QString& name) const {
        QFile file(local + name);
        // The marker keeps a file that cannot be opened apart from an empty one, which gives an
        // empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QByteArray log() const { return folder.read(QStringLiteral("lumvo.log")); }

    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    FakeBrowse browse;
    QString settings;
    QString local;
};

} // namespace

TEST_F(FtpAgainstServer, DirectUploadAndDownloadKeepEveryByteValuePassiveAndActive) {
    for (const bool passive : {true, false}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        FtpTestServer server;
        machine(server, QStringLiteral("/PROGRAMS"), passive);
        server.write(QStringLiteral("PROGRAMS/keep.txt"), "x");
        writeLocal(QStringLiteral("O1000.NC"), everyByte(3));
        EXPECT_EQ(runDirect(local + QStringLiteral("O1000.NC"), 'U'), 0);
        EXPECT_EQ(server.read(QStringLiteral("PROGRAMS/O1000.NC")), everyByte(3));

        // Download over a longer local file: it ends up exactly as long as the remote one.
        server.write(QStringLiteral("PROGRAMS/O2000.NC"), everyByte(1) + pattern(44));
        writeLocal(QStringLiteral("O2000.NC"), pattern(5000, 7));
        EXPECT_EQ(runDirect(local + QStringLiteral("O2000.NC"), 'D'), 0);
        EXPECT_EQ(readLocal(QStringLiteral("O2000.NC")), everyByte(1) + pattern(44));
        // Neither run is quiet, so each ends with a message, and the wording differs between
        // upload and download.
        EXPECT_EQ(prompts.texts(), QStringList({QStringLiteral("Files Transferred Successfully"),
                                                QStringLiteral("Data transfer completed.")}));
        prompts.clear();
    }
    // Both modes append to the same log, so the first two lines belong to the passive pass. The
    // folder is logged with a slash at its end although it was configured without one.
    const QList<QByteArray> lines = log().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("Mill 2 - FTP Upload to /PROGRAMS/ - " + QFile::encodeName(local) + "O1000.NC - "))
        << lines[0].constData();
    EXPECT_TRUE(lines[1].startsWith("Mill 2 - FTP Download from /PROGRAMS/ - ")) << lines[1].constData();
}

TEST_F(FtpAgainstServer, SizesAroundTheOldBlockSizeAndLargeFilesMoveWhole) {
    FtpTestServer server;
    machine(server, QStringLiteral("/"), true);
    // 9 MB and 5 bytes: a download handed to the disk in several steps while it arrives, the last one short.
    for (const qsizetype size : {qsizetype(0), qsizetype(452), qsizetype(1024), qsizetype(2048), qsizetype(2500),
                                 qsizetype(300000), qsizetype(9 * 1024 * 1024 + 5)}) {
        SCOPED_TRACE(size);
        const QString name = QStringLiteral("S%1.NC").arg(size);
        writeLocal(name, pattern(size, 3));
        // These runs are quiet, so the check after the loop can demand that no message at all
        // appeared.
        ASSERT_EQ(runDirect(local + name, 'U', true), 0);
        ASSERT_TRUE(server.exists(name));
        EXPECT_EQ(server.read(name), pattern(size, 3));
        // The server's copy gets other bytes of the same size, so a download that left the
        // uploaded file in place would be noticed.
        server.write(name, pattern(size, 9));
        ASSERT_EQ(runDirect(local + name, 'D', true), 0);
        EXPECT_EQ(readLocal(name), pattern(size, 9));
    }
    EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(FtpAgainstServer, NamesWithBlanksAndUrlCharactersReachTheRightFile) {
    FtpTestServer server;
    server.write(QStringLiteral("MY PROGS/keep"), "");
    machine(server, QStringLiteral("/MY PROGS"), true);
    // In an FTP URL "#" starts a fragment, "%" an escape and ";" a parameter, and the blank and
    // the umlaut are not allowed as they stand. Unless the name is encoded, the request would go
    // to another file.
    const QString name = QStringLiteral("PART 2 #%;\u00C4.NC");
    writeLocal(name, "first");
    EXPECT_EQ(runDirect(local + name, 'U', true), 0);
    EXPECT_EQ(server.read(QStringLiteral("MY PROGS/") + name), "first");
    server.write(QStringLiteral("MY PROGS/") + name, "second");
    EXPECT_EQ(runDirect(local + name, 'D', true), 0);
    EXPECT_EQ(readLocal(name), "second");
    EXPECT_TRUE(prompts.texts().isEmpty()) << prompts.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(FtpAgainstServer, RelativeInitialFolderUploadsBelowTheLoginFolder) {
    FtpTestServer server;
    server.write(QStringLiteral("PROGRAMS/keep.txt"), "x");
    machine(server, QStringLiteral("PROGRAMS"), true);
    writeLocal(QStringLiteral("O1000.NC"), "%\nO1000\nM30\n%\n");
    EXPECT_EQ(runDirect(local + QStringLiteral("O1000.NC"), 'U', true), 0);
    // The message comes even in a quiet run, but the upload goes on and ends with 0.
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Couldn't Find Initial Folder")});
    EXPECT_EQ(server.read(QStringLiteral("PROGRAMS/O1000.NC")), "%\nO1000\nM30\n%\n");
    // The server has already changed into PROGRAMS, so adding the relative folder once more would
    // aim at PROGRAMS/PROGRAMS.
    EXPECT_FALSE(server.exists(QStringLiteral("PROGRAMS/PROGRAMS")));
}

TEST_F(FtpAgainstServer, BrowseRunsOfTwoDownloadsAndThreeUploads) {
    FtpTestServer server;
    machine(server, QStringLiteral("/PROGRAMS"), false);
    server.write(QStringLiteral("PROGRAMS/O1000.NC"), pattern(3000, 1));
    server.write(QStringLiteral("PROGRAMS/O2000.NC"), pattern(10, 2));
    browse.folder = local;
    browse.remoteSelection = {{"O1000.NC", 3000}, {"O2000.NC", 10}};
    EXPECT_EQ(runBrowse('D', [](FtpProgram& program) { EXPECT_EQ(program.prepareDownload(), RunOutcome::Complete); }),
              0);
    EXPECT_EQ(readLocal(QStringLiteral("O1000.NC")), pattern(3000, 1));
    EXPECT_EQ(readLocal(QStringLiteral("O2000.NC")), pattern(10, 2));
    const QString o1 = local + QStringLiteral("O1000.NC"), o2 = local + QStringLiteral("O2000.NC");
    // The lines for collecting the files come first for the whole run, then three lines for each
    // file in the order of the selection. Downloads are listed with their full remote path, while
    // the uploads below show the bare name.
    EXPECT_EQ(browse.infoLines, QStringList({
                                    QStringLiteral(" > Collecting file information:"),
                                    QStringLiteral("1.) /PROGRAMS/O1000.NC"),
                                    QStringLiteral("2.) /PROGRAMS/O2000.NC"),
                                    QStringLiteral(" > Data Transfer..."),
                                    QStringLiteral(" > Downloading from: /PROGRAMS/O1000.NC, to: ") + o1,
                                    QStringLiteral(" > OK"),
                                    QStringLiteral(" > Data Transfer..."),
                                    QStringLiteral(" > Downloading from: /PROGRAMS/O2000.NC, to: ") + o2,
                                    QStringLiteral(" > OK"),
                                    QStringLiteral(" > Server disconnected."),
                                }));
    // The local list is read once for the two files.
    EXPECT_EQ(browse.localListings, 1);

    browse.infoLines.clear();
    for (const char* name : {"A.NC", "B.NC", "C.NC"})
        writeLocal(QString::fromLatin1(name), QByteArray(name).repeated(100));
    // Four characters repeated 100 times make the 400 bytes given here.
    browse.localSelection = {{"A.NC", 400}, {"B.NC", 400}, {"C.NC", 400}};
    EXPECT_EQ(runBrowse('U', [](FtpProgram& program) { EXPECT_EQ(program.prepareUpload(), RunOutcome::Complete); }), 0);
    for (const char* name : {"A.NC", "B.NC", "C.NC"})
        EXPECT_EQ(server.read(QStringLiteral("PROGRAMS/") + QLatin1String(name)), QByteArray(name).repeated(100));
    EXPECT_EQ(browse.infoLines.mid(0, 4),
              QStringList({QStringLiteral(" > Collecting file information:"), QStringLiteral("1.) A.NC"),
                           QStringLiteral("2.) B.NC"), QStringLiteral("3.) C.NC")}));
    EXPECT_EQ(browse.infoLines.count(QStringLiteral(" > OK")), 3);
    EXPECT_EQ(browse.remoteRefreshes, 1);
    // One log line per file: two downloads and three uploads.
    EXPECT_EQ(log().count("\r\n"), 5);
}

TEST_F(FtpAgainstServer, ALogThatCannotBeWrittenIsToldInTheInformationBoxAndTheFilesStillMove) {
    FtpTestServer server;
    machine(server, QStringLiteral("/PROGRAMS"), true);
    server.write(QStringLiteral("PROGRAMS/O1000.NC"), pattern(100, 3));
    // On Linux /dev/full can be opened, but each write to it fails with ENOSPC. The log therefore
    // fails while it is written and not already when it is opened.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), folder.file(QStringLiteral("lumvo.log"))));
    browse.folder = local;
    browse.remoteSelection = {{"O1000.NC", 100}};
    EXPECT_EQ(runBrowse('D', [](FtpProgram& program) { EXPECT_EQ(program.prepareDownload(), RunOutcome::Complete); }),
              0);
    EXPECT_EQ(readLocal(QStringLiteral("O1000.NC")), pattern(100, 3));
    // Filtering for the start of the text and comparing the whole list shows that the failure is
    // told once, with the system's own reason.
    EXPECT_EQ(
        browse.infoLines.filter(QStringLiteral("Transfer log")),
        QStringList{QStringLiteral(" > Transfer log not written: ") + QString::fromLocal8Bit(std::strerror(ENOSPC))});
    EXPECT_TRUE(browse.infoLines.contains(QStringLiteral(" > OK")));
}

TEST_F(FtpAgainstServer, CancelInTheSecondOfThreeDownloads) {
    // The second file is long enough at this rate that the cancel always lands inside it.
    FtpTestServer::Options slow;
    slow.variant = QStringLiteral("throttle");
    slow.limit = 100000;
    FtpTestServer server(slow);
    machine(server, QStringLiteral("/"), true);
    const QMap<QString, QByteArray> remote{{QStringLiteral("A.NC"), pattern(1000, 'A')},
                                           {QStringLiteral("B.NC"), pattern(400000, 'B')},
                                           {QStringLiteral("C.NC"), pattern(1000, 'C')}};
    for (auto file = remote.begin(); file != remote.end(); ++file)
        server.write(file.key(), file.value());
    // An older local copy shows whether a cancelled download touches the file it was meant to
    // replace.
    writeLocal(QStringLiteral("B.NC"), "old B");
    browse.folder = local;
    browse.remoteSelection = {{"A.NC", 1000}, {"B.NC", 400000}, {"C.NC", 1000}};

    // Cancel as soon as the second file's data have started to arrive.
    QTimer clicker;
    QStringList counters;
    // prepareDownload does not return before the run is over, so the click has to come from a
    // timer that fires while the run handles events.
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        QWidget* window = QApplication::activeModalWidget();
        // Until the progress window is the active modal one there is nothing to press, and the
        // next tick tries again.
        if (!window || window->objectName() != QLatin1String("frmProg"))
            return;
        const QString counter = window->findChild<QLabel*>(QStringLiteral("Label2"))->text();
        if (counter.isEmpty())
            return;
        // The timer sees the same text many times, so a counter is noted only when it changes.
        if (counters.isEmpty() || counters.last() != counter)
            counters << counter;
        // A value above zero means that bytes of the second file have arrived, so the cancel falls
        // inside a transfer and not between two.
        if (counter == QLatin1String("File #2 of 3") &&
            window->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->value() > 0) {
            window->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
            clicker.stop();
        }
    });
    clicker.start(2);
    EXPECT_EQ(runBrowse('D', [](FtpProgram& program) { EXPECT_EQ(program.prepareDownload(), RunOutcome::Cancelled); }),
              0);
    EXPECT_EQ(counters.last(), QStringLiteral("File #2 of 3"));
    EXPECT_FALSE(counters.contains(QStringLiteral("File #3 of 3")));
    EXPECT_EQ(readLocal(QStringLiteral("A.NC")), pattern(1000, 'A'));
    EXPECT_EQ(readLocal(QStringLiteral("B.NC")), "old B");
    EXPECT_EQ(readLocal(QStringLiteral("C.NC")), "<missing>");
    // The finished first file stays, the second keeps its old content, and no third name or
    // partial file shows up.
    EXPECT_EQ(QDir(local).entryList(QDir::Files), QStringList({QStringLiteral("A.NC"), QStringLiteral("B.NC")}));
    EXPECT_EQ(browse.infoLines.filter(QStringLiteral(" > OK")).size(), 1);
    EXPECT_TRUE(browse.infoLines.contains(QStringLiteral(" > Cancelled")));
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Transfer Cancelled")});
}

TEST_F(FtpAgainstServer, CutRetrLeavesTheOldLocalFileByteForByte) {
    FtpTestServer::Options cut;
    cut.variant = QStringLiteral("cut");
    FtpTestServer server(cut);
    machine(server, QStringLiteral("/"), true);
    server.write(QStringLiteral("O1000.NC"), pattern(4000, 5));
    // Size and seed differ from the remote file, so a partly replaced local file could not pass
    // for the old one.
    writeLocal(QStringLiteral("O1000.NC"), pattern(777, 6));
    QFile::setPermissions(local + QStringLiteral("O1000.NC"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // The server breaks off the transfer, and the run must end with 1 even though it is quiet.
    EXPECT_EQ(runDirect(local + QStringLiteral("O1000.NC"), 'D', true), 1);
    EXPECT_EQ(readLocal(QStringLiteral("O1000.NC")), pattern(777, 6));
    // Hidden files are listed too, so a temporary file with a leading dot would be found if it
    // were left behind.
    EXPECT_EQ(QDir(local).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("O1000.NC")});
    // Quiet or not, a file that did not arrive whole is reported.
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Transfer Incomplete\nO1000.NC")});
}

// A download the disk takes only in part (a file-size limit here, a full disk alike) names the system's reason.
TEST_F(FtpAgainstServer, ADownloadTheDiskCannotTakeNamesTheSystemsReason) {
    FtpTestServer server;
    machine(server, QStringLiteral("/"), true);
    server.write(QStringLiteral("O1000.NC"), pattern(300'000, 7));
    browse.folder = local;
    browse.remoteSelection = {{"O1000.NC", 300'000}};
    {
        // The limit lies below the file's 300,000 bytes, so the write fails partway with EFBIG. It
        // holds for this block only and is lifted before the checks.
        const test::FileSizeLimit limit(100'000);
        EXPECT_EQ(runBrowse('D', [](FtpProgram& program) { program.prepareDownload(); }), 0);
    }
    EXPECT_TRUE(browse.infoLines.contains(QStringLiteral(" > Failed: ") + QString::fromLocal8Bit(std::strerror(EFBIG))))
        << qPrintable(browse.infoLines.join('\n'));
    // There was no such file before, so none may remain, not even the part that fitted.
    EXPECT_EQ(readLocal(QStringLiteral("O1000.NC")), "<missing>");
}

TEST_F(FtpAgainstServer, DownloadKeepsTheTargetsMode) {
    FtpTestServer server;
    machine(server, QStringLiteral("/"), true);
    server.write(QStringLiteral("O1000.NC"), "new");
    writeLocal(QStringLiteral("O1000.NC"), "old");
    // The group may read and others may not. The two user flags are there because Qt reports the
    // running user's rights beside the owner's, and the comparison below needs both.
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadUser | QFile::WriteUser;
    QFile::setPermissions(local + QStringLiteral("O1000.NC"), mode);
    EXPECT_EQ(runDirect(local + QStringLiteral("O1000.NC"), 'D', true), 0);
    EXPECT_EQ(readLocal(QStringLiteral("O1000.NC")), "new");
    EXPECT_EQ(QFile::permissions(local + QStringLiteral("O1000.NC")), mode);
}

// One server goes through several failures in turn. The prompts are emptied between them, and
// machine() is called again to point Machine1 at another folder or password.
TEST_F(FtpAgainstServer, RefusalsAndFailures) {
    FtpTestServer server;
    server.write(QStringLiteral("locked/O1000.NC"), "machine's own");
    machine(server, QStringLiteral("/locked"), true);
    writeLocal(QStringLiteral("O1000.NC"), "new program");
    EXPECT_EQ(runDirect(local + QStringLiteral("O1000.NC"), 'U', true), 1);
    // The quiet mark does not hold back a refusal by the server, and the program already stored
    // there keeps its content.
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Can't Create This File On The CNC Machine")});
    EXPECT_EQ(server.read(QStringLiteral("locked/O1000.NC")), "machine's own");
    prompts.clear();

    // A selected local file that vanished before the run: the machine's program of that name stays.
    machine(server, QStringLiteral("/"), true);
    server.write(QStringLiteral("GONE.NC"), "machine's own");
    server.write(QStringLiteral("HERE.NC"), "old");
    writeLocal(QStringLiteral("HERE.NC"), "new");
    browse.folder = local;
    browse.localSelection = {{"GONE.NC", 10}, {"HERE.NC", 3}};
    // A missing local file fails alone: HERE.NC is still sent, and the message names the one that
    // was not.
    EXPECT_EQ(runBrowse('U', [](FtpProgram& program) { EXPECT_EQ(program.prepareUpload(), RunOutcome::Incomplete); }),
              0);
    EXPECT_EQ(server.read(QStringLiteral("GONE.NC")), "machine's own");
    EXPECT_EQ(server.read(QStringLiteral("HERE.NC")), "new");
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Transfer Incomplete\nGONE.NC")});
    prompts.clear();

    // A remote file that is not there ends the download run at once.
    browse.remoteSelection = {{"NOPE.NC", 10}, {"HERE.NC", 3}};
    // HERE.NC exists on the server but is not fetched after NOPE.NC fails. That is Stopped, unlike
    // the upload above, which goes on and ends as Incomplete.
    EXPECT_EQ(runBrowse('D', [](FtpProgram& program) { EXPECT_EQ(program.prepareDownload(), RunOutcome::Stopped); }),
              0);
    EXPECT_EQ(prompts.seen().at(0).title, QStringLiteral("Problem with your URL"));
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Can't open file path!")});
    EXPECT_TRUE(browse.infoLines.contains(QStringLiteral(" > Can't open file path! Request canceled!")));
    EXPECT_FALSE(QFile::exists(local + QStringLiteral("NOPE.NC")));
    prompts.clear();

    // A wrong password.
    machine(server, QStringLiteral("/"), true, QStringLiteral("wrong-Pw-771"));
    EXPECT_EQ(runDirect(local + QStringLiteral("HERE.NC"), 'U'), 1);
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Can't Connect To CNC Server")});
    EXPECT_EQ(prompts.seen().at(0).title, QStringLiteral("ftp"));

    // Neither password, accepted or refused, reached an information line or a message.
    for (const QString& text : browse.infoLines + browse.statusTexts + prompts.texts()) {
        EXPECT_FALSE(text.contains(server.options().password)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("wrong-Pw-771"))) << text.toStdString();
    }
}

TEST_F(FtpAgainstServer, ListingsInUnixAndDosForm) {
    // The server sends the same folder once in Unix and once in DOS form, and the results must be
    // equal.
    for (const char* variant : {"", "dos"}) {
        SCOPED_TRACE(variant);
        FtpTestServer::Options options;
        options.variant = QString::fromLatin1(variant);
        FtpTestServer server(options);
        server.write(QStringLiteral("P/O1000.NC"), pattern(2500));
        server.write(QStringLiteral("P/PART 2.NC"), "x");
        server.write(QStringLiteral("P/O1000.NCX"), "x");
        server.write(QStringLiteral("P/SUB/x.NC"), "x");
        machine(server, QStringLiteral("/P"), true);
        platform::CurlFtpClient client;
        // This test uses FtpProgram without runFtpProgram, so no command line names the settings
        // file and it is set by hand until the listing is done.
        programState().settingsFile = settings;
        FtpProgram program({}, client);
        program.values.ftpMachineSection = QStringLiteral("Machine1");
        ASSERT_TRUE(program.connectToCnc());
        EXPECT_EQ(program.remoteFolder, "/P/");
        EXPECT_EQ(program.remotePattern, "/P/*.*");
        const RemoteListing listing = program.listRemote(program.remoteFolder, QStringLiteral("*.NC"));
        programState().settingsFile.clear();
        ASSERT_TRUE(listing.ok);
        ASSERT_EQ(listing.folders.size(), 1);
        EXPECT_EQ(listing.folders[0].name, "SUB");
        QStringList names;
        for (const auto& file : listing.files)
            names << QString::fromLatin1(file.name) + QLatin1Char('=') + QString::number(file.size);
        // Servers need not list files in a set order, so the names are sorted before they are
        // compared. O1000.NCX is missing because the filter covers the whole name.
        names.sort();
        EXPECT_EQ(names, QStringList({QStringLiteral("O1000.NC=2500"), QStringLiteral("PART 2.NC=1")}));
        EXPECT_TRUE(prompts.texts().isEmpty());
    }
}

TEST(FtpConnection, InitialFolderCases) {
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    prompts.setDefaultAnswer(platform::Answer::Ok);
    programState().settingsFile = folder.file(QStringLiteral("lumvo-settings.ini"));
    // The two folders have different sources. For "/programs" remoteFolder keeps the configured
    // spelling, while the pattern takes the server's "/PROGRAMS/". The relative "PROGRAMS" is
    // entered by the server but does not match its absolute reply, so the message comes and
    // remoteFolder falls back to "/". "/NOWHERE" leaves both at the root.
    const struct {
        const char* configured;
        const char* remoteFolder;
        const char* pattern;
        bool message;
    } cases[] = {
        {"", "/", "/*.*", false},
        {"/programs", "/programs/", "/PROGRAMS/*.*", false},
        {"PROGRAMS", "/", "/PROGRAMS/*.*", true},
        {"/NOWHERE", "/", "/*.*", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configured);
        SaveSettingX(QStringLiteral("Machine1"), QStringLiteral("initialfolder"), QString::fromLatin1(c.configured));
        SaveSettingX(QStringLiteral("Machine1"), QStringLiteral("password"), QStringLiteral("pw-Zq9"));
        test::FakeFtpClient client;
        client.folders = {"/", "/PROGRAMS/"};
        FtpProgramValues values;
        values.ftpMachineSection = QStringLiteral("Machine1");
        FtpProgram program(values, client);
        prompts.clear();
        // A folder that is not found is told to the user but does not fail the connection.
        ASSERT_TRUE(program.connectToCnc());
        EXPECT_EQ(program.remoteFolder, c.remoteFolder);
        EXPECT_EQ(program.remotePattern, c.pattern);
        EXPECT_EQ(prompts.texts(),
                  c.message ? QStringList{QStringLiteral("Couldn't Find Initial Folder")} : QStringList{});
        EXPECT_TRUE(client.lastLogin.passive); // the default flags
        // No port has been saved yet, so the default applies; the key is written only after the
        // loop.
        EXPECT_EQ(client.lastLogin.port, 21);
        EXPECT_EQ(client.lastLogin.password, QStringLiteral("pw-Zq9"));
    }
    // A port no server can have, and a client that cannot start.
    SaveSettingX(QStringLiteral("Machine1"), QStringLiteral("port"), QStringLiteral("70000"));
    test::FakeFtpClient client;
    FtpProgramValues values;
    values.ftpMachineSection = QStringLiteral("Machine1");
    FtpProgram program(values, client);
    prompts.clear();
    EXPECT_FALSE(program.connectToCnc());
    EXPECT_TRUE(client.requests.isEmpty());
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Can't Connect To CNC Server")});
    // A valid port is saved first, so the next failure can only come from the client. Its text
    // says "Couldn't", where the refused port said "Can't".
    SaveSettingX(QStringLiteral("Machine1"), QStringLiteral("port"), QStringLiteral("2121"));
    client.connectOutcome = platform::FtpConnectResult::Outcome::NoHandle;
    prompts.clear();
    EXPECT_FALSE(program.connectToCnc());
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Couldn't Connect To CNC Server")});
    EXPECT_EQ(prompts.seen().at(0).icon, platform::Icon::Critical);
}
