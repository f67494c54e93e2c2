#pragma once
// The end of a write through QSaveFile: the file replaces its target only when every byte reached it.
#include <QSaveFile>

namespace lumvo::platform {

// Writes out what the file still buffers, then commits it. False when any of it could not be written: the
// target stays as it was, the file's errorString() says why, and the unfinished copy goes with the QSaveFile.
// QSaveFile::commit alone takes a buffer that its final flush wrote only in part for success (a full disk in
// the last few kilobytes) and puts the short file in the target's place.
bool commitWhole(QSaveFile& file);

} // namespace lumvo::platform
