#pragma once
// The settings-file write test: before work that must store settings, the program writes a fresh random
// value into its settings file and reads it back. A failed test warns the operator (until the warning is
// switched off with its "Don't Warn Me Again" box).

#include <QString>

namespace lumvo {

// 36 random lower-case letters, with "a" at positions 12 and 25 (counted from 1).
QString ashem();

// True when the settings file can be written (the test value of "Settings" key chkCanWrite reads back as
// written); false otherwise, after the warning box unless WarnIniSettings is set. Unattended (nobody to close
// a box) the warning is a message of the prompts instead, which answer by themselves.
bool chkCanWIni(bool unattended = false);

// The warning of a failed write test, for settings that could not be written (a held batch whose commit
// failed): the same box, or message when unattended, and nothing once WarnIniSettings is set.
void warnSettingsNotWritten(bool unattended = false);

} // namespace lumvo
