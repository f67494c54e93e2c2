#pragma once
// The file drop on the main window's Send button: one existing file dropped there is sent from disk through
// the window's routes.

#include <QObject>

class QMimeData;

namespace lumvo {

class frmTerminal;

class TerminalFileDrop final : public QObject {
    Q_OBJECT
public:
    // Makes the Send button take drops.
    explicit TerminalFileDrop(frmTerminal& window);

    // Data dropped on a toolbar button: only Send takes it, and only one existing file.
    void btnToolBarDrop(int index, const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    frmTerminal& window_;
};

} // namespace lumvo
