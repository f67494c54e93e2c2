#pragma once
// What the tool-break restart send asks of the restart dialog: the operator picks the block to restart at
// and edits the machine's safe-start code; the dialog writes the restart file and leaves the safe-start code
// in the hidden send control. The restart dialog implements it; the composition root hands it to the send,
// and tests pass a scripted fake.

#include <QByteArray>
#include <QString>

namespace lumvo {

struct RestartChoice {
    // The restart file written by Send To CNC; empty when the operator pressed Cancel Send or the file could
    // not be written (then nothing may be sent).
    QString restartFile;
    // The program the dialog ended with (Load Another File may have changed it), the bytes it loaded from
    // that file, and whether the operator edited the program in the dialog before choosing.
    QString programPath;
    QByteArray loadedProgram;
    bool programEdited = false;
    // The chosen line, counting from 1.
    int restartBlock = 0;
};

class RestartChooserLink {
public:
    virtual ~RestartChooserLink() = default;
    // Shows the dialog modally on the program file; findLastBlock enables "Find Last Block" (the program is
    // the machine's last file sent).
    virtual RestartChoice chooseRestart(const QString& programPath, bool findLastBlock) = 0;
};

} // namespace lumvo
