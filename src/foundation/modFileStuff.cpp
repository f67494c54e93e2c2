/*
 * Treats paths as plain text cut at "/", and builds temporary files, deletion, volume checks and
 * help lookup on that. GetTempName picks a folder from the settings, has createUniqueTemp claim a
 * name there and records it with the platform layer. deleteTempFilesMadeThisRun later works
 * through that record, so a file that is to outlive the run must first go to forgetTempFile.
 * notValidDrive finds the mount that holds a path and then tries to list it.
 */
#include "foundation/modFileStuff.h"

#include "foundation/ProgramState.h"
#include "foundation/ValueReaders.h"
#include "foundation/modIniStorage.h"
#include "platform/Desktop.h"
#include "platform/ProgramFolders.h"
#include "platform/Prompts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace lumvo {

// An empty path becomes "/", the root folder, which is why GetTempName tests for a blank setting
// before it calls this.
QString AddDirSep(QString& path) {
    if (!path.endsWith('/'))
        path += '/';
    return path;
}

// A named rvalue reference is an lvalue, so the call goes to the overload above and does not
// recurse. This form lets a function result be passed directly.
QString AddDirSep(QString&& path) {
    return AddDirSep(path);
}

bool FileExists(const QString& path) {
    if (path.isEmpty())
        return false;
    const QString folder = getFolderPart(path);
    const QString name = getFileNameFromPath(path);
    if (name.isEmpty()) {
        const QDir dir(folder);
        return dir.exists() && !dir.entryList(QDir::Files).isEmpty();
    }
    // Pattern matching ignores letter case and leaves out hidden files, unlike the plain test at
    // the end. A bare pattern such as "*.txt" is looked up in the current folder.
    if (name.contains('*') || name.contains('?')) {
        const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
        return dir.exists() && !dir.entryList({name}, QDir::Files).isEmpty();
    }
    return QFileInfo(path).isFile();
}

