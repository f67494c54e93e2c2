#pragma once
// A stand-in for the main window that records what the lower layers asked of it. Installs itself.

#include "foundation/MainWindowLink.h"

#include <QStringList>

namespace lumvo::test {

class RecordingMainWindow final : public MainWindowLink {
public:
    RecordingMainWindow() { setMainWindowLink(this); }
    ~RecordingMainWindow() override { setMainWindowLink(nullptr); }

    void statusbar(const QString& text) override { statusTexts << text; }

    QStringList statusTexts;
};

} // namespace lumvo::test
