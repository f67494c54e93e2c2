/*
 * Feeds command lines, settings keys and file names to the FTP program's small decision functions
 * and compares the results with tables of expected values. A line is parsed into FtpProgramValues;
 * from these follow the machine's section, the file filter and the name of the transfer log. Two
 * tests go further and drive FtpProgram and runFtpProgram with a fake client, so no server is
 * needed. Machine keys are saved into the file that programState().settingsFile names, and this
 * path must be set before the saves.
 */
#include "foundation/ProgramState.h"
#include "foundation/TransferLog.h"
#include "foundation/modIniStorage.h"
#include "ftp/FtpCommandLine.h"
#include "ftp/FtpMachineKeys.h"
#include "ftp/FtpMain.h"
#include "ftp/FtpProgram.h"

#include "support/FakeFtpClient.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/VirtualClock.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace lumvo;
using namespace lumvo::ftp;
using Outcome = ParsedCommandLine::Outcome;

TEST(FtpCommandLine, FieldsModesAndFailures) {
    struct Case {
        const char* line;
        Outcome outcome;
        const char* file;
        const char* section;
        int direction;
        const char* settings;
        bool finalMessage;
    };
    // Question marks split the line: text before the first is dropped, then come file, machine
    // number, direction, settings path and an optional last field.
    // "?/nc/O1000.NC?3?U?/s/lumvo-settings.ini?1" gives Machine3, direction 0 and no final
    // message; the last mark alone already turns that message off. The number is kept as text, so
    // 03 gives Machine03. Three marks or none are Invalid, while four marks with an unknown or
    // lower-case direction letter end silently.
    const Case cases[] = {
        {"/opt/lumvo-ftp?!?3?D?/home/op/lumvo-settings.ini", Outcome::Run, "!", "Machine3", 1,
         "/home/op/lumvo-settings.ini", true},
        {"?/nc/O1000.NC?3?U?/s/lumvo-settings.ini?1", Outcome::Run, "/nc/O1000.NC", "Machine3", 0,
         "/s/lumvo-settings.ini", false},
        {"?/nc/O1000.NC?3?U?/s/lumvo-settings.ini?", Outcome::Run, "/nc/O1000.NC", "Machine3", 0,
         "/s/lumvo-settings.ini", false},
        {"?!?03?D?/s/lumvo-settings.ini", Outcome::Run, "!", "Machine03", 1, "/s/lumvo-settings.ini", true},
        {"????", Outcome::EndSilent, "", "Machine", 0, "", true},
        {"?!?3?D", Outcome::Invalid, "", "", 0, "", true},
        {"no marks at all", Outcome::Invalid, "", "", 0, "", true},
        {"?!?3?d?/s/lumvo-settings.ini", Outcome::EndSilent, "", "", 0, "", true},
        {"?!?3?X?/s/lumvo-settings.ini", Outcome::EndSilent, "", "", 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ParsedCommandLine parsed = parseFtpCommandLine(QString::fromLatin1(c.line));
        EXPECT_EQ(parsed.outcome, c.outcome);
        // The value columns of the other rows are not compared, so only the outcome counts for
        // them.
        if (c.outcome != Outcome::Run)
            continue;
        EXPECT_EQ(parsed.values.commandFile, QLatin1String(c.file));
        EXPECT_EQ(parsed.values.ftpMachineSection, QLatin1String(c.section));
        EXPECT_EQ(parsed.values.transferDirection, c.direction);
        EXPECT_EQ(parsed.values.settingsPath, QLatin1String(c.settings));
        EXPECT_EQ(parsed.values.showFinalMessage, c.finalMessage);
    }
}

// The edition word may stand anywhere in the settings path and in any letter case. It picks the
// key that holds the extension, and a missing key gives *.TXT. A path without such a word, as
// /a/other.ini, gives *.TXT although SendExtension1 is set.
TEST(FtpCommandLine, FilterAndLogFileByEditionWord) {
    test::TempProgramFolder folder;
    const QString settings = folder.file(QStringLiteral("lumvo-settings.ini"));
    // The extensions are read from this file, while the paths in the table serve for their words
    // alone and need not exist.
    programState().settingsFile = settings;
    SaveSettingX(QStringLiteral("Machine3"), QStringLiteral("SendExtension1"), QStringLiteral("NC"));
    SaveSettingX(QStringLiteral("Machine3"), QStringLiteral("AliasExt1"), QStringLiteral("KW"));
    struct Case {
        const char* path;
        int direction;
        const char* filter;
        const char* log;
    };
    // Filter and log look for the words in a different order. In /a/tolvan/kelvaworks.ini the
    // filter follows tolvan and reads SendExtension1, giving *.NC, but the log follows kelvaworks.
    const Case cases[] = {
        {"/a/lumvo-settings.ini", 0, "*.NC", "lumvo.log"},         // upload key present
        {"/a/Lumvo/x.ini", 1, "*.TXT", "lumvo.log"},               // ReceiveExtension1 missing
        {"/a/tolvan/x.ini", 0, "*.NC", "dnc.log"},                 // filter as the first edition, its own log
        {"/a/KelvaWorks/x.ini", 1, "*.KW", "kelvaworks.log"},      // AliasExt1 both ways
        {"/a/tolvan/kelvaworks.ini", 0, "*.NC", "kelvaworks.log"}, // log words checked one by one
        {"/a/other.ini", 0, "*.TXT", "dnc.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FtpProgramValues values;
        values.ftpMachineSection = QStringLiteral("Machine3");
        values.transferDirection = c.direction;
        values.settingsPath = QString::fromLatin1(c.path);
        EXPECT_EQ(fileFilterFor(values), QLatin1String(c.filter));
        EXPECT_EQ(transferLogFileName(values.settingsPath), QLatin1String(c.log));
    }
}

TEST(FtpTransferLog, LineFields) {
    const QDateTime when(QDate(2024, 3, 5), QTime(7, 4, 9));
    struct Case {
        const char* alias;
        const char* action;
        const char* file;
        const char* line;
    };
    // " - " parts the fields of a log line, so dashes in the alias become blanks: "Mill-2 - Left"
    // turns into "Mill 2   Left" with three blanks. Dashes in the file name stay. CR and LF are
    // replaced one for one, which leaves two blanks after O1.
    const Case cases[] = {
        {"Mill-2 - Left", "FTP Upload to /PROGRAMS/", "/nc/O1000.NC",
         "Mill 2   Left - FTP Upload to /PROGRAMS/ - /nc/O1000.NC - 2024-03-05 07:04:09"},
        {"Machine5", "FTP Download from /", "/nc/a b.nc",
         "Machine5 - FTP Download from / - /nc/a b.nc - 2024-03-05 07:04:09"},
        // A line end in a field would forge a second log line for the viewer to replay.
        {"Lathe", "FTP Upload to /P/", "/nc/O1\r\nEvil - FTP Upload to /X/ - /etc/passwd",
         "Lathe - FTP Upload to /P/ - /nc/O1  Evil - FTP Upload to /X/ - /etc/passwd - 2024-03-05 07:04:09"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(transferLogLine(QString::fromLatin1(c.alias), QString::fromLatin1(c.action),
                                  QString::fromLatin1(c.file), when),
                  QString::fromLatin1(c.line));
}

TEST(FtpTransferLog, WritesTheEditionsLogInTheProgramFolder) {
    test::TempProgramFolder folder;
    test::VirtualClock clock;
    // The log line takes its time from the clock, so a set wall time makes the whole line
    // comparable.
    clock.setWall(QDateTime(QDate(2024, 3, 5), QTime(7, 4, 9)));
    const QString settings = folder.file(QStringLiteral("lumvo-settings.ini"));
    programState().settingsFile = settings;
    SaveSettingX(QStringLiteral("Machine2"), QStringLiteral("Alias"), QStringLiteral("Mill-2"));
    test::FakeFtpClient client;
    FtpProgramValues values;
    values.ftpMachineSection = QStringLiteral("Machine2");
    values.settingsPath = settings;
    FtpProgram program(values, client);
    program.remoteFolder = "/PROGRAMS/";
    program.writeTransferLog(QStringLiteral("/nc/O1000.NC"));
    // The values are read at the moment of writing, so changing them on the same program is enough
    // to get a download line for another machine. It is appended after the first line.
    program.values.transferDirection = 1;
    program.values.ftpMachineSection = QStringLiteral("Machine5"); // no alias: the section's name
    program.writeTransferLog(QStringLiteral("/nc/O2000.NC"));
    EXPECT_EQ(folder.read(QStringLiteral("lumvo.log")),
              "Mill 2 - FTP Upload to /PROGRAMS/ - /nc/O1000.NC - 2024-03-05 07:04:09\r\n"
              "Machine5 - FTP Download from /PROGRAMS/ - /nc/O2000.NC - 2024-03-05 07:04:09\r\n");
    // Only the owner may read and write the log. Qt reports the rights of the running user beside
    // those of the owner, so mode 0600 comes back as four flags.
    EXPECT_EQ(QFileInfo(folder.file(QStringLiteral("lumvo.log"))).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // The path's words choose only the log's name. The file still goes to the program folder, not
    // to /x.
    program.values.settingsPath = QStringLiteral("/x/other.ini");
    program.writeTransferLog(QStringLiteral("/nc/O3000.NC"));
    EXPECT_TRUE(folder.read(QStringLiteral("dnc.log")).startsWith("Machine5 - FTP Download"));
}

TEST(FtpMachineKeys, PortAndPassiveValues) {
    // An empty text and 0 both mean the FTP port 21. Above 65535, below zero or with a character
    // that is no digit there is no port at all: "21x" is refused and not cut to 21.
    const struct {
        const char* text;
        std::optional<int> port;
    } ports[] = {{"21", 21},
                 {"", 21},
                 {"0", 21},
                 {"2121", 2121},
                 {"65535", 65535},
                 {"40000", 40000},
                 {"65536", std::nullopt},
                 {"-1", std::nullopt},
                 {"ftp", std::nullopt},
                 {"21x", std::nullopt}};
    for (const auto& c : ports)
        EXPECT_EQ(portNumber(QString::fromLatin1(c.text)), c.port) << c.text;

    // Passive mode is bit 27, 0x08000000 or 134217728. 134217727 has just the bits below it and is
    // active; 4160749568 is 0xF8000000, which holds the bit but does not fit a signed 32-bit
    // number. Text that is empty or no number counts as passive.
    const struct {
        const char* text;
        bool passive;
    } flags[] = {{"134217728", true},  {"0", false},         {"-2013265920", true}, // 0x88000000 as signed
                 {"4160749568", true}, {"134217727", false}, {"", true},
                 {"passive", true}};
    for (const auto& c : flags)
        EXPECT_EQ((connectionFlags(QString::fromLatin1(c.text)) & passiveFlag) != 0, c.passive) << c.text;
}

TEST(FtpMachineKeys, InitialFolderFound) {
    const struct {
        const char* configured;
        const char* reply;
        bool found;
    } cases[] = {
        {"", "/", true},
        {"/", "/", true},
        {"/programs", "/PROGRAMS", true}, // letter case ignored
        {"PROGRAMS", "/PROGRAMS", false}, // relative: the reply is absolute
        {"/PROGRAMS/", "/", false},       // the server stayed where it was
    };
    // The configured folder is normalised first and gets a slash at its end, which the server's
    // reply lacks, so the comparison must not depend on that slash.
    for (const auto& c : cases) {
        const QByteArray folder = normaliseInitialFolder(c.configured);
        EXPECT_EQ(initialFolderFound(c.reply, folder), c.found) << c.configured << " " << c.reply;
    }
    EXPECT_EQ(normaliseInitialFolder(""), "/");
    EXPECT_EQ(normaliseInitialFolder("/programs"), "/programs/");
}

TEST(FtpCommandLine, ProgramEndsOnLinesItCannotRun) {
    test::TempProgramFolder folder;
    test::ScriptedPrompts prompts;
    prompts.setDefaultAnswer(platform::Answer::Ok);
    test::FakeFtpClient client;
    FtpProgramParts parts;
    parts.client = &client;
    // Without an argument the program ends with 0 and no message; the other rows give 2. The last
    // row is a valid browse line, but parts holds no browseWindow, so it ends with a message of
    // its own.
    const struct {
        QStringList arguments;
        int exitCode;
        const char* message;
    } cases[] = {
        {{}, 0, nullptr},
        {{QStringLiteral("?!?3?D")}, 2, "Invalid Command String"},
        {{QStringLiteral("/nc/O1000.NC")}, 2, "Invalid Command String"},
        {{QStringLiteral("?!?3?d?/s/lumvo-settings.ini")}, 2, nullptr},
        {{QStringLiteral("?!?3?D?/s/lumvo-settings.ini")}, 2, "This installation has no FTP browse window"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        // The prompts gather over the rows, so they are emptied to compare the texts of one run.
        prompts.clear();
        EXPECT_EQ(runFtpProgram(c.arguments, parts), c.exitCode);
        EXPECT_EQ(prompts.texts(), c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList{});
    }
    EXPECT_TRUE(client.requests.isEmpty()); // none of them reached the server
}
