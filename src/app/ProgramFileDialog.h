#pragma once
// The program file dialog: every command that picks an NC program, queue or axis file goes through it. The
// purpose key chooses the filter, the start folder, single or multiple choice, and whether the file is read
// (it must exist) or written (the operator confirms overwriting or creating it). The dialog is shown through
// the Prompts service and remembers its last file name and folder between uses, as one dialog control would.

#include "foundation/MainWindowLink.h"

#include <QString>

namespace lumvo {

class ProgramFileDialog {
public:
    // The chosen path; several chosen files as the folder and the names separated by NUL (no existence check
    // then); empty when the operator cancelled.
    QString open(const QString& purpose, const QString& title, FileDialogUse use);

    // The path the rename window proposes for the next "ReceiveFanuc" dialog: its folder and name are preset.
    void presetFanucName(const QString& path) { fanucProposal_ = path; }

    // "Desc (*.A)|*.A|All Files (*.*)|*.*" as a Qt filter. Each pattern is offered in upper and lower case
    // (the file system tells them apart) and "*.*" becomes "*" so that names without a dot show too.
    static QString qtFilter(const QString& pairs);

private:
    QString fileName_;
    QString folder_;
    QString fanucProposal_;
};

} // namespace lumvo
