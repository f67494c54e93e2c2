#pragma once
// What the transfers, tools and compare windows ask of the editor windows. The editor's window table
// implements it; the composition root hands it to those who need it, and tests pass a recording fake.
// Slot 0 is the permanent first window; the others come and go with the files the operator opens.

#include <QString>

namespace lumvo::platform {
class ProgramText;
}

namespace lumvo {

class EditorWindowsLink {
public:
    virtual ~EditorWindowsLink() = default;

    // The current window's slot, its text, and its file path ("Untitled" + n for a window never saved).
    virtual int currentWindow() const = 0;
    virtual platform::ProgramText* currentEditor() = 0;
    virtual QString currentFilePath() const = 0;

    // Opens the file in a new window and tab with the editor's checks (NUL characters, zero length); false
    // when nothing was opened. An empty path opens a new untitled window.
    virtual bool openFileInNewWindow(const QString& path) = 0;
    // Makes the window holding the file current (slots from 1; the same absolute path, as file names are
    // case-sensitive here), or opens it in a new window.
    virtual void fileAlreadyOpen(const QString& path) = 0;
    // As fileAlreadyOpen, and a window that already held the file loads it again from disk.
    virtual void fileAlreadyOpen2(const QString& path) = 0;
    // Loads the file into the current window from disk and brings it to the front.
    virtual void loadCurrentFromFile(const QString& path) = 0;
    // Every window in use gets visible = !hide and enabled = !disable.
    virtual void hideAllTextBoxes(bool hide, bool disable) = 0;
};

} // namespace lumvo
