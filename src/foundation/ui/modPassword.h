#pragma once
// The administrator password: the gate in front of the actions that change the configuration, and the store
// that keeps the password in its own small INI file (section "Main", key "Password") in the system folder.
//
// The password does not depend on letter case: it is lower-cased before it is stored or checked. It is
// stored in a one-way form, "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>" (PBKDF2-HMAC-SHA256,
// a random 16-byte salt from the system's random source). A stored value without that marker is the older
// scrambled form: every character's code raised by passwordScrambleAmount. It is still accepted, and the
// first successful login replaces it with the one-way form. An empty value (or none) means no password.

#include <QString>
#include <optional>

namespace lumvo {

constexpr int passwordScrambleAmount = 7;
constexpr int passwordIterations = 100000;
constexpr int passwordMaxLength = 20; // what the change dialog's boxes accept

// The password file: programState().passwordFile, or "lumvosettings.ini" in the system folder while unset.
QString passwordFilePath();

// The stored form; empty when no password is set (missing file or key, empty or "Not Used" value).
QString readStoredPassword();

// The one-way form of a password that is already lower-cased, with a new salt.
QString makeOneWayForm(const QString& loweredPassword);

// The scrambled form decoded; nullopt when a character lies below the scramble amount (no password can
// match such a value).
std::optional<QString> decodePassword(const QString& scrambled);

// Whether the typed text (any case) is the password of the stored form. An empty stored form is matched
// only by an empty text.
bool passwordMatches(const QString& typed, const QString& stored);

// The login's check: true when the typed text is the stored password; a scrambled stored value is then
// rewritten at once in the one-way form.
bool verifyLogin(const QString& typed);

// Stores the password (lower-cased; empty removes it) in its one-way form and reads it back. False, with the
// reason, when the file does not hold the new value afterwards; the old password then stays in force.
// The file and a folder made for it are owner-only.
bool storePassword(const QString& password, QString* error = nullptr);

// The gate: true when the guarded action may run. Without a password it runs at once; with one, the login
// dialog asks for it.
bool checkPassword();

} // namespace lumvo
