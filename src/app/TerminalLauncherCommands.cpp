#include "app/TerminalLauncherCommands.h"

#include "app/CompanionPrograms.h"
#include "app/frmTerminal.h"
#include "foundation/ProgramState.h"
#include "platform/Desktop.h"
#include "platform/ProgramFolders.h"
#include "platform/Prompts.h"

#include <QComboBox>

namespace lumvo {

namespace {

bool start(const TerminalRoutes& routes, const CompanionStart& what) {
    if (routes.startProgram)
        return routes.startProgram(what.program, what.arguments);
    return platform::startProgram(what.program, what.arguments);
}

} // namespace

TerminalLauncherCommands::TerminalLauncherCommands(frmTerminal& window) : window_(window) {
    window_.wireCommand(QStringLiteral("mnuFTPReceive"),
                        [this] { ftpLaunch(QStringLiteral("D"), QStringLiteral("!")); });
    window_.wireCommand(QStringLiteral("mnuFTPSub(0)"), [this] { sendUsingFtpWindow(); });
    window_.wireCommand(QStringLiteral("mnuFTPSub(1)"),
                        [this] { ftpLaunch(QStringLiteral("U"), QStringLiteral("!")); });
    window_.wireCommand(QStringLiteral("mnuDatabse"), [this] { startDatabase(); });
}

void TerminalLauncherCommands::ftpLaunch(const QString& direction, const QString& file) {
    const TerminalRoutes& routes = window_.routes();
    const QString folder = routes.companionFolder.isEmpty() ? platform::executableFolder() : routes.companionFolder;
    // The machine's number is its place in the full list: the visible selector's item data, plus one.
    const QVariant place = window_.controls().cmbCNCVisible->currentData();
    const int machineNumber = place.isValid()
                                  ? place.toInt() + 1
                                  : programState().machineSection.mid(QStringLiteral("Machine").size()).toInt();
    const CompanionStart ftp = ftpStart(folder, direction, file, machineNumber, programState().settingsFile);
    auto tell = [](const QString& text) {
        platform::prompts().message(text, platform::Buttons::Ok, platform::Icon::None, platform::programTitle());
    };
    switch (ftp.outcome) {
    case CompanionStart::Outcome::NoFile:
    case CompanionStart::Outcome::Running:
        return;
    case CompanionStart::Outcome::NotInstalled:
        tell(QStringLiteral("The FTP Program Is Not Installed : ") + ftp.program);
        return;
    case CompanionStart::Outcome::Refused:
        tell(ftp.refusal);
        return;
    case CompanionStart::Outcome::Start:
        if (!start(routes, ftp))
            tell(QStringLiteral("Failed To Shell FTP Program"));
        return;
    }
}

void TerminalLauncherCommands::sendUsingFtpWindow() {
    platform::EditControl* editor = window_.controls().txtTerm.value(window_.currentWindow());
    if (!editor)
        return;
    if (editor->CanUndo()) {
        const QString question = QStringLiteral("The Data Has Changed In File\n") + editor->Tag() +
                                 QStringLiteral("\nSave Changes Before Sending ?");
        if (platform::prompts().message(question, platform::Buttons::YesNo, platform::Icon::Question,
                                        platform::programTitle()) == platform::Answer::Yes) {
            const TerminalRoutes& routes = window_.routes();
            if (!routes.saveWindowToFile)
                return;
            routes.saveWindowToFile();
            // Only a save that happened makes the window count as unchanged; a cancelled Save As keeps its
            // changes marked, so closing the window still asks about them.
            if (!editor->Modified())
                editor->EmptyUndoBuffer();
        }
    }
    // Read after the save: a window saved for the first time is uploaded under its new name.
    ftpLaunch(QStringLiteral("U"), editor->Tag());
}

void TerminalLauncherCommands::startDatabase() {
    const platform::EditControl* editor = window_.controls().txtTerm.value(window_.currentWindow());
    // Whether it started is not looked at: the database program reports for itself.
    start(window_.routes(), databaseStart(editor ? editor->Tag() : QString()));
}

} // namespace lumvo
