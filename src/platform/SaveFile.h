#pragma once
// Writing files so that a failure is whole and tells why: the end of a write through QSaveFile, a write that the
// disk took only in part, and the file-size limit.
#include <QByteArrayView>
#include <QSaveFile>

namespace lumvo::platform {

// Writes out what the file still buffers, then commits it. False when any of it could not be written: the
// target stays as it was, the file's errorString() says why, and the unfinished copy goes with the QSaveFile.
// QSaveFile::commit alone takes a buffer that its final flush wrote only in part for success (a full disk in
// the last few kilobytes) and puts the short file in the target's place.
bool commitWhole(QSaveFile& file);

// Writes all of bytes. A write that the disk takes only in part sets no error (Qt's errorString() then reads
// "Unknown error"): the rest is written again, which meets the disk's error, so that a false return always
// leaves the system's reason ("No space left on device", "File too large") in errorString().
bool writeWhole(QFileDevice& file, QByteArrayView bytes);

// A process with a file-size limit (RLIMIT_FSIZE) is killed by SIGXFSZ when it writes past it. Ignored, that
// write fails with EFBIG instead and is reported like a full disk. Every program that writes files calls this
// first thing.
void ignoreFileSizeSignal();

} // namespace lumvo::platform
