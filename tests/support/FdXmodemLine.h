#pragma once
// An XMODEM line over a file descriptor (the master side of a pseudo-terminal), for tests against a peer
// program attached to the other side.

#include "platform/Xmodem.h"

namespace lumvo::test {

class FdXmodemLine final : public platform::XmodemLine {
public:
    explicit FdXmodemLine(int fd) : fd_(fd) {}
    bool send(const QByteArray& bytes) override;
    int receive(platform::Clock::Ms timeout) override;
    void discardInput() override;

private:
    int fd_;
};

} // namespace lumvo::test
