#pragma once
// Closing another of our programs by the title of its main window. Each of our programs answers on a local
// socket of the user's own, named after its window title (platform/Presence.h); asked there, it closes its
// window in its own time. Windows are never looked up or closed by title through the window system: an
// outside program with the same title is left alone.

#include <QString>

namespace lumvo {

class WindowCloser {
public:
    virtual ~WindowCloser() = default;
    // True when a program answering for that title was found and asked to close.
    virtual bool closeWindow(const QString& title) = 0;
};

class LocalSocketWindowCloser final : public WindowCloser {
public:
    bool closeWindow(const QString& title) override;
};

} // namespace lumvo
