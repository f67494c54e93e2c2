#pragma once
// The senders of the transfer modes as the send engine hands them over: the send from disk and the chunk
// sender, the turbo drip feed and the blockwise send are the engine's own, XMODEM goes to the main window's
// XMODEM send.

#include "transmit/SendLinks.h"

namespace lumvo {

class SendEngine;
class XmodemSendWindow;

class SendDispatch final : public SendDispatchLink {
public:
    explicit SendDispatch(SendEngine& engine) : engine_(engine) {}
    void setXmodemSender(XmodemSendWindow* sender) { xmodem_ = sender; }
    SendOutcome sendFileNoWindow(const QString& sendFilename) override;
    void sendXmodem(const QString& sendFilename, bool fromWindow, platform::ProgramText& txtWin) override;
    void sendXBCC(const QString& sendFilename, bool fromWindow, platform::ProgramText& txtWin) override;
    void sendBinary(const QString& sendFilename, int chunkSize, bool isExecutive, bool fromQueue) override;
    void sendBinaryTurbo(const QString& sendFilename, int chunkSize) override;

private:
    SendEngine& engine_;
    XmodemSendWindow* xmodem_ = nullptr;
};

} // namespace lumvo
