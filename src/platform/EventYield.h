#pragma once
// Long operations run inside the event handler that started them and let the window breathe between steps.
// yieldEvents() is cheap to call per line or per byte: it processes pending events at most once per time
// slice (about 10 ms), so a fast loop neither freezes the window nor spends its time in the event loop.

namespace lumvo::platform {

void yieldEvents();    // processes events when the time slice has run out
void yieldEventsNow(); // processes pending events at once

// Sleeps for ms milliseconds on the program's clock while keeping the window alive (events are processed
// about every 10 ms). On the virtual clock it returns at once with the time advanced.
void sleepWithEvents(int ms);

} // namespace lumvo::platform
