#pragma once
// How the compare engine reaches the compare window: the options it reads at the start of a run and the
// running state, status text, progress bar and file picker it drives. The window implements it; tests pass a
// recording fake, so the engine runs headless.

#include <QString>

#include <array>
#include <cstdint>

namespace lumvo::compare {

class CompareWindowLink {
public:
    virtual ~CompareWindowLink() = default;

    // The file picker, modal; true when the operator pressed OK (the two paths are then in the settings).
    virtual bool pickFiles() = 0;

    // The options as the window shows them at the start of a run.
    virtual std::array<std::uint32_t, 3> compareColours() = 0; // unchanged, different, inserted
    virtual bool stripBlockNumbers() = 0;                      // "Ignore Block Numbers"
    virtual bool ignoreSpaces() = 0;                           // "Ignore Spaces"
    virtual int linesEntry() = 0; // the selected entry of "Maximum Lines In Compare Files", -1 for none

    // running true: Stop caption and picture, Compare, Update, Print, navigation and the tabs disabled.
    // running false: the restore step (Quit caption, everything but Update enabled again).
    virtual void setRunning(bool running) = 0;
    virtual void setUpdateEnabled(bool enabled) = 0;
    virtual void setStatus(const QString& text) = 0;
    virtual void showProgress(bool shown) = 0;
    virtual void setProgress(int percent) = 0;
    // Drawing and scroll tracking of both grids, off while they are filled.
    virtual void setGridsDrawing(bool on) = 0;
    // A completed run: the grids and lists are filled; the tool tips name the two files, and the window shows
    // the first difference when there is one.
    virtual void resultReady(const QString& original, const QString& modified) = 0;
};

} // namespace lumvo::compare
