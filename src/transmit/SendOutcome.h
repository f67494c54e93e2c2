#pragma once
// How a send ended, for the runs of several sends (repeat, queue) that decide from it whether to go on and
// what is still due. Every sender leaves it in SendEngine::lastOutcome when its transfer has ended, XMODEM
// included; Cancel and Esc count as such also before the data began (at "Get CNC Ready").

namespace lumvo {

enum class SendOutcome {
    completed, // every byte went out and the trailer with it
    stopped,   // Esc: the rest of a run may go on
    cancelled, // the status window's Cancel: the run ends too
    timedOut,  // the inactivity time-out ended it
    failed,    // the port could not be opened (SendEngine::lastPortOpened false), the output or the line was lost,
               // or the XMODEM transfer was given up or cancelled by the machine
    refused,   // nothing went out: the file is missing, empty or unreadable, or the mode refused it
};

} // namespace lumvo
