#pragma once
// Programs started where there is no display at all (a cron job, a service, a shell over ssh): Qt would end
// them at the first window for want of one. Each program calls useOffscreenWithoutDisplay() before its
// application object; its windows then load on Qt's offscreen platform, where nothing is shown, and what can run
// without a screen runs. A command that needs a window ends with exitNoDisplay and says so.

namespace lumvo::platform {

// The exit status of every one of our programs started for something that needs a window, with no display.
constexpr int exitNoDisplay = 5;

// With neither DISPLAY nor WAYLAND_DISPLAY set, and no platform chosen through QT_QPA_PLATFORM, chooses Qt's
// offscreen platform. True when it did (there is no display). Call before the application object is made.
bool useOffscreenWithoutDisplay();

} // namespace lumvo::platform
