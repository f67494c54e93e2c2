/*
 * Ties a window and its controls to the caption layer that captionLink() returns. The link is
 * looked up at each use and may be null; translation and caption editing then do nothing and the
 * window works with its built-in texts. Clicks are caught by event filters, so the dialogs need no
 * mouse handlers of their own.
 */
#include "machines/ui/CaptionEditing.h"

#include "foundation/ui/CaptionLink.h"

#include <QEvent>
#include <QPushButton>

namespace lumvo {

namespace {

// Turns one type of mouse event on its target into caption editing, for the whole window or the
// single control. The target is also the parent, so Qt deletes the filter together with the
// widget.
class CaptionClickFilter final : public QObject {
public:
    CaptionClickFilter(QWidget* target, QEvent::Type type, bool wholeWindow)
        : QObject(target), type_(type), wholeWindow_(wholeWindow) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != type_)
            return false;
        CaptionLink* captions = captionLink();
        if (!captions)
            return false;
        // The cast holds because the filter is only installed on the QWidget it was built for.
        auto* widget = static_cast<QWidget*>(watched);
        if (wholeWindow_)
            captions->editFormCaptions(widget);
        else
            captions->editControlCaption(widget);
        // Consumes the event, so the widget's own handler does not act on the same click.
        return true;
    }

private:
    QEvent::Type type_;
    bool wholeWindow_;
};

} // namespace

void applyCaptions(QWidget* window) {
    if (CaptionLink* captions = captionLink())
        captions->applyLanguage(window);
}

QPushButton* languageSelectButton(QWidget* window) {
    auto* button = new QPushButton(window);
    button->setObjectName(QStringLiteral("cmdLanguageSelect"));
    button->setToolTip(QStringLiteral("Edit the captions of this window"));
    button->setFixedSize(14, 14);
    // Buttons in a QDialog are auto-default unless told otherwise; without this, Enter could open
    // the caption editor.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("background-color: #1fa21f; border: 1px solid #136313;"));
    QObject::connect(button, &QPushButton::clicked, window, [window] {
        if (CaptionLink* captions = captionLink())
            captions->editFormCaptions(window);
    });
    window->installEventFilter(new CaptionClickFilter(window, QEvent::MouseButtonDblClick, true));
    return button;
}

void editCaptionOn(QWidget* control, CaptionTrigger trigger) {
    // A click is taken at the release of the mouse button. The filter compares only the event
    // type, so any mouse button counts.
    const QEvent::Type type =
        trigger == CaptionTrigger::Click ? QEvent::MouseButtonRelease : QEvent::MouseButtonDblClick;
    control->installEventFilter(new CaptionClickFilter(control, type, false));
}

} // namespace lumvo