QString getFileNameFromPath(const QString& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

QString ExtractFile(const QString& path, bool includeExtension) {
    const QString name = getFileNameFromPath(path);
    if (includeExtension)
        return name;
    // The first dot counts, so "a.tar.gz" gives "a" and ".profile" gives an empty text.
    const qsizetype dot = name.indexOf('.');
    return dot < 0 ? name : name.left(dot);
}

QString getFolderPart(const QString& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QString() : path.left(slash + 1);
}

// Pass a bare file name: for a path such as "dir.d/file" the result is "d/file".
QString getExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString trimAtNull(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

QString getSystemFolder() {
    return AddDirSep(platform::systemFolder());
}

QString getWindowsFolder() {
    return AddDirSep(platform::homeFolder());
}

QString getShortPath(const QString& longPath) {
    return QFileInfo::exists(longPath) ? longPath : QString();
}

int getWindowsMajorVersion() {
    return 10;
}

namespace {

// Tests reading alone; whether a file can be created shows in createUniqueTemp, and GetTempName
// then falls back to the program folder.
bool usableFolder(const QString& folder) {
    const QFileInfo info(folder);
    return info.isDir() && info.isReadable() && QDir(folder).exists();
}

// Creates the file exclusively; the name is new in the folder when this succeeds.
QString createUniqueTemp(const QString& folder, const QString& prefix) {
    const QString stem = prefix.left(3);
    // bounded() excludes its upper limit, so start lies in 1 to FFFF.
    quint32 start = QRandomGenerator::global()->bounded(1u, 0x10000u);
    for (quint32 i = 0; i < 0xFFFF; ++i) {
        // Wraps around without giving 0: start FFFF gives FFFF for i = 0, then (65535 % 65535) + 1
        // = 1. Over the whole loop each number comes up once.
        const quint32 number = ((start + i - 1) % 0xFFFF) + 1; // 1 to FFFF: one to four hex digits
        const QString name = folder + stem + QString::number(number, 16).toUpper() + QStringLiteral(".TMP");
        // O_EXCL makes the check and the creation one step, so two processes cannot both get the
        // same name. Mode 0600 keeps other users out of the file.
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        // Only a taken name is worth another number; a missing or unwritable folder would fail for
        // all of them.
        if (errno != EEXIST)
            return {};
    }
    return {};
}

} // namespace

QString GetTempName(const QString& prefix) {
    const QString section = programState().machineSection;
    // "Local" means the program's own working folder, never a folder the operator browses.
    QString programFolder = AddDirSep(platform::workFolder());
    QString folder = programFolder;
    // A setting that reads as neither true nor false counts as true and keeps the program folder.
    if (!wholeTextTruth(GetSettingX(section, QStringLiteral("UseLocalTemp"), QStringLiteral("1"))).value_or(true)) {
        QString receive = GetSettingX(section, QStringLiteral("ReceiveDirectory"), programFolder);
        if (!receive.trimmed().isEmpty())
            folder = AddDirSep(receive);
    }
    if (!usableFolder(folder))
        folder = programFolder;
    QString name = createUniqueTemp(folder, prefix);
    if (name.isEmpty() && folder != programFolder)
        name = createUniqueTemp(programFolder, prefix);
    if (!name.isEmpty())
        platform::noteWorkingFile(name);
    return name;
}

// The registry of the files this run made for itself is the platform's, which the file dialogs also ask.
QStringList tempFilesMadeThisRun() {
    return platform::workingFilesMadeThisRun();
}

void forgetTempFile(const QString& path) {
    platform::forgetWorkingFile(path);
}

void rememberTempFile(const QString& path) {
    platform::noteWorkingFile(path);
}

int deleteTempFilesMadeThisRun() {
    int deleted = 0;
    for (const QString& name : platform::workingFilesMadeThisRun()) {
        if (QFile::remove(name))
            ++deleted;
        // Forgotten even when the removal failed, so a later call does not try it again.
        platform::forgetWorkingFile(name);
    }
    // The working folder stays: another instance may be about to write into it, and empty it costs nothing.
    return deleted;
}

int deleteFilesByShell(int flags, const QStringList& paths) {
    if (paths.isEmpty())
        return 0;
    // The flags are bits: 64 + 16 = 80 moves to the trash without asking, while 0 asks and then
    // deletes for good.
    const bool toTrash = flags & shellAllowUndo;
    if (!(flags & shellNoConfirmation)) {
        const QString what = paths.size() == 1 ? QStringLiteral("'%1'").arg(getFileNameFromPath(paths.first()))
                                               : QStringLiteral("these %1 items").arg(paths.size());
        const QString question = toTrash ? QStringLiteral("Are you sure you want to move %1 to the trash?").arg(what)
                                         : QStringLiteral("Are you sure you want to permanently delete %1?").arg(what);
        if (platform::prompts().message(question, platform::Buttons::YesNo, platform::Icon::Question) !=
            platform::Answer::Yes)
            return shellOperationAborted;
    }
    bool allDone = true;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        bool done = false;
        // A link to a folder is removed as a link, so the folder it points to keeps its contents.
        // A failure does not stop the loop, but one is enough for shellOperationFailed.
        if (toTrash)
            done = platform::moveToTrash(path);
        else if (info.isDir() && !info.isSymLink())
            done = QDir(path).removeRecursively();
        else
            done = QFile::remove(path);
        allDone = allDone && done;
    }
    return allDone ? 0 : shellOperationFailed;
}

QString removeInvalidFileCharacters(const QString& text) {
    if (text == QStringLiteral("."))
        return QStringLiteral("!");
    if (text == QStringLiteral(".."))
        return QStringLiteral("!!");
    // Each replaced character gives one "!", so the length stays the same and different names can
    // become equal: "a:b" and "a?b" both give "a!b".
    QString out = text;
    for (QChar& c : out)
        if (QStringLiteral("/\\:?*\"><|").contains(c) || c == QChar(0))
            c = '!';
    return out;
}

namespace {

// The mount point that holds path: the longest mount point that is the path or a folder above it.
QString mountPointOf(const QString& path, const QString& mountTable) {
    QFile table(mountTable);
    if (!table.open(QIODevice::ReadOnly))
        return {};
    QString best;
    const QString clean = QDir::cleanPath(path);
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 2)
            continue;
        // Mount points escape blanks as \040 and so on.
        QString point = QString::fromLocal8Bit(fields[1]);
        point.replace(QStringLiteral("\\040"), QStringLiteral(" "))
            .replace(QStringLiteral("\\011"), QStringLiteral("\t"));
        // The backslash comes last: decoded first, "\134040", which stands for the text "\040",
        // would end up as a blank.
        point.replace(QStringLiteral("\\134"), QStringLiteral("\\"));
        // The added "/" keeps "/mnt/usb" from claiming "/mnt/usb2/a". For "/mnt/usb/a" both "/"
        // and "/mnt/usb" hold, and the longer one wins.
        const bool holds = point == QStringLiteral("/") || clean == point || clean.startsWith(point + '/');
        if (holds && point.size() > best.size())
            best = point;
    }
    return best;
}

bool listsAnEntry(const QString& folder) {
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return false;
    bool found = false;
    while (dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..") {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

bool notValidDrive(const QString& path, const QString& mountTable) {
    // This test comes before the one for an absolute path because a network form need not start
    // with "/" and would otherwise be refused.
    if (path.contains(QStringLiteral("//")))
        return false;
    if (!path.startsWith('/'))
        return true;
    const QString point = mountPointOf(path, mountTable);
    return point.isEmpty() || !listsAnEntry(point);
}

// Tries the page in the program folder, then the topic's page, then the contents page. Each is
// tested with isFile, so showHelp gets an existing file or an empty text.
QString helpPageFor(const QString& topic) {
    const QString local = AddDirSep(platform::programFolder()) + QStringLiteral("help.help.htm");
    if (QFileInfo(local).isFile())
        return local;
    const QString shipped = platform::shippedDataFolder();
    if (shipped.isEmpty())
        return {};
    const QString folder = shipped + QStringLiteral("/help/");
    // A topic is a page name: nothing of it may lead out of the help folder.
    const QString page = folder + QFileInfo(topic).fileName();
    if (!topic.isEmpty() && QFileInfo(page).isFile())
        return page;
    const QString contents = folder + QStringLiteral("contents.htm");
    return QFileInfo(contents).isFile() ? contents : QString();
}

void showHelp(const QString& /*windowType*/, const QString& topic) {
    const QString page = helpPageFor(topic);
    if (!page.isEmpty())
        platform::openDocument(page);
}

} // namespace lumvo
