/*
 * Turns a keystroke string into key events for the widget that has the focus, and reads or toggles
 * the keyboard's lock keys. sendKeysKeepLocks notes the three lock states, has sendKeys parse and
 * deliver the string, then toggles back any lock that changed. Delivery is synchronous, so the
 * widget has handled each key before the next one is parsed.
 */
#include "foundation/ui/modTextKeys.h"

#include "platform/ui/KeyboardLocks.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QWidget>

namespace lumvo {

using platform::LockKey;

namespace {

struct NamedKey {
    const char* name;
    Qt::Key key;
};

// Names are compared in upper case, so entries here must be upper case to be found. Several
// spellings may share one key, as DEL and DELETE do.
constexpr NamedKey namedKeys[] = {
    {"END", Qt::Key_End},       {"HOME", Qt::Key_Home},      {"LEFT", Qt::Key_Left},
    {"RIGHT", Qt::Key_Right},   {"UP", Qt::Key_Up},          {"DOWN", Qt::Key_Down},
    {"DELETE", Qt::Key_Delete}, {"DEL", Qt::Key_Delete},     {"BACKSPACE", Qt::Key_Backspace},
    {"BS", Qt::Key_Backspace},  {"BKSP", Qt::Key_Backspace}, {"ENTER", Qt::Key_Return},
    {"TAB", Qt::Key_Tab},       {"ESC", Qt::Key_Escape},     {"ESCAPE", Qt::Key_Escape},
    {"PGUP", Qt::Key_PageUp},   {"PGDN", Qt::Key_PageDown},  {"INSERT", Qt::Key_Insert},
    {"INS", Qt::Key_Insert},    {"F1", Qt::Key_F1},          {"F2", Qt::Key_F2},
    {"F3", Qt::Key_F3},         {"F4", Qt::Key_F4},          {"F5", Qt::Key_F5},
    {"F6", Qt::Key_F6},         {"F7", Qt::Key_F7},          {"F8", Qt::Key_F8},
    {"F9", Qt::Key_F9},         {"F10", Qt::Key_F10},        {"F11", Qt::Key_F11},
    {"F12", Qt::Key_F12},
};

void deliver(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
    // The focus is looked up anew for each key, so if one key moves the focus, the next goes to
    // the new widget. Without a focused widget the key is dropped, and sendKeys still reports
    // success.
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

void deliverCharacter(QChar c, Qt::KeyboardModifiers modifiers) {
    // With Ctrl or Alt held the event carries no text, so a widget sees a shortcut and not a typed
    // letter. Shift with "a" sends the text "A", while the key code is the upper-case one in
    // either case.
    const bool shortcut = modifiers & (Qt::ControlModifier | Qt::AltModifier);
    QChar shown = c;
    if ((modifiers & Qt::ShiftModifier) && c.isLetter())
        shown = c.toUpper();
    deliver(Qt::Key(c.toUpper().unicode()), modifiers, shortcut ? QString() : QString(shown));
}

// Parses and sends the keys; false at the first unknown key name.
bool sendKeys(const QString& keys) {
    Qt::KeyboardModifiers held;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QChar c = keys.at(i);
        if (c == '+' || c == '^' || c == '%') {
            // Prefixes add up until a key follows: "^+a" sends A with Ctrl and Shift together.
            held |= c == '+' ? Qt::ShiftModifier : c == '^' ? Qt::ControlModifier : Qt::AltModifier;
            continue;
        }
        if (c == '~') {
            deliver(Qt::Key_Return, held, QStringLiteral("\r"));
        } else if (c == '{') {
            // "{+}" and "{{}" name a literal character; "}" inside braces only ends them after one character.
            qsizetype close = keys.indexOf('}', i + 2);
            // The first search starts two places on, so in "{}}" it finds the second brace and the
            // name is "}". This fallback is reached for a string ending in "{}", whose empty name
            // is then refused as unknown.
            if (close < 0)
                close = keys.indexOf('}', i + 1);
            if (close < 0)
                return false;
            const QString name = keys.mid(i + 1, close - i - 1);
            // Moving to the closing brace lets the loop go on behind it; otherwise the name's
            // letters would be sent as characters too.
            i = close;
            if (name.size() == 1) {
                deliverCharacter(name.at(0), held);
            } else {
                const QString upper = name.toUpper();
                const NamedKey* match = nullptr;
                for (const NamedKey& k : namedKeys)
                    if (upper == QLatin1String(k.name))
                        match = &k;
                if (!match) {
                    qWarning().noquote() << "unknown key name in keystrokes:" << name;
                    // Keys ahead of the unknown name have already been delivered and are not taken
                    // back.
                    return false;
                }
                deliver(match->key, held, QString());
            }
        } else {
            deliverCharacter(c, held);
        }
        // Modifiers last for one key only: "+ab" sends a shifted "a" and then a plain "b".
        held = {};
    }
    return true;
}

} // namespace

bool sendKeysKeepLocks(const QString& keys, bool /*wait: delivery is always synchronous*/) {
    platform::KeyboardLocks& locks = platform::keyboardLocks();
    const bool numBefore = locks.isOn(LockKey::NumLock);
    const bool capsBefore = locks.isOn(LockKey::CapsLock);
    const bool scrollBefore = locks.isOn(LockKey::ScrollLock);
    const bool sent = sendKeys(keys);
    // Comparing with the state noted before means a lock is toggled only if it changed. This also
    // runs when sendKeys stopped early.
    if (locks.isOn(LockKey::NumLock) != numBefore)
        toggleNumLock();
    if (locks.isOn(LockKey::CapsLock) != capsBefore)
        toggleCapsLock();
    if (locks.isOn(LockKey::ScrollLock) != scrollBefore)
        toggleScrollLock();
    return sent;
}

bool isNumLockOn() {
    return platform::keyboardLocks().isOn(LockKey::NumLock);
}

bool isCapsLockOn() {
    return platform::keyboardLocks().isOn(LockKey::CapsLock);
}

int getScrollLockState() {
    return platform::keyboardLocks().isOn(LockKey::ScrollLock) ? 1 : 0;
}

void toggleNumLock() {
    platform::keyboardLocks().toggle(LockKey::NumLock);
}

void toggleCapsLock() {
    platform::keyboardLocks().toggle(LockKey::CapsLock);
}

void toggleScrollLock() {
    platform::keyboardLocks().toggle(LockKey::ScrollLock);
}

} // namespace lumvo
