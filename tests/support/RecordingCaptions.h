#pragma once
// A stand-in for the caption layer that records what the windows asked of it: "apply <window>",
// "form <window>", "control <control>". Installs itself.

#include "foundation/CaptionLink.h"

#include <QStringList>
#include <QWidget>

namespace lumvo::test {

class RecordingCaptions final : public CaptionLink {
public:
    RecordingCaptions() { setCaptionLink(this); }
    ~RecordingCaptions() override { setCaptionLink(nullptr); }
    void applyLanguage(QWidget* window) override { calls << "apply " + window->objectName(); }
    void editFormCaptions(QWidget* window) override { calls << "form " + window->objectName(); }
    void editControlCaption(QWidget* control) override { calls << "control " + control->objectName(); }
    QStringList calls;
};

} // namespace lumvo::test
