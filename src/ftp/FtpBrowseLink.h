#pragma once
// What the transfers and the connection need of the browse window: its selections, its information box and
// status bar, and the relisting of its panes. The browse window implements it; a direct transfer runs with
// none (every call below then does nothing), since its browse window stays hidden.

#include <QByteArray>
#include <QList>
#include <QString>

class QWidget;

namespace lumvo::ftp {

// One file of a run: its name without folder and its expected size.
struct FtpRunFile {
    QByteArray name; // as on the machine; the local name is the same bytes
    qint64 size = 0;
};

class FtpBrowseLink {
public:
    virtual ~FtpBrowseLink() = default;

    // The selected rows of the machine pane (download) or the computer pane (upload), in list order.
    virtual QList<FtpRunFile> selectedRemoteFiles() = 0;
    virtual QList<FtpRunFile> selectedLocalFiles() = 0;
    // The computer pane's folder, ending in "/".
    virtual QString localFolder() = 0;

    // One line at the end of the information box.
    virtual void appendInfo(const QString& line) = 0;
    // Panel 1 or 2 of the status bar.
    virtual void setStatus(int panel, const QString& text) = 0;

    // After a download run the computer pane is listed again, after an upload run the machine pane.
    virtual void listLocalFiles() = 0;
    virtual void refreshRemote() = 0;

    // The owner of the progress window.
    virtual QWidget* window() = 0;
};

} // namespace lumvo::ftp
