#include "app/SendDispatch.h"

#include "foundation/ProgramState.h"
#include "platform/Prompts.h"
#include "transmit/SendEngine.h"

namespace lumvo {

namespace {

void notAvailable(const QString& mode) {
    platform::prompts().message(QStringLiteral("The ") + mode +
                                    QStringLiteral(" Transfer Is Not Available In This Version Of The Program\n"
                                                   "Nothing Has Been Sent"),
                                platform::Buttons::Ok, platform::Icon::Exclamation, platform::programTitle());
    programState().transferMode = -1;
}

} // namespace

void SendDispatch::sendFileNoWindow(const QString& sendFilename) {
    QString file = sendFilename;
    engine_.sendFileNoWindow(file);
}

void SendDispatch::sendXmodem(const QString&, bool, platform::ProgramText&) {
    notAvailable(QStringLiteral("XMODEM"));
}

void SendDispatch::sendXBCC(const QString&, bool, platform::ProgramText&) {
    notAvailable(QStringLiteral("Blockwise"));
}

void SendDispatch::sendBinary(const QString& sendFilename, int chunkSize, bool isExecutive, bool) {
    engine_.sendBinary(sendFilename, chunkSize, isExecutive);
}

void SendDispatch::sendBinaryTurbo(const QString&, int) {
    notAvailable(QStringLiteral("Turbo Drip Feed"));
}

} // namespace lumvo
