#pragma once
// SIGTERM as a request to close the program the normal way (the way a desktop session or a service manager
// asks a program to end): the signal handler only writes a byte to a pipe, and received() is emitted on the
// main thread when the event loop sees it.

#include <QObject>

class QSocketNotifier;

namespace lumvo {

class TerminationSignal final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignal(QObject* parent = nullptr);
    ~TerminationSignal() override;

signals:
    void received();

private:
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace lumvo
