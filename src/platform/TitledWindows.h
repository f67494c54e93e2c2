#pragma once
// Windows of other programs, found by their exact title and asked to close. Asking is all: a window is closed
// only by the close request its program understands, never killed.

#include <QString>
#include <memory>

namespace lumvo::platform {

class TitledWindows {
public:
    virtual ~TitledWindows() = default;
    // Whether a top-level window has exactly this title.
    virtual bool exists(const QString& title) = 0;
    // Asks every top-level window of exactly this title to close; false when none took the request.
    virtual bool close(const QString& title) = 0;
};

// The X11 implementation: the top-level windows of the window manager's client list (_NET_CLIENT_LIST) whose
// _NET_WM_NAME, or WM_NAME when that is missing, equals the title; closed by WM_DELETE_WINDOW, and only when the
// window says it understands it. Without an X display no window exists.
std::unique_ptr<TitledWindows> makeX11TitledWindows(const QString& display = {});

} // namespace lumvo::platform
