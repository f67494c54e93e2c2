#pragma once
// The state of one send inside the send frame, shared by the text send and the send from disk.

#include "foundation/modIniStorage.h"
#include "transmit/SendCommon.h"
#include "transmit/SendEngine.h"
#include "transmit/TextLineRules.h"

#include <deque>
#include <optional>

namespace lumvo {

// The head of a line that the record of the last line sent keeps: the blanks in front that are kept, and then
// what a settings read gives back.
constexpr qsizetype lastLineHead = 1024 + settingsReadLimit;

struct SendEngine::Frame {
    QString sendFilename; // the file argument
    QString fileName;     // the argument, or the window's file when it is empty
    platform::ProgramText* txtWin = nullptr;
    const platform::ProgramText* windowSource = nullptr; // the window whose text is sent; null from disk
    int total = 0;
    QString captionTail;
    QString savedCaption;
    int lineDelay = 0;
    int dncScroll = 0;
    TextLineRules rules;
    QByteArray abortAfter;
    QByteArray eob;
    int lastPercent = 0;
    QByteArray lastLine;
    // A send from disk counts its progress in bytes of the file that have left the port: read so far, and out.
    qint64 fileSize = 0;
    qint64 fileRead = 0;
    qint64 fileDelivered = 0;
    bool dataStarted = false; // the header and log line are done: whatever follows is a send
    // Every byte of the program and its trailer has left the port with the line still there: the send is
    // complete, whatever happens while the port is kept open after it.
    bool delivered = false;
    QString loggedFile; // the file of the send's log line, once written: its end line follows
    QString refusal;    // why the source was refused, as the operator was told
    QString failure;    // why the sender gave up, when the port itself did not fail
    bool portOpened = false;
    bool stopCleared = false; // the stop request of an earlier send is cleared: a stop from here is this send's
    // A file sent from disk: its status window shows the data pane for "Large %" (layouts from 2 up move one
    // place, "None" becoming 4), and it logs before the header.
    bool fromDisk = false;
    bool layoutShifted = false;
    // A chunk send: laid out as a send from disk, but it makes its own working copy, log line, header and
    // waits after the operator's wait; executive tape has no trailer.
    bool chunked = false;
    bool trailer = true;
    // A turbo drip feed drains without a time-out or a line delay.
    bool turbo = false;
    // The text send of a machine that punches paper tape: blank tape follows the trailer.
    bool punchTape = false;
    int layoutChosen = 2; // DNCStatus as read, before the shift
    // Lines follow each other into the port without a wait for it to empty when nothing is due between them
    // (no line or character delay, no flow control the program looks at itself, no display after each line):
    // they are gathered into pieces of about handOverBytes, and the next piece goes to the port while the last
    // one is still on the line. A send from disk also reads a long line in pieces of that size.
    bool queueLines = false;
    int handOverBytes = 0;
    QByteArray queued;
    qint64 shownAtMs = -1000000; // when the current block was last shown, while lines are queued
    // The queued lines not known to be out yet, by their place in the bytes queued since the start, so that a
    // stopped send records as its last line the one the machine was getting, not one read ahead.
    struct QueuedLine {
        qint64 start = 0;
        qint64 end = 0;
        QByteArray read;    // the line as read, before the rules
        qint64 fileEnd = 0; // a send from disk: the bytes of the file read when it was queued
    };
    std::deque<QueuedLine> linesInPort;
    qint64 queuedTotal = 0;
    qint64 handedTotal = 0; // bytes handed to the port
    std::optional<QByteArray> lastLineOut;
};

} // namespace lumvo
