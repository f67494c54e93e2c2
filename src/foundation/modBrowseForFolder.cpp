/*
 * Lets the operator choose a folder and translates a local path into the name other computers use
 * for it. The translation asks the mount table first; only when no network mount holds the path
 * does it collect the Samba shares, from smb.conf and then the usershares, and look for one that
 * covers it. Path comparison goes through one helper that expects folders without a trailing
 * slash. Sources that cannot be read count as empty, so the path comes back unchanged when nothing
 * matches.
 */
#include "foundation/modBrowseForFolder.h"

#include "foundation/ProgramState.h"
#include "foundation/ValueReaders.h"
#include "foundation/modIniStorage.h"
#include "platform/Prompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#include <optional>
#include <vector>

namespace lumvo {

QString browseForFolder(QWidget* owner, const QString& title) {
    QString start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // The desktop folder may not exist, for example on a system without a desktop session; the
    // home folder then serves as the start.
    if (!QFileInfo(start).isDir())
        start = QDir::homePath();
    platform::Prompts& prompts = platform::prompts();
    // The prompts object is shared with other callers, so its owner is put back once the dialog
    // has closed.
    QWidget* previousOwner = prompts.owner();
    prompts.setOwner(owner);
    const QString chosen = prompts.chooseFolder(title, start);
    prompts.setOwner(previousOwner);
    return chosen;
}

QString getSharePath(const QStringList& shareDefinition) {
    for (const QString& entry : shareDefinition) {
        // Only the first "=" separates name and value, so a folder name may itself contain one.
        // The first matching entry wins.
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString name = entry.left(equals).trimmed();
        if (name.compare(QLatin1String("path"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("directory"), Qt::CaseInsensitive) == 0)
            return entry.mid(equals + 1).trimmed();
    }
    return {};
}

namespace {

QStringList readLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

// Mount tables write blanks, tabs, newlines and backslashes in names as octal escapes.
QString unescapeMountField(const QString& field) {
    QString out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == QLatin1Char('\\') && i + 3 < field.size()) {
            bool ok = false;
            // "\040" gives octal 40, which is 32, a blank. Three digits are skipped here and the
            // loop steps over the backslash. Where the three characters are not octal, the
            // backslash is kept as it stands.
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += QChar(code);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// The part of path below folder ("" or beginning with "/") when folder is the path or contains it.
std::optional<QString> below(const QString& path, const QString& folder) {
    // The root needs its own case: it already ends in the slash that the test below looks for
    // after the folder, and the rest is the whole path.
    if (folder == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/')) ? std::optional<QString>(path) : std::nullopt;
    if (path == folder)
        return QString();
    // The slash test keeps "/data" from containing "/database". Since equal texts have returned
    // above, a path that starts with the folder is longer, so the index is valid.
    if (path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/'))
        return path.mid(folder.size());
    return std::nullopt;
}

QString withoutTrailingSlash(QString text) {
    // A lone "/" is kept, because it names the root.
    while (text.size() > 1 && text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

// The server's name for the path when the mount holding it is a network file system.
std::optional<QString> networkMountPath(const QString& path, const QString& mountTable) {
    QString source, type, mountPoint;
    for (const QString& line : readLines(mountTable)) {
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() < 3)
            continue;
        const QString point = withoutTrailingSlash(unescapeMountField(fields[1]));
        // The deepest mount holding the path is the one it lies on; a later mount on the same point covers
        // an earlier one.
        if (below(path, point) && point.size() >= mountPoint.size()) {
            mountPoint = point;
            source = unescapeMountField(fields[0]);
            type = fields[2];
        }
    }
    if (mountPoint.isEmpty())
        return std::nullopt;
    // The type is judged only after the whole table is read: a local disk mounted below a network
    // mount is the deeper one, and its paths have no server name.
    const bool smb = type == QLatin1String("cifs") || type == QLatin1String("smb3") || type == QLatin1String("smbfs");
    const bool nfs = type == QLatin1String("nfs") || type == QLatin1String("nfs4");
    if (!smb && !nfs)
        return std::nullopt;
    if (smb)
        source.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // With "//server/jobs" mounted on "/mnt/jobs", the path "/mnt/jobs/a" becomes
    // "//server/jobs/a". The dereference holds because this mount point was kept only after
    // passing the same test.
    return withoutTrailingSlash(source) + *below(path, mountPoint);
}

struct Share {
    QString name;
    QString folder;
};

bool isYes(const QString& value) {
    const QString v = value.trimmed().toLower();
    return v == QLatin1String("yes") || v == QLatin1String("true") || v == QLatin1String("1");
}

// The file shares of smb.conf in file order ([global] and printer shares are not folders to name).
void readSambaConfig(const QString& path, std::vector<Share>& shares) {
    QString section;
    QStringList entries;
    // Stores the section read so far. It runs at each new header and once more after the last
    // line, as no header follows the last section. Lines before the first header belong to no
    // section and are dropped.
    const auto finish = [&] {
        if (section.isEmpty() || section.compare(QLatin1String("global"), Qt::CaseInsensitive) == 0)
            return;
        bool printable = false;
        for (const QString& entry : entries) {
            const QString name = entry.section(QLatin1Char('='), 0, 0).trimmed().toLower();
            // Later entries overwrite the flag, so the last one in the section decides, unlike the
            // path, where the first counts.
            if (name == QLatin1String("printable") || name == QLatin1String("print ok"))
                printable = isYes(entry.section(QLatin1Char('='), 1));
        }
        if (!printable)
            shares.push_back({section, getSharePath(entries)});
    };
    for (QString line : readLines(path)) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            finish();
            section = line.mid(1, line.size() - 2).trimmed();
            entries.clear();
            continue;
        }
        entries << line;
    }
    finish();
}

// The usershares, one file per share, by file name.
void readUsershares(const QString& folder, std::vector<Share>& shares) {
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& fileName : names) {
        if (fileName.startsWith(QLatin1Char('.')))
            continue;
        const QStringList entries = readLines(folder + QLatin1Char('/') + fileName);
        // The file's name serves as the share name unless a "sharename" entry gives another.
        QString name = fileName;
        for (const QString& entry : entries)
            if (entry.section(QLatin1Char('='), 0, 0).trimmed() == QLatin1String("sharename"))
                name = entry.section(QLatin1Char('='), 1).trimmed();
        shares.push_back({name, getSharePath(entries)});
    }
}

} // namespace

QString getUNCPath(const QString& path, const NetworkPathSources& sources) {
    // A network mount is settled before the host name is needed, since its name comes from the
    // server and not from this computer.
    if (const std::optional<QString> remote = networkMountPath(path, sources.mountTable))
        return *remote;

    const QString host = (sources.hostName.isEmpty() ? QSysInfo::machineHostName() : sources.hostName).trimmed();
    if (host.isEmpty())
        return path;
    std::vector<Share> shares;
    readSambaConfig(sources.sambaConfig, shares);
    readUsershares(sources.usershareFolder, shares);

    const QString target = withoutTrailingSlash(path);
    const auto networkName = [&](const Share& share, const QString& rest) {
        QString result = QStringLiteral("//") + host + QLatin1Char('/') + share.name;
        // The rest begins with "/" or is empty; dropping that slash and adding one only before a
        // remaining text avoids a trailing slash when the rest is empty.
        const QString trimmedRest = rest.mid(rest.startsWith(QLatin1Char('/')) ? 1 : 0);
        if (!trimmedRest.isEmpty())
            result += QLatin1Char('/') + trimmedRest;
        return result;
    };
    // With "all" on "/srv" listed before "jobs" on "/srv/jobs", the path "/srv/jobs" gives the
    // share "jobs" in this pass. "/srv/jobs/x" equals no share folder and goes to the next pass,
    // where "all" comes first and gives "all/jobs/x" after the host name.
    for (const Share& share : shares)
        if (!share.folder.isEmpty() && withoutTrailingSlash(share.folder) == target)
            return networkName(share, QString());
    for (const Share& share : shares) {
        // A share without a path must be skipped: an empty folder would pass as containing every
        // absolute path.
        if (share.folder.isEmpty())
            continue;
        if (const std::optional<QString> rest = below(target, withoutTrailingSlash(share.folder)))
            return networkName(share, *rest);
    }
    return path;
}

QString getUNCPath(const QString& path) {
    const QString browseShell =
        GetSettingX(programState().machineSection, QStringLiteral("BrowseShell"), QStringLiteral("0"));
    if (wholeTextNumber(browseShell).value_or(0) == 0) // a value that is not a number means off
        return path;
    return getUNCPath(path, NetworkPathSources{});
}

} // namespace lumvo
