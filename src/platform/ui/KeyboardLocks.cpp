/*
 * Reads and flips the lock keys over an X connection of its own, opened at the first request and
 * kept until the object goes. isOn asks the server for the indicator by name; toggle asks isOn
 * first and then sets the opposite state. Without a connection isOn answers false and toggle
 * returns at once.
 */
#include "platform/ui/KeyboardLocks.h"

#include "platform/Services.h"

#include <QGuiApplication>

// Xlib last: its macros (None, Bool, KeyPress) clash with Qt names.
#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace lumvo::platform {

namespace {

const char* indicatorName(LockKey key) {
    switch (key) {
    case LockKey::NumLock:
        return "Num Lock";
    case LockKey::CapsLock:
        return "Caps Lock";
    case LockKey::ScrollLock:
        return "Scroll Lock";
    }
    return "";
}

class X11KeyboardLocks final : public KeyboardLocks {
public:
    ~X11KeyboardLocks() override {
        if (display_)
            XCloseDisplay(display_);
    }

    bool isOn(LockKey key) override {
        Display* d = display();
        if (!d)
            return false;
        Bool on = False;
        if (!XkbGetNamedIndicator(d, XInternAtom(d, indicatorName(key), False), nullptr, &on, nullptr, nullptr))
            return false;
        return on;
    }

    void toggle(LockKey key) override {
        Display* d = display();
        if (!d)
            return;
        const bool on = isOn(key);
        switch (key) {
        case LockKey::CapsLock:
            // Only the bits of the first mask change, to their values in the second: 0 unlocks
            // Caps Lock and leaves the other modifiers alone.
            XkbLockModifiers(d, XkbUseCoreKbd, LockMask, on ? 0 : LockMask);
            break;
        case LockKey::NumLock: {
            // The modifier that carries Num Lock depends on the keymap; 0 means that none does,
            // and nothing is sent.
            const unsigned mask = XkbKeysymToModifiers(d, XK_Num_Lock);
            if (mask)
                XkbLockModifiers(d, XkbUseCoreKbd, mask, on ? 0 : mask);
            break;
        }
        case LockKey::ScrollLock:
            // No modifier belongs to Scroll Lock: its indicator is the state.
            XkbSetNamedIndicator(d, XInternAtom(d, indicatorName(key), False), True, on ? False : True, False, nullptr);
            break;
        }
        // Xlib buffers requests: without this the flip could wait for some later call.
        XSync(d, False);
    }

private:
    // Only an X11 session tells the lock states; elsewhere they read off.
    Display* display() {
        // One attempt for the whole run. platformName is empty before the application object
        // exists, so a first call that early would leave every lock reading off.
        if (!triedOpen_) {
            triedOpen_ = true;
            if (QGuiApplication::platformName() == QLatin1String("xcb")) {
                int major = XkbMajorVersion, minor = XkbMinorVersion, error = 0;
                display_ = XkbOpenDisplay(nullptr, nullptr, nullptr, &major, &minor, &error);
            }
        }
        return display_;
    }

    Display* display_ = nullptr;
    bool triedOpen_ = false;
};

} // namespace

KeyboardLocks& keyboardLocks() {
    static X11KeyboardLocks real;
    return services().keyboardLocks ? *services().keyboardLocks : real;
}

} // namespace lumvo::platform
