#pragma once
// A caption layer for tests: installs itself and records every call as "apply <window>", "form <window>" or
// "control <control>" (object names). mouseClick sends a real click or double-click to a widget.

#include "foundation/ui/CaptionLink.h"
#include "platform/Services.h"

#include <QStringList>
#include <QWidget>

namespace lumvo::test {

class RecordingCaptions final : public CaptionLink {
public:
    RecordingCaptions() { platform::services().captions = this; }
    ~RecordingCaptions() override { platform::services().captions = nullptr; }
    void applyLanguage(QWidget* window) override { calls << "apply " + window->objectName(); }
    void editFormCaptions(QWidget* window) override { calls << "form " + window->objectName(); }
    void editControlCaption(QWidget* control) override { calls << "control " + control->objectName(); }
    QStringList calls;
};

void mouseClick(QWidget* widget, bool doubleClick);

} // namespace lumvo::test
