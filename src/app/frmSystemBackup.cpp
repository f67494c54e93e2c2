// The Backup page of the global settings dialog: dated copies of the settings file, the backup folder, moving
// a backup to the trash, and the restore that ends the program.
#include "app/SettingsBackup.h"
#include "app/frmSystem.h"

#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "machines/ui/frmDefaultDir.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace lumvo {

namespace {

const QString section = QStringLiteral("Settings");

// The sample in the tip and the name of a real backup both get their stamp here, from the same
// picture and the wall clock.
QString nowStamp(const QString& picture) {
    return formatBackupTime(picture, platform::clock().wallNow(), QLocale());
}

} // namespace

// Reads the stored folder afresh at each call, with getWindowsFolder() as the default, so a folder
// just saved by Command3_Click counts at once.
QString frmSystem::backupDirectory() const {
    return GetSettingX(section, QStringLiteral("BackupDirectory"), getWindowsFolder());
}

// Can differ from backupDirectory() when that folder could not be listed, so the restore joins a
// name from File1 to this one.
QString frmSystem::shownBackupFolder() const {
    return shownFolder_;
}

// The sample name carries the time of this call. Text2 shows the configured folder even while
// File1 lists the fallback.
void frmSystem::setBackupTip() {
    const QString& title = programFileTitle;
    Label4->setText(QStringLiteral("All parameter settings are stored in a file called '") + title +
                    QStringLiteral("-settings.ini' in the ") + title +
                    QStringLiteral(" folder.  If you click backup system, the settings will be stored in a date "
                                   "stamped file") +
                    QStringLiteral(" and stored in your backup folder with a format like this :- ") +
                    QStringLiteral("'") + title + QStringLiteral("-settings-") + nowStamp(backupFormat_) +
                    QStringLiteral(".ini'"));
    Text2->setText(backupDirectory());
}

void frmSystem::seedFileList() {
    QString folder = backupDirectory();
    const QFileInfo info(folder);
    // A folder that cannot be listed: the home folder is shown instead.
    if (!info.isDir() || !info.isReadable())
        folder = getWindowsFolder();
    // Remembered only after the fallback is decided, so the restore looks where the names really
    // came from.
    shownFolder_ = folder;
    File1->clear();
    const QStringList names =
        QDir(folder).entryList({backupNamePattern()}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    File1->addItems(names);
    // An empty list disables Restore; otherwise the last name in sort order is preselected.
    cmdBackup[1]->setEnabled(File1->count() > 0);
    if (File1->count() > 0)
        File1->setCurrentRow(File1->count() - 1);
}

void frmSystem::cmdBackup_Click(int index) {
    const QString title = platform::programTitle();
    if (index == 0) {
        const QString target = backupFileName(backupDirectory(), nowStamp(backupFormat_));
        QString error;
        if (!copySettingsFile(currentSettingsFile(), target, &error)) {
            platform::prompts().message(error, platform::Buttons::Ok);
            return;
        }
        platform::prompts().message(QStringLiteral("Backed Up To File - ") + target, platform::Buttons::Ok,
                                    platform::Icon::Information, title);
        // Lists again so that the new file can be chosen for a restore without reopening the
        // dialog.
        seedFileList();
        return;
    }

    if (platform::prompts().message(QStringLiteral("Restoring The System Will Need A Reboot Of The Software\n"
                                                   "Proceed?"),
                                    platform::Buttons::YesNo) != platform::Answer::Yes)
        return;
    // A filled list does not guarantee a selected row, so the item is tested before its text is
    // read.
    if (!File1->currentItem())
        return;
    QString folder = shownBackupFolder();
    const QString source = AddDirSep(folder) + File1->currentItem()->text();
    QString error;
    // A failed copy returns with the dialog still open and the program running; only a successful
    // one goes on to end it.
    if (!copySettingsFile(source, currentSettingsFile(), &error)) {
        platform::prompts().message(error, platform::Buttons::Ok);
        return;
    }
    platform::prompts().message(QStringLiteral("System Has Been Restored From ") + source +
                                    QStringLiteral("\nYou Will Need To Restart The Program"),
                                platform::Buttons::Ok, platform::Icon::Information, title);
    // Nothing in memory may be written over the restored file: the program ends without its closing steps.
    reject();
    // Calling an empty std::function would throw, so without this link the dialog just closes.
    if (links_.endProgram)
        links_.endProgram();
}

void frmSystem::Command3_Click() {
    ProgramState& st = programState();
    st.dialogResult = backupDirectory();
    frmDefaultDir picker(this);
    picker.setWindowTitle(QStringLiteral("Backup Folder"));
    picker.exec();
    // The answer comes back through the shared dialogResult, not through exec(); an empty text
    // leaves the stored folder unchanged.
    const QString folder = st.dialogResult;
    if (folder.isEmpty())
        return;
    // Saved before the two refreshes below, since both read the folder through backupDirectory().
    SaveSettingX(section, QStringLiteral("BackupDirectory"), folder);
    seedFileList();
    setBackupTip();
}

void frmSystem::File1_RightClick() {
    if (File1->count() == 0 || !File1->currentItem())
        return;
    QString folder = backupDirectory();
    const QString path = AddDirSep(folder) + File1->currentItem()->text();
    const int result = deleteFilesByShell(shellAllowUndo, {path});
    // An aborted deletion ends silently with the list untouched; any other non-zero result is
    // reported.
    if (result == shellOperationAborted)
        return;
    if (result != 0) {
        platform::prompts().message(QStringLiteral("Ooops Didn't Recycle Properly"), platform::Buttons::Ok);
        return;
    }
    seedFileList();
    // Replaces the last-row selection that seedFileList() has just made.
    if (File1->count() > 0)
        File1->setCurrentRow(0);
}

} // namespace lumvo
