/*
 * Covers what the FTP program reads from a server: directory lines in Unix and DOS form and the
 * reply that names the current folder. parseFtpListLine turns one raw line into an entry or
 * nothing, and listRemote puts the entries of a listing through the filter and the rules for local
 * names. Names stay bytes throughout, and the expected values are compared as bytes too. The
 * functions are tested alone first, then together through a fake client with a prepared listing.
 */
#include "ftp/FtpProgram.h"
#include "platform/CurlFtpClient.h"
#include "platform/FtpListing.h"

#include "support/FakeFtpClient.h"

#include <QLocale>
#include <gtest/gtest.h>

using lumvo::platform::FtpListEntry;
using lumvo::platform::parseFtpListLine;

TEST(FtpListing, LinesOfEachForm) {
    // A set time keeps the expected years true on whatever day the test runs, since lines without
    // a year take theirs from it.
    const QDateTime now(QDate(2024, 6, 10), QTime(12, 0));
    struct Case {
        const char* line;
        bool parsed;
        const char* name;
        bool folder;
        qint64 size;
        QDateTime modified;
    };
    // A Unix line with a year has no time and gets midnight. Two-digit DOS years count from 2000,
    // so 99 is 2099, and 12:05AM is 00:05 while 12:30PM stays 12:30. A link's name ends before "
    // -> ", and blanks inside a name are kept, doubled ones too. Lines with an unknown month, an
    // impossible date or no name give no entry.
    const Case cases[] = {
        {"-rw-r--r--   1 owner group       2500 Mar  5 07:04 O1000.NC", true, "O1000.NC", false, 2500,
         QDateTime(QDate(2024, 3, 5), QTime(7, 4))},
        // Without a year: a date after tomorrow belongs to last year.
        {"-rw-r--r--   1 owner group         12 Dec 24 23:59 XMAS.NC", true, "XMAS.NC", false, 12,
         QDateTime(QDate(2023, 12, 24), QTime(23, 59))},
        {"-rw-r--r--   1 owner group         12 Jun 11 08:00 TOMORROW.NC", true, "TOMORROW.NC", false, 12,
         QDateTime(QDate(2024, 6, 11), QTime(8, 0))},
        {"drwxr-xr-x   2 owner group       4096 Mar  5  2021 PROGS", true, "PROGS", true, 4096,
         QDateTime(QDate(2021, 3, 5), QTime(0, 0))},
        {"lrwxrwxrwx   1 owner group          7 Mar  5 07:04 latest -> O1000.NC", true, "latest", false, 7,
         QDateTime(QDate(2024, 3, 5), QTime(7, 4))},
        {"-rw-r--r--   1 owner group        300 Mar  5 07:04 PART  2 OF 3.NC", true, "PART  2 OF 3.NC", false, 300,
         QDateTime(QDate(2024, 3, 5), QTime(7, 4))},
        {"-rw-r--r-- 1 ftp 5000000000 Jan 15  2024 BIG.NC", true, "BIG.NC", false, 5000000000LL,
         QDateTime(QDate(2024, 1, 15), QTime(0, 0))}, // no group column, a size past 32 bits
        {"03-05-24  07:04AM                 2500 O1000.NC", true, "O1000.NC", false, 2500,
         QDateTime(QDate(2024, 3, 5), QTime(7, 4))},
        {"03-05-2024  12:30PM       <DIR>          PROGS", true, "PROGS", true, 0,
         QDateTime(QDate(2024, 3, 5), QTime(12, 30))},
        {"12-31-99  12:05AM                 17 OLD PART.NC", true, "OLD PART.NC", false, 17,
         QDateTime(QDate(2099, 12, 31), QTime(0, 5))},
        {"03-05-24  19:04                  5 O5.NC", true, "O5.NC", false, 5,
         QDateTime(QDate(2024, 3, 5), QTime(19, 4))},
        {"total 12", false, "", false, 0, {}},
        {"", false, "", false, 0, {}},
        {"-rw-r--r--   1 owner group 2500 Foo  5 07:04 O1000.NC", false, "", false, 0, {}},
        {"13-45-24  07:04AM  2500 BAD.NC", false, "", false, 0, {}},
        {"-rw-r--r--   1 owner group 2500 Mar  5", false, "", false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The line end is added because raw listing lines carry one; it must not end up in the
        // name.
        const std::optional<FtpListEntry> entry = parseFtpListLine(QByteArray(c.line) + "\r\n", now);
        // The assertion stops the test on a mismatch, and the check below skips rejected lines,
        // because reading an empty optional is undefined.
        ASSERT_EQ(entry.has_value(), c.parsed);
        if (!entry)
            continue;
        EXPECT_EQ(entry->name, QByteArray(c.name));
        EXPECT_EQ(entry->folder, c.folder);
        EXPECT_EQ(entry->size, c.size);
        EXPECT_EQ(entry->modified, c.modified);
    }
}

TEST(FtpListing, NamesKeepTheirBytes) {
    // The byte 0xC4 followed by "n" is not valid UTF-8, so decoding the name on the way would lose
    // it and the file could no longer be asked for.
    const auto entry = parseFtpListLine("-rw-r--r-- 1 o g 1 Mar  5 07:04 \xC4nderung.nc", QDateTime::currentDateTime());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, QByteArray("\xC4nderung.nc"));
}

