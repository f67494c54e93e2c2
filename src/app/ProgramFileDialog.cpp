/*
 * Turns a purpose key into a file dialog and returns only when the answer fits the purpose or the
 * operator cancels. The key is first translated into a filter, a start folder, single or multiple
 * choice and a group. The filter is then rewritten for Qt, and a loop shows the dialog and judges
 * the choice by its group: reading needs an existing file, writing needs a Yes. The last name and
 * folder live in the object, so even a refused choice can shape the next round or the next call.
 */
#include "app/ProgramFileDialog.h"

#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "machines/ExtensionFilter.h"
#include "machines/MachineProfile.h"
#include "platform/ProgramFolders.h"
#include "platform/Prompts.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace lumvo {

namespace {

// None is what an unrecognised purpose gets: its dialog still opens but can only be left by
// cancelling.
enum class Group { Read, Write, None };

struct Setup {
    QString filter;
    QString startFolder;
    bool multiple = false;
    Group group = Group::None;
};

// A machine folder key when the machine opens its dialogs in its folders, else none: the dialog opens where
// the system puts it.
QString machineFolder(const QString& key) {
    const MachineSettings machine = MachineSettings::current(MachineReader::FileDialog);
    if (!machine.check(QStringLiteral("DefaultToDirectories")))
        return {};
    return machine.text(key);
}

// "Queue Files" and "QUE" give "Queue Files (*.QUE)|*.QUE", the pair form that qtFilter() takes
// apart.
QString singlePair(const QString& description, const QString& extension) {
    return description + QStringLiteral(" (*.") + extension + QStringLiteral(")|*.") + extension;
}

// Keys are compared exactly, case included. An empty purpose reaches the last return and is a
// plain read with the text filter, while an unknown one gets the same filter with Group::None.
Setup setupFor(const QString& purpose) {
    const QString programFolder = AddDirSep(platform::programFolder());
    const auto is = [&](const char* key) { return purpose == QLatin1String(key); };
    if (is("SendDirectory") || is("Que"))
        return {buildExtensionFilter(ExtensionKind::Send), machineFolder(QStringLiteral("SendDirectory")), true,
                Group::Read};
    if (is("*"))
        return {buildExtensionFilter(ExtensionKind::Both), machineFolder(QStringLiteral("SendDirectory")), true,
                Group::Read};
    if (is("ReceiveDirectory"))
        return {buildExtensionFilter(ExtensionKind::Receive), machineFolder(QStringLiteral("ReceiveDirectory")), false,
                Group::Write};
    // The folder stays empty here because open() takes it from the proposed path.
    if (is("ReceiveFanuc"))
        return {buildExtensionFilter(ExtensionKind::Receive), QString(), false, Group::Write};
    if (is("QueueSend") || is("QueueReceive"))
        return {singlePair(QStringLiteral("Queue Files"), QStringLiteral("QUE")), programFolder, false,
                is("QueueSend") ? Group::Read : Group::Write};
    if (is("AxisLoad") || is("AxisSave"))
        return {singlePair(QStringLiteral("Axis Files"), QStringLiteral("AXS")), programFolder, false,
                is("AxisLoad") ? Group::Read : Group::Write};
    return {QStringLiteral("Text Files (*.TXT)|*.txt|All Files (*.*)|*.*"), QString(), false,
            purpose.isEmpty() ? Group::Read : Group::None};
}

// The list must not be empty, which open() ensures by returning first on a cancel. The folder
// comes from the first file alone, so the files have to share one: /p/A.NC and /p/B.NC become /p,
// A.NC and B.NC.
QString chosenText(const QStringList& files) {
    if (files.size() == 1)
        return files.first();
    // Several files: the folder, then the names, separated by NUL as the callers split them.
    QStringList parts{QFileInfo(files.first()).absolutePath()};
    for (const QString& path : files)
        parts << QFileInfo(path).fileName();
    return parts.join(QChar(0));
}

bool ask(const QString& text) {
    return platform::prompts().message(text, platform::Buttons::YesNo, platform::Icon::Question,
                                       platform::programTitle()) == platform::Answer::Yes;
}

} // namespace

