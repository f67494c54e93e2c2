/*
 * Guards actions with an optional password and keeps that password in an INI file. checkPassword
 * lets the action run at once when nothing is stored and otherwise shows the login dialog, reading
 * the outcome from the shared dialogResult. verifyLogin compares the typed text with the stored
 * form and, after a match with the older scrambled form, has storePassword write the one-way form.
 * Lower-casing happens before both storing and comparing, and the two must stay alike or stored
 * passwords would no longer match.
 */
#include "foundation/ui/modPassword.h"

#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "foundation/ui/FrmLogin.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <QtNetwork/QPasswordDigestor>

#include <sys/stat.h>

namespace lumvo {

namespace {

const QString section = QStringLiteral("Main");
const QString key = QStringLiteral("Password");
const QString marker = QStringLiteral("pbkdf2-sha256$");
constexpr int saltBytes = 16;
constexpr int hashBytes = 32;
// A stored count beyond this is not honoured: a tampered file must not hang the login.
constexpr int maxIterations = 10'000'000;

// The same password, salt, count and length give the same bytes again, which is what lets a login
// be checked without the password being stored.
QByteArray derive(const QString& loweredPassword, const QByteArray& salt, int iterations, int length) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, loweredPassword.toUtf8(), salt, iterations,
                                              quint64(length));
}

bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0; // every byte is compared, so the time tells nothing
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

bool matchesOneWayForm(const QString& loweredPassword, const QString& stored) {
    // After the marker, the count, the salt and the hash must remain, so "100000$<salt>$<hash>"
    // splits into exactly three parts. Base64 does not use "$", so the separator cannot occur
    // inside a part.
    const QStringList parts = stored.mid(marker.size()).split(QLatin1Char('$'));
    if (parts.size() != 3)
        return false;
    bool ok = false;
    const int iterations = parts[0].toInt(&ok);
    if (!ok || iterations < 1 || iterations > maxIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[1].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.isEmpty() || hash.decoded.size() > 64)
        return false;
    // Count, salt and length are taken from the stored value, not from the constants. Raising
    // passwordIterations therefore leaves existing passwords usable.
    return sameBytes(derive(loweredPassword, salt.decoded, iterations, int(hash.decoded.size())), hash.decoded);
}

bool isOneWayForm(const QString& stored) {
    return stored.startsWith(marker);
}

} // namespace

QString passwordFilePath() {
    const QString& path = programState().passwordFile;
    return path.isEmpty() ? getSystemFolder() + QStringLiteral("lumvosettings.ini") : path;
}

QString readStoredPassword() {
    return readIniFileValue(section, key, passwordFilePath());
}

QString makeOneWayForm(const QString& loweredPassword) {
    QByteArray salt(saltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray hash = derive(loweredPassword, salt, passwordIterations, hashBytes);
    return marker + QString::number(passwordIterations) + QLatin1Char('$') + QString::fromLatin1(salt.toBase64()) +
           QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

std::optional<QString> decodePassword(const QString& scrambled) {
    QString plain;
    plain.reserve(scrambled.size());
    for (const QChar c : scrambled) {
        // A code below the amount would wrap around when lowered, so the whole value is refused.
        // With the amount at 7, "h" (104) becomes "a" (97).
        if (c.unicode() < passwordScrambleAmount)
            return std::nullopt;
        plain += QChar(c.unicode() - passwordScrambleAmount);
    }
    return plain;
}

bool passwordMatches(const QString& typed, const QString& stored) {
    const QString lowered = typed.toLower();
    // Without a stored password only an empty entry matches; any typed text is refused.
    if (stored.isEmpty())
        return lowered.isEmpty();
    if (isOneWayForm(stored))
        return matchesOneWayForm(lowered, stored);
    const std::optional<QString> decoded = decodePassword(stored);
    return decoded && sameBytes(decoded->toUtf8(), lowered.toUtf8());
}

bool verifyLogin(const QString& typed) {
    const QString stored = readStoredPassword();
    if (!passwordMatches(typed, stored))
        return false;
    if (!stored.isEmpty() && !isOneWayForm(stored)) {
        // A scrambled password is a password in clear: replace it while the right one is at hand.
        QString why;
        // A failed rewrite is only logged. The typed password was right, so the login still
        // succeeds and the next one tries again.
        if (!storePassword(typed, &why))
            qWarning().noquote() << "the password file still holds the old scrambled form:" << why;
    }
    return true;
}

bool storePassword(const QString& password, QString* error) {
    const QString path = passwordFilePath();
    const QString folder = QFileInfo(path).absolutePath();
    // Only a folder created here is made owner-only; one that already existed keeps its
    // permissions.
    if (!QFileInfo(folder).isDir() && QDir().mkpath(folder))
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    const QString lowered = password.toLower();
    const QString value = lowered.isEmpty() ? QString() : makeOneWayForm(lowered);
    QString why;
    const bool written = writeIniFileValue(section, key, value, path, &why);
    if (written)
        ::chmod(QFile::encodeName(path).constData(), 0600);
    // Reading back catches a write that reported success without the value arriving. When the
    // password is removed, both sides are empty and compare equal.
    if (written && readStoredPassword() == value)
        return true;
    if (error)
        *error = why.isEmpty() ? QStringLiteral("%1 does not hold the new password after writing").arg(path) : why;
    return false;
}

bool checkPassword() {
    ProgramState& state = programState();
    // The find window is hidden before the password is looked up, so this happens even when no
    // login follows.
    if (state.findWindowShown)
        if (MainWindowLink* link = mainWindowLink())
            link->hideFindWindow();
    if (readStoredPassword().isEmpty())
        return true;
    state.dialogResult.clear(); // a login that ends any other way than OK refuses
    FrmLogin login;
    login.exec();
    // The dialog's return code is not used: a non-empty dialogResult is what counts as a
    // successful login.
    return !state.dialogResult.isEmpty();
}

} // namespace lumvo
