#pragma once
// The desktop's folder chooser for a machine's send and receive folders, and the network form of a chosen
// folder, so that a stored path also names the folder for other computers:
// - a folder on a network mount becomes the server's name for it: under a cifs/smb3 mount of
//   "//server/share", "//server/share" + the rest of the path; under an nfs mount of "server:/export",
//   "server:/export" + the rest;
// - a folder that this computer shares through Samba (the shares of smb.conf and the usershares) becomes
//   "//" + host name + "/" + share name + the rest of the path. A share whose folder is the whole path wins
//   over one whose folder merely contains it; among those, the first in order (smb.conf in file order, then
//   the usershares by name). A share covers only its own folder and what lies below it.

#include <QString>
#include <QStringList>

class QWidget;

namespace lumvo {

// Where the mount table and the share definitions are read; tests point these at fixtures.
struct NetworkPathSources {
    QString mountTable = QStringLiteral("/proc/self/mounts");
    QString sambaConfig = QStringLiteral("/etc/samba/smb.conf");
    QString usershareFolder = QStringLiteral("/var/lib/samba/usershares");
    QString hostName; // empty: this computer's name
};

// The folder the operator chose, starting at the desktop with nothing preselected; empty when cancelled.
QString browseForFolder(QWidget* owner, const QString& title);

// The network form of a path when the current machine's BrowseShell is not 0; else, or when no network
// mount or share covers it, the path unchanged.
QString getUNCPath(const QString& path);
QString getUNCPath(const QString& path, const NetworkPathSources& sources);

// The folder of a share definition ("name=value" entries): the value of its "path" entry ("directory" is
// the same), blanks trimmed; empty when it has none.
QString getSharePath(const QStringList& shareDefinition);

} // namespace lumvo
