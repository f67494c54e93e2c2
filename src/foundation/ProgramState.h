#pragma once
// The program-wide shared state of the main program: one instance, reached through programState().
// Members keep the names the rest of the program uses for them. Tests call resetProgramState().

#include <QString>
#include <QStringList>

namespace lumvo {

struct ProgramState {
    // Settings access: set by the main window's load; empty before it.
    QString settingsFile;
    QString languageFile;

    // The current machine's settings section ("Machine" + 1..64).
    QString machineSection = QStringLiteral("Machine1");

    // -1 idle; other values name the transfer in progress.
    int transferMode = -1;
    bool stopRequested = false;
    bool toolCancelled = false;

    // The answer of the last modal dialog that returns one, and the argument some dialogs take from it.
    QString dialogResult;

    // Captions are translated when not 0; language editing is offered when above 0.
    int useLanguageSupport = 0;

    // Set while the find window is shown; modal dialogs hide it first.
    bool findWindowShown = false;

    // Text helpers, write test and password
    QStringList splitList{QString()}; // filled by splitIntoList: entries 1..count, entry 0 stays empty
    QString settingsWarningText = QStringLiteral(
        "The program cannot write to its settings file. Changes to the machine settings and other options will "
        "not be kept.\n\nCheck that the settings file and its folder may be written by this user and that "
        "the disk is not full or mounted read-only.");
    QString passwordFile; // the administrator password file; empty until the main window sets it

    // Serial link: the current machine's port options, cached when a machine is chosen (keepAlive) and by
    // each openPort (the rest); customBaudRate is entry 1 of the baud-rate table as the last makeSettings left it.
    int keepAlive = 0;
    int characterDelay = 0;
    short characterSet = 0;
    short handshakingMode = 0;
    double flowMethod = 1;
    bool showBestEob = false;
    QString customBaudRate = QStringLiteral("150");

    // Machine folders
    QString receiveTempFile; // the name the next reception writes its data to before renaming it

    // Caption translation
    QString receiveButtonCaption = QStringLiteral("Receive"); // the Receive button's caption as translated

    // Machine settings dialog
    int folderBrowserType = 0; // 0 the plain folder picker, 1 the shell's browser (Settings key shellDialogType)
};

ProgramState& programState();
void resetProgramState();

} // namespace lumvo
