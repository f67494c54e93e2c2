#pragma once
// The services every layer reaches without knowing who provides them: the clock, the message boxes, the
// keyboard's lock keys, and the main window and caption layer as the lower layers see them. One instance,
// filled by the composition root when the program starts; tests swap one member at a time and put it back.
// A member left null means the default: the real clock, messages written to standard error with the default
// answer (a headless run), locks that read off, no main window, the language layer's captions.

#include <QString>

namespace lumvo {
class CaptionLink;
class MainWindowCaptions;
class MainWindowLink;
} // namespace lumvo

namespace lumvo::platform {

class Clock;
class KeyboardLocks;
class Prompts;

struct Services {
    Clock* clock = nullptr;
    Prompts* prompts = nullptr;
    KeyboardLocks* keyboardLocks = nullptr;
    MainWindowLink* mainWindow = nullptr;
    CaptionLink* captions = nullptr;
    MainWindowCaptions* mainWindowCaptions = nullptr;
    // The title that every message box carries.
    QString programTitle = QStringLiteral("Lumvo");
};

Services& services();

// Puts one member back as it was when the scope ends (tests and stand-ins install themselves with it).
template <typename T> class ServiceSlot {
public:
    ServiceSlot(T*& slot, T* replacement) : slot_(slot), previous_(slot) { slot_ = replacement; }
    ~ServiceSlot() { slot_ = previous_; }
    ServiceSlot(const ServiceSlot&) = delete;
    ServiceSlot& operator=(const ServiceSlot&) = delete;

private:
    T*& slot_;
    T* previous_;
};

} // namespace lumvo::platform
