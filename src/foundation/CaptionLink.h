#pragma once
// What the windows ask of the caption layer: translating a window's captions when it loads and the operator's
// editing of captions in place. The language layer (modLanguage) answers unless a test installs a stand-in;
// setCaptionLink(nullptr) puts the language layer back.

class QWidget;

namespace lumvo {

class CaptionLink {
public:
    virtual ~CaptionLink() = default;

    // Translates the captions of a window from the language file (when language support is on).
    virtual void applyLanguage(QWidget* window) = 0;
    // Lets the operator edit every caption of a window.
    virtual void editFormCaptions(QWidget* window) = 0;
    // Lets the operator edit the caption of one control.
    virtual void editControlCaption(QWidget* control) = 0;
};

CaptionLink* captionLink();
void setCaptionLink(CaptionLink* link);

} // namespace lumvo
