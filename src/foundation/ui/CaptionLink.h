#pragma once
// What the windows ask of the caption layer: translating a window's captions when it loads and the operator's
// editing of captions in place. The language layer (modLanguage) answers unless services().captions holds a
// stand-in.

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

// services().captions, else the language layer.
CaptionLink* captionLink();

} // namespace lumvo
