#pragma once
// A pseudo-terminal pair: the program opens slavePath() as its serial port, the test (or the simulated
// control) owns the master side.

#include <QString>

namespace lumvo::test {

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master_ >= 0; }
    int master() const { return master_; }
    QString slavePath() const { return slavePath_; }

    // Whether the slave side is in raw mode: a program has opened it as its port (the pair starts cooked, and
    // a port gives the line back as it found it when it closes). A peer started from then on is heard.
    bool slaveRaw() const;

    // Keeps the slave side open in this process too, so the master never sees a hang-up while the program
    // closes and reopens the port. Closed by the destructor or closeSlaveKeeper().
    void closeSlaveKeeper();

private:
    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
};

} // namespace lumvo::test
