#pragma once
// The audit trail: before a reception replaces a file, the old file is kept in AuditTrail/<machine>/ of the
// program folder under its name with the moment of copying in it, when the current machine's AuditTrail key
// is on. The folders and copies are owner-only: they hold the shop's programs.

#include <QDateTime>
#include <QString>

namespace lumvo {

// Names ending ".TMP" in any case are temporary files: never logged, listed nor kept.
bool isTemporaryName(const QString& file);

// The machine's folder under AuditTrail: its alias as stored, reduced to one path component. "/" and NUL
// become "_"; a whole name "." or ".." (the folder itself or its parent) becomes "_" or "__".
QString auditFolderName(const QString& alias);

// The copy's name: the file name up to its first ".", "[" the stamp "]", then "." and the text after the last
// "." of the name (nothing when it has none). The stamp is "dd-MMM-yyyy@hh-mm-ss AM" on the 12-hour clock
// with English month names: PART.OLD.NC at 14:07:09 on 5 March 2024 is PART[05-Mar-2024@02-07-09 PM].NC.
QString auditCopyName(const QString& file, const QDateTime& when);

// Copies the existing file into the current machine's audit folder when its AuditTrail key (default "0",
// read as a number) is not 0, replacing a copy of the same name (two receptions in one second). Nothing for
// a ".TMP" name. Returns the copy's path, or empty when no copy was made; a failure is not reported.
QString AuditTrailFileName(const QString& file);

} // namespace lumvo
