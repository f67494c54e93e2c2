#pragma once
// The main window as a send sees it: locked against other commands while the send runs, its caption, its
// place on the desktop, the transfer log and the data that went out.

#include "transmit/SendLinks.h"

namespace lumvo {

class frmTerminal;

class TerminalSendWindow final : public SendWindowLink {
public:
    explicit TerminalSendWindow(frmTerminal& window) : window_(window) {}

    void lockForSend(bool locked) override;
    QString machineName() const override;
    QString caption() const override;
    void setCaption(const QString& text) override;
    bool isMinimized() const override;
    void setMinimized(bool minimized) override;
    void writeLogFile(const QString& file) override;
    void writeLogFileEnd(const QString& file, const QString& action) override;
    void refreshRecentMenu(const QString& which) override;
    void offerToSaveBeforeSend(const QString& file, const QString& question) override;
    void showSentData(const QByteArray& data) override;

private:
    frmTerminal& window_;
};

} // namespace lumvo
