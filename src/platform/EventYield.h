#pragma once
// Long operations run inside the event handler that started them and let the window breathe between steps.
// yieldEvents() is cheap to call per line or per byte: it processes pending events at most once per time
// slice (about 10 ms), so a fast loop neither freezes the window nor spends its time in the event loop.
//
// A wait for something that happens elsewhere (the serial line, a button) blocks in the event loop instead of
// sleeping and looking again: waitForEvents() returns once any event has been processed (a click, a timer,
// the serial port's lineActivity) or its limit has passed, and the caller checks its conditions again.

#include "platform/Clock.h"

namespace lumvo::platform {

void yieldEvents();    // processes events when the time slice has run out
void yieldEventsNow(); // processes pending events at once
bool yieldDue();       // whether yieldEvents() would process events now
// yieldEvents() with a longer slice, for a loop whose every yield repaints a large view (a tool scrolling the
// editor along its run): the window still handles events at least that often.
void yieldEventsEvery(Clock::Ms slice);

// Sleeps for ms milliseconds on the program's clock while keeping the window alive (events are processed as
// they come). On the virtual clock it returns at once with the time advanced.
void sleepWithEvents(int ms);

// Blocks the window's thread until an event has been processed or limit has passed, whichever comes first
// (Clock::Ms::max(): no limit). Every cause that can end a wait must therefore arrive as an event: the serial
// port raises lineActivity when its line changes, buttons, keys and timers are events, and limit covers
// time-outs. On a clock that moves only by sleeping (tests) it advances time by at most one millisecond and
// yields on the time slice, as a polled wait would, so that tests run through their time deterministically.
// Without an application (or off the window's thread) it sleeps at most a millisecond.
void waitForEvents(Clock::Ms limit);

} // namespace lumvo::platform