// Walks description and pattern two at a time, so a last description without a pattern is dropped.
// "Axis Files (*.AXS)|*.AXS" becomes "Axis Files (*.AXS *.axs)": the old bracket is cut off and
// rebuilt, because Qt takes the patterns from the bracket.
QString ProgramFileDialog::qtFilter(const QString& pairs) {
    const QStringList parts = pairs.split(QLatin1Char('|'));
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    QStringList filters;
    QStringList programPatterns; // of every type but all files
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        description.remove(trailingPatterns);
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString trimmed = pattern.trimmed();
            for (const QString& variant :
                 {trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed.toUpper(), trimmed.toLower()}) {
                // For "*.*" the variants are "*" and "*.*", and the second is dropped here. The
                // duplicate test keeps a pattern without letters, such as "*.1", from appearing
                // twice.
                if (variant != QLatin1String("*.*") && !patterns.contains(variant))
                    patterns << variant;
            }
        }
        if (!patterns.contains(QStringLiteral("*")))
            programPatterns << patterns;
        // A type stored without a description is named by its extension.
        if (description.trimmed().isEmpty() && !patterns.isEmpty())
            description =
                patterns.first().mid(patterns.first().lastIndexOf(QLatin1Char('.')) + 1) + QStringLiteral(" Files");
        filters << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    // The dialog opens on its first entry: with several program types, that entry shows them all.
    if (filters.size() > 2 && programPatterns.size() > 2)
        filters.prepend(QStringLiteral("CNC Programs (") + programPatterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    return filters.join(QStringLiteral(";;"));
}

QString ProgramFileDialog::open(const QString& purpose, const QString& title, FileDialogUse use) {
    Setup setup = setupFor(purpose);
    // The proposal is applied once, before the loop. With FileDialogUse::FanucName a name the
    // operator picks and then declines is therefore what the next round shows, not the proposal
    // again.
    if (purpose == QLatin1String("ReceiveFanuc")) {
        setup.startFolder = getFolderPart(fanucProposal_);
        folder_ = setup.startFolder;
        fileName_ = getFileNameFromPath(fanucProposal_);
    }
    platform::FileDialogRequest request;
    request.title = title;
    request.filter = qtFilter(setup.filter);
    request.multiple = setup.multiple;
    // Names that do not exist yet can be typed only into a save dialog; the questions are asked here.
    request.save = setup.group == Group::Write;
    request.confirmOverwrite = false;
    for (;;) {
        switch (use) {
        case FileDialogUse::ToolBreak: {
            const QString last =
                MachineSettings::current(MachineReader::FileDialog).text(QStringLiteral("lastfilesent"), QString());
            // When the last sent file is gone, the name left from the previous choice stays in
            // place.
            if (FileExists(last))
                fileName_ = last;
            folder_ = setup.startFolder;
            break;
        }
        case FileDialogUse::FanucName:
            break; // the name and folder stay as set above or as the operator last chose them
        case FileDialogUse::Plain:
            fileName_.clear();
            folder_ = setup.startFolder;
            break;
        }
        request.fileName = fileName_;
        request.folder = folder_;
        const QStringList files = platform::prompts().chooseFiles(request);
        if (files.isEmpty())
            return {};
        const QString chosen = chosenText(files);
        // Stored before the choice is judged, so a refused one is remembered too. Of several files
        // the first one's full path is kept.
        fileName_ = files.first();
        folder_ = QFileInfo(files.first()).absolutePath();
        // A path cannot contain NUL, so finding one marks a multiple choice. isFile() is also
        // false for a folder, which is then reported as not existing.
        const bool found = chosen.contains(QChar(0)) || QFileInfo(chosen).isFile();
        switch (setup.group) {
        case Group::Read:
            if (found)
                return chosen;
            platform::prompts().message(chosen + QStringLiteral(" Does Not Exist!"), platform::Buttons::Ok,
                                        platform::Icon::Exclamation, platform::programTitle());
            // Leaves only the switch: the loop shows the dialog again, and a Plain use starts over
            // without a name in the start folder.
            break;
        case Group::Write:
            if (ask(chosen + (found ? QStringLiteral(" Already Exists : OK To OverWrite It?")
                                    : QStringLiteral(" Does Not Exist : OK To Create It?"))))
                return chosen;
            break;
        case Group::None:
            break; // no purpose of that name: nothing is ever accepted
        }
    }
}

} // namespace lumvo
