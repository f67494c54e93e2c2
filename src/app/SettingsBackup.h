#pragma once
// Dated copies of the settings file and the copy back. A backup is the whole file byte for byte, every machine
// profile and its FTP password included, so every copy is made owner-only (0600). A copy is written to a new
// file beside the target and renamed over it: a copy that fails part-way leaves the target as it was.

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace lumvo {

// The picture of the time stamp when none is stored.
inline const QString defaultBackupFormat = QStringLiteral("dd-mmm-yyyy-hh-mm-ss");

// The characters a file name cannot hold, in the order they are looked for.
inline const QString invalidBackupCharacters = QStringLiteral("\\/:*?<>|\"");

// The picture with each character that cannot stand in a file name replaced by "-"; found lists each kind
// found, once, in the order above.
QString cleanBackupFormat(const QString& picture, QStringList* found = nullptr);

// The moment written with a date-time picture: "d"/"dd" day, "ddd"/"dddd" weekday name, "m"/"mm" month
// number (minutes right after an hour), "mmm"/"mmmm" month name in the given locale, "yy"/"yyyy" year,
// "h"/"hh" hour 0-23, "n"/"nn" minutes, "s"/"ss" seconds; every other character is copied.
QString formatBackupTime(const QString& picture, const QDateTime& at, const QLocale& locale);

// The name the program's own files carry ("lumvo-settings.ini"), which backups follow.
inline const QString programFileTitle = QStringLiteral("lumvo");

// "lumvo-settings-" + stamp + ".ini" in folder (given with or without its trailing "/").
QString backupFileName(QString folder, const QString& stamp);

// The pattern of backup names in a folder; the live settings file does not match it.
QString backupNamePattern();

// Copies from to to: a new owner-only file beside to, renamed over it. False with the system's description
// of the error when anything failed; to is then as it was.
bool copySettingsFile(const QString& from, const QString& to, QString* error);

} // namespace lumvo
