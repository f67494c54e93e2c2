#pragma once
// The keystroke sender of the text helpers and the lock keys it leaves as they were.

#include <QString>

namespace lumvo {

// Sends keys in the keystroke notation to the widget that has the focus: "{END}", "{RIGHT}", "{HOME}",
// "{DELETE}" and the other key names in braces, "+" holds Shift, "^" Ctrl and "%" Alt for the key that
// follows, "~" is Enter, any other character is typed as itself. The keys are processed before it returns
// (wait is kept for the callers' sake). Afterwards Num Lock, Caps Lock and Scroll Lock are put back to the
// state they had before. Returns false when a key name is unknown (the keys before it were sent).
bool sendKeysKeepLocks(const QString& keys, bool wait = false);

bool isNumLockOn();
bool isCapsLockOn();
int getScrollLockState(); // 1 when on, 0 when off
void toggleNumLock();
void toggleCapsLock();
void toggleScrollLock();

} // namespace lumvo
