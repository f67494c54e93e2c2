#pragma once
// The lines of an FTP LIST reply read into entries. Servers answer in the form of Unix "ls -l" or of the DOS
// "dir" command; both are read here because libcurl hands the reply over as it came.
//
// Unix: "-rw-r--r-- 1 owner group 2500 Mar  5 07:04 O1000.NC", a date with a year instead of the time
// ("Mar  5  2024") for older files; without a year the date is the latest one not more than a day after now.
// Links ("l...", "name -> target") give their own name. Names may hold blanks.
// DOS: "03-05-24  07:04AM  2500 O1000.NC" or "<DIR>" in place of the size; years of two or four digits
// (two-digit years fall in 2000 to 2099), month before day.
// Lines of neither form ("total 12", blank or cut lines) give no entry.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <optional>

namespace lumvo::platform {

struct FtpListEntry {
    QByteArray name; // as the server sent it
    bool folder = false;
    qint64 size = 0;
    QDateTime modified; // as the server reports it, no time-zone conversion (read as local time)
};

std::optional<FtpListEntry> parseFtpListLine(const QByteArray& line, const QDateTime& now);
QList<FtpListEntry> parseFtpListing(const QByteArray& listing, const QDateTime& now);

} // namespace lumvo::platform
