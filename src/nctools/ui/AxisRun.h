#pragma once
// One run of the axis transformation over the editor window that is current when it starts: the window's
// lines through transformAxisLine into a temporary file with CR LF line ends, and unless cancelled the
// file's text back into that same window as one undo step, also when the operator has switched to another
// tab meanwhile. Closing the run's window during the run ends it as cancelled with nothing written
// anywhere. The main window stays usable; only the tool window is locked while the run is on.

#include "nctools/AxisTransform.h"

namespace lumvo::nctools {

class ToolRunHost;

// The tool window as a run sees it.
class AxisRunWindow {
public:
    virtual ~AxisRunWindow() = default;
    // Hidden around the zero-amount question and the error message.
    virtual void setWindowShown(bool shown) = 0;
    // While a run is on only its Cancel button is enabled and its progress box shows.
    virtual void setRunning(bool running) = 0;
    virtual void showRunProgress(double percent) = 0;
};

enum class AxisRunEnd {
    Nothing,    // no window, an empty window or the editor lock
    Declined,   // the zero amount was answered No
    Cancelled,  // Cancel pressed or the run's window closed; the text is unchanged
    Replaced,   // the window holds the result
    NotWritten, // the result file could not be made, written or read back; the text is unchanged
    Failed,     // a number could not be calculated ("Error Calculating"); the tool window must close
};

AxisRunEnd runAxisTransform(ToolRunHost& host, AxisRunWindow& window, const AxisSettings& settings);

// "Took 1.25secs..." for the seconds elapsed.
QString axisTookText(double seconds);

} // namespace lumvo::nctools
