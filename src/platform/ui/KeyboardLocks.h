#pragma once
// The lock keys (Num Lock, Caps Lock, Scroll Lock) of the keyboard. On X11 their state is read from the
// keyboard indicators and flipped through the keyboard extension; where the display tells nothing (offscreen,
// Wayland) every lock reads off and flipping does nothing. Tests install their own.

namespace lumvo::platform {

enum class LockKey { NumLock = 144, CapsLock = 20, ScrollLock = 145 };

class KeyboardLocks {
public:
    virtual ~KeyboardLocks() = default;
    virtual bool isOn(LockKey key) = 0;
    virtual void toggle(LockKey key) = 0;
};

// services().keyboardLocks, else the X11 indicators.
KeyboardLocks& keyboardLocks();

} // namespace lumvo::platform
