#include "app/SendDispatch.h"

#include "app/XmodemSendWindow.h"
#include "foundation/ProgramState.h"
#include "platform/EventYield.h"
#include "platform/Prompts.h"
#include "transmit/SendEngine.h"

namespace lumvo {

namespace {

void notAvailable(SendEngine& engine, const QString& mode) {
    const QString why =
        QStringLiteral("The ") + mode + QStringLiteral(" Transfer Is Not Available In This Version Of The Program");
    engine.lastOutcome = SendOutcome(SendOutcome::refused, why);
    platform::prompts().message(why + QStringLiteral("\nNothing Has Been Sent"), platform::Buttons::Ok,
                                platform::Icon::Exclamation, platform::programTitle());
    programState().transferMode = -1;
}

} // namespace

SendOutcome SendDispatch::sendFileNoWindow(const QString& sendFilename) {
    QString file = sendFilename;
    return engine_.sendFileNoWindow(file);
}

void SendDispatch::sendXmodem(const QString& sendFilename, bool fromWindow, platform::ProgramText& txtWin) {
    if (!xmodem_)
        return notAvailable(engine_, QStringLiteral("XMODEM"));
    xmodem_->sendXmodem(sendFilename, fromWindow, txtWin);
    // The transfer runs on the window's timer; like every other sender this returns when it has ended, so a
    // run of several files, or a send from the command line, never starts the next step while it goes on.
    while (xmodem_->running())
        platform::waitForEvents(std::chrono::milliseconds(250));
}

void SendDispatch::sendXBCC(const QString& sendFilename, bool fromWindow, platform::ProgramText& txtWin) {
    engine_.sendBlockwise(sendFilename, fromWindow, txtWin);
}

void SendDispatch::sendBinary(const QString& sendFilename, int chunkSize, bool isExecutive, bool) {
    engine_.sendBinary(sendFilename, chunkSize, isExecutive);
}

void SendDispatch::sendBinaryTurbo(const QString& sendFilename, int chunkSize) {
    engine_.sendBinaryTurbo(sendFilename, chunkSize);
}

} // namespace lumvo
