#pragma once
// The program-wide shared state of the main program: one instance, reached through programState().
// Members keep the names the rest of the program uses for them. Tests call resetProgramState().

#include <QString>
#include <QStringList>
#include <QVector>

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
    // Set only by Receive Binary (no header codes, no post-processing); every other send or receive clears it.
    bool binaryTransfer = false;
    // The send of an editor window starts at the caret's line.
    bool sendFromInsertionPoint = false;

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

    // Display and behaviour options of section Settings, read by the main window's load (and again by the
    // global settings dialog when it saves); colours are stored numbers with red in the low byte, kept as read.
    QString editorBackColor = QStringLiteral("0");
    QString editorForeColor = QStringLiteral("65280");
    QString terminalBackColor = QStringLiteral("12632256");
    QString terminalForeColor = QStringLiteral("12582912");
    QString buttonBackColor; // empty until the global settings dialog sets them
    QString buttonRollColor;
    QVector<int> blockColours = QVector<int>(27, 65280); // index 1..26 for the letters A..Z; 0 unused
    bool colourizeBlocks = false;
    QString padLeftMargin = QStringLiteral("0");
    QString dncStatusStyle = QStringLiteral("2");
    QString showCncStatus = QStringLiteral("1");
    QString showBreakoutLights = QStringLiteral("1");
    QString intelliCodeFileName = QStringLiteral("fanuc.itc");
    int lockFiles = -1;                   // -1 when files are locked while open (LockFiles "0")
    int pageHeaderFooter[2] = {100, 100}; // header and footer heights of a printed page
    int debugDisplayMode = 1;
    bool toolRunning = false;          // set while a tool rewrites the current editor window
    bool fanucSplitMode = false;       // set while a split runs: a Receive All reception or the Split Files command
    int restartBlock = 0;              // the line a tool-break restart starts at, counting from 1
    bool queueFormActive = false;      // a queue window button was pressed since the last run: closing stores the list
    bool speedFeedsWindowOpen = false; // the axis transformation window is loaded
};

ProgramState& programState();
void resetProgramState();

} // namespace lumvo