TEST(FtpListing, FilterAndSafeNames) {
    using lumvo::ftp::isSafeLocalName;
    using lumvo::ftp::passesFilter;
    // The pattern must cover the whole name and ignores letter case. "*.*" also takes a name
    // without a dot.
    EXPECT_TRUE(passesFilter("O1000.NC", QStringLiteral("*.NC")));
    EXPECT_TRUE(passesFilter("o1000.nc", QStringLiteral("*.NC")));
    EXPECT_FALSE(passesFilter("O1000.NCX", QStringLiteral("*.NC")));
    EXPECT_FALSE(passesFilter("O1000.TXT", QStringLiteral("*.NC")));
    EXPECT_TRUE(passesFilter("anything", QStringLiteral("*.*")));

    // Dots are refused only when they are the whole name, so ".hidden" and "a..b" pass.
    for (const char* good : {"O1000.NC", "PART 2.NC", ".hidden", "a..b"})
        EXPECT_TRUE(isSafeLocalName(good)) << good;
    // A remote name becomes one file name in the local folder, so separators, a drive colon and
    // control characters are refused. The length ends at 255 bytes: 256 fails here, 255 passes
    // below.
    for (const QByteArray& bad :
         {QByteArray(""), QByteArray("."), QByteArray(".."), QByteArray("a/b"), QByteArray("a\\b"), QByteArray("C:x"),
          QByteArray("a\rb"), QByteArray("a\nb"), QByteArray("tab\there"), QByteArray(256, 'x')})
        EXPECT_FALSE(isSafeLocalName(bad)) << bad.constData();
    EXPECT_TRUE(isSafeLocalName(QByteArray(255, 'x')));
}

TEST(FtpListing, ListingRulesKeepFoldersAndSafeFilteredFiles) {
    lumvo::test::FakeFtpClient client;
    // SUB stays although it does not match *.NC, since the filter is for files. O1000.NCX fails
    // the filter; "..\evil.NC" and "C:evil.NC" match it but fail the name rule, and "total 3" is
    // no entry. One folder and two files remain.
    client.listings["/P/"] = "drwxr-xr-x 2 o g 4096 Mar  5  2021 .\r\n"
                             "drwxr-xr-x 2 o g 4096 Mar  5  2021 ..\r\n"
                             "drwxr-xr-x 2 o g 4096 Mar  5  2021 SUB\r\n"
                             "-rw-r--r-- 1 o g 10 Mar  5  2021 O1000.NC\r\n"
                             "-rw-r--r-- 1 o g 10 Mar  5  2021 o2000.nc\r\n"
                             "-rw-r--r-- 1 o g 10 Mar  5  2021 O1000.NCX\r\n"
                             "-rw-r--r-- 1 o g 10 Mar  5  2021 ..\\evil.NC\r\n"
                             "-rw-r--r-- 1 o g 10 Mar  5  2021 C:evil.NC\r\n"
                             "total 3\r\n";
    lumvo::ftp::FtpProgram program({}, client);
    const lumvo::ftp::RemoteListing listing = program.listRemote("/P/", QStringLiteral("*.NC"));
    EXPECT_TRUE(listing.ok);
    ASSERT_EQ(listing.folders.size(), 1);
    EXPECT_EQ(listing.folders[0].name, "SUB");
    ASSERT_EQ(listing.files.size(), 2);
    EXPECT_EQ(listing.files[0].name, "O1000.NC");
    EXPECT_EQ(listing.files[1].name, "o2000.nc");
    EXPECT_FALSE(program.listRemote("/MISSING/", QStringLiteral("*.*")).ok); // a failed listing is empty
}

TEST(FtpListing, RemoteDateInTheLocalesShortForm) {
    const QDateTime when(QDate(2024, 3, 5), QTime(7, 4, 30));
    // A default-constructed QLocale copies the current default, which applies to the whole process
    // and is put back at the end for later tests.
    const QLocale previous;
    for (const char* name : {"en_US", "de_DE", "en_GB"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        EXPECT_EQ(lumvo::ftp::formatRemoteDate(when),
                  QLocale(QString::fromLatin1(name)).toString(QDate(2024, 3, 5), QLocale::ShortFormat) +
                      QStringLiteral(" 07:04"));
    }
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    // The loop builds its expectation with the same Qt call, so one written-out text checks the
    // form itself. The 30 seconds of the time are dropped.
    EXPECT_EQ(lumvo::ftp::formatRemoteDate(when), QStringLiteral("05.03.24 07:04"));
    QLocale::setDefault(previous);
}

TEST(FtpClient, PwdReplyFolder) {
    using lumvo::platform::folderOf257Reply;
    // The folder stands in quotes, and a quote inside it is doubled, so /a ""b"" c reads as /a "b"
    // c. Another reply code or a missing closing quote gives an empty folder.
    EXPECT_EQ(folderOf257Reply("257 \"/\" is the current directory."), "/");
    EXPECT_EQ(folderOf257Reply("257 \"/a \"\"b\"\" c\" is current"), "/a \"b\" c");
    EXPECT_EQ(folderOf257Reply("250 \"/x\""), "");
    EXPECT_EQ(folderOf257Reply("257 \"/unclosed"), "");
    // An empty text means the path is accepted; otherwise it says what is wrong. The path must
    // begin with a slash and hold no line end, which would end the FTP command early.
    EXPECT_EQ(lumvo::platform::checkRemotePath("/P/O1.NC"), QString());
    EXPECT_FALSE(lumvo::platform::checkRemotePath("/P/O1\r\nDELE x").isEmpty());
    EXPECT_FALSE(lumvo::platform::checkRemotePath("P/O1.NC").isEmpty());
}
