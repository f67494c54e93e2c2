// The transfer runs' own rules, on a fake client.
#include "ftp/FtpProgram.h"

#include "support/FakeFtpClient.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace {
// A progress window stand-in that presses Cancel when a given counter text appears.
class CancellingView final : public lumvo::ftp::TransferProgressView {
public:
    // The view keeps a reference, so the program must outlive it. With an empty text in at, the
    // cancel can only come on an empty counter text.
    CancellingView(lumvo::ftp::FtpProgram& program, QString at) : program_(program), at_(std::move(at)) {}
    QStringList counters;
    void setFileText(const QString&) override {}
    void setCounterText(const QString& text) override {
        counters << text;
        // uploadFiles calls this while it runs, so the request arrives in the middle of the run,
        // as a click on the button would.
        if (text == at_)
            program_.requestCancel();
    }
    void setFileBar(qint64, qint64) override {}
    void setRunBar(qint64, qint64) override {}
    void setCancelEnabled(bool) override {}

private:
    lumvo::ftp::FtpProgram& program_;
    QString at_;
};
} // namespace

// The cancel is asked for when the counter shows the second file. The put of B.NC is still sent,
// C.NC is not, and the run ends as Cancelled. The message appears although showFinalMessage is
// false, since that switch covers just the message of success.
TEST(FtpRuns, QuietUploadCancelStillSaysSo) {
    lumvo::test::TempProgramFolder folder;
    lumvo::test::ScriptedPrompts prompts;
    prompts.setDefaultAnswer(lumvo::platform::Answer::Ok);
    // Each file holds its own name, four bytes, which matches the sizes given to the run.
    for (const char* name : {"A.NC", "B.NC", "C.NC"})
        folder.write(QString::fromLatin1(name), name);
    lumvo::test::FakeFtpClient client;
    // The client is connected directly and not through connectToCnc, so the remote folder is set
    // by hand below. The fake client records this call, which is why the expected requests begin
    // with it.
    client.connect({}, "/");
    lumvo::ftp::FtpProgramValues values;
    values.commandFile = QStringLiteral("!");
    values.showFinalMessage = false;
    lumvo::ftp::FtpProgram program(values, client);
    program.remoteFolder = "/P/";
    struct : lumvo::ftp::FtpBrowseLink {
        QString folder;
        QList<lumvo::ftp::FtpRunFile> selectedRemoteFiles() override { return {}; }
        QList<lumvo::ftp::FtpRunFile> selectedLocalFiles() override { return {}; }
        QString localFolder() override { return folder; }
        void appendInfo(const QString&) override {}
        void setStatus(int, const QString&) override {}
        void listLocalFiles() override {}
        void refreshRemote() override {}
        QWidget* window() override { return nullptr; }
    } browse;
    browse.folder = folder.home() + QLatin1Char('/');
    program.browse = &browse;
    lumvo::ftp::FtpRun run;
    run.upload = true;
    run.files = {{"A.NC", 4}, {"B.NC", 4}, {"C.NC", 4}};
    CancellingView view(program, QStringLiteral("File Number 2 of 3"));
    EXPECT_EQ(program.uploadFiles(run, view), lumvo::ftp::RunOutcome::Cancelled);
    EXPECT_EQ(client.requests, QStringList({QStringLiteral("connect  /"), QStringLiteral("put /P/A.NC"),
                                            QStringLiteral("put /P/B.NC")}));
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("User Cancelled")});
}

// An FTP command ends at its line end, so the rest of this name would reach the server as a
// command of its own. The file is refused before a request is made, the run goes on with B.NC, and
// the outcome is Incomplete.
TEST(FtpRuns, ALocalNameWithALineEndIsRefusedBeforeAnyCommand) {
    lumvo::test::TempProgramFolder folder;
    lumvo::test::ScriptedPrompts prompts;
    prompts.setDefaultAnswer(lumvo::platform::Answer::Ok);
    // Unix file systems allow CR and LF in names, so such a file can really lie in the folder.
    folder.write(QStringLiteral("A\r\nDELE B.NC"), "a");
    folder.write(QStringLiteral("B.NC"), "b");
    lumvo::test::FakeFtpClient client;
    client.connect({}, "/");
    // The connection is taken off the record, so the list below must hold the single put.
    client.requests.clear();
    lumvo::ftp::FtpProgramValues values;
    values.commandFile = QStringLiteral("!");
    lumvo::ftp::FtpProgram program(values, client);
    program.remoteFolder = "/";
    struct : lumvo::ftp::FtpBrowseLink {
        QString folder;
        QStringList lines;
        QList<lumvo::ftp::FtpRunFile> selectedRemoteFiles() override { return {}; }
        QList<lumvo::ftp::FtpRunFile> selectedLocalFiles() override { return {}; }
        QString localFolder() override { return folder; }
        void appendInfo(const QString& line) override { lines << line; }
        void setStatus(int, const QString&) override {}
        void listLocalFiles() override {}
        void refreshRemote() override {}
        QWidget* window() override { return nullptr; }
    } browse;
    browse.folder = folder.home() + QLatin1Char('/');
    program.browse = &browse;
    lumvo::ftp::FtpRun run;
    run.upload = true;
    run.files = {{"A\r\nDELE B.NC", 1}, {"B.NC", 1}};
    CancellingView view(program, QString());
    EXPECT_EQ(program.uploadFiles(run, view), lumvo::ftp::RunOutcome::Incomplete);
    EXPECT_EQ(client.requests, QStringList{QStringLiteral("put /B.NC")});
    EXPECT_TRUE(browse.lines.contains(QStringLiteral(" > Failed: the file name holds a line end")));
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Transfer Incomplete\nA\r\nDELE B.NC")});
}
