#pragma once
// Another program run as the far end of a pseudo-terminal: its standard input and output are the slave side
// (raw mode), its standard error is discarded. Used to test our protocols against independent
// implementations.

#include <QString>
#include <QStringList>

namespace lumvo::test {

class PeerProcess {
public:
    PeerProcess(const QString& slavePath, const QString& program, const QStringList& arguments,
                const QString& workingFolder = {});
    // The same on a descriptor this process holds (the master side, when our port opens the slave).
    PeerProcess(int descriptor, const QString& program, const QStringList& arguments,
                const QString& workingFolder = {});
    ~PeerProcess(); // kills the program when it still runs
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // The exit code, or -1 when it did not end within timeoutMs (it is then killed).
    int wait(int timeoutMs);

private:
    void spawn(const QByteArray& slave, int descriptor, const QString& program, const QStringList& arguments,
               const QString& workingFolder);
    int pid_ = -1;
};

} // namespace lumvo::test
