/*
 * Keeps a copy of a program at a configured path, and rewrites a program line by line into a work
 * file. Both gather the whole content in memory and put it in place with one atomic write, so a
 * failed write leaves the earlier file there. quenbury hands back the work file's path for its
 * caller to send; an empty path tells the caller to send nothing.
 */
#include "transmit/CustomerOutput.h"

#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/ProgramText.h"
#include "platform/Prompts.h"
#include "transmit/TextLineRules.h"

#include <QFile>

namespace lumvo {

void writeTarnholt(const QString& theFile) {
    const QString target = GetSettingX(QStringLiteral("Settings"), QStringLiteral("TarnholtFile"), QString());
    if (target.isEmpty())
        return;
    QFile source(theFile);
    QString error;
    if (!source.open(QIODevice::ReadOnly)) {
        error = source.errorString();
    } else {
        const QByteArray bytes = source.readAll();
        // readAll returns what it got even when reading breaks off, so the error is asked for
        // before a short copy could replace the good one.
        if (source.error() != QFileDevice::NoError)
            error = source.errorString();
        // Written beside the target and renamed over it: the last good copy stays until the new one is whole.
        else if (!platform::writeFileAtomically(target, bytes, &error, 0644) && error.isEmpty())
            error = QStringLiteral("Cannot write ") + target;
    }
    if (!error.isEmpty())
        platform::prompts().message(error, platform::Buttons::Ok, platform::Icon::None, platform::programTitle());
}

QByteArray quenburyLine(const QByteArray& line) {
    // The whole line is replaced, whatever follows the directory.
    if (line.contains(";$PATH=/_N_WKS_DIR/"))
        return QByteArrayLiteral(";$PATH=/_N_MPF_DIR");
    // The first match decides: "M200 M80" becomes ";M200 M80" and its M80 is left alone.
    if (line.contains("M201(") || line.contains("M200"))
        return ';' + line;
    if (line.contains("M80"))
        return QByteArray(line).replace("M80", "HOME");
    return line;
}

QString changedWindowCopy() {
    return AddDirSep(platform::workFolder()) + programState().machineSection + QStringLiteral(".tmp");
}

QString quenbury(const QString& /*sendFilename*/, const platform::ProgramText& txtWin) {
    const QString work = changedWindowCopy();
    const int lines = sendableLineCount(txtWin);
    if (lines < 1) {
        // An earlier rewrite is removed, so no old program stays under this name.
        QFile::remove(work);
        platform::prompts().message(QStringLiteral("No Data"), platform::Buttons::Ok, platform::Icon::None,
                                    platform::programTitle());
        return {};
    }
    QByteArray out;
    for (int line = 1; line <= lines; ++line)
        out += quenburyLine(txtWin.GetLine(line)) + "\r\n";
    QString error;
    if (!platform::writeFileAtomically(work, out, &error, 0644)) {
        platform::prompts().message(error, platform::Buttons::Ok, platform::Icon::None, platform::programTitle());
        return {};
    }
    return work;
}

} // namespace lumvo
