/*
 * Makes the small button that opens caption editing for its window. Whether it is enabled is
 * settled once, at creation, while the caption link is looked up again at each click, so a link
 * replaced in between is the one used.
 */
#include "foundation/LanguageSelectButton.h"

#include "foundation/CaptionLink.h"

#include <QPushButton>

namespace lumvo {

QPushButton* makeLanguageSelectButton(QWidget* window) {
    auto* button = new QPushButton(window);
    button->setObjectName(QStringLiteral("cmdLanguageSelect"));
    button->setToolTip(QStringLiteral("Edit the captions of this window"));
    button->setFixedSize(14, 14);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("background-color: #1fa21f; border: 1px solid #136313;"));
    button->setEnabled(captionLink() != nullptr);
    QObject::connect(button, &QPushButton::clicked, window, [window] {
        if (CaptionLink* captions = captionLink())
            captions->editFormCaptions(window);
    });
    return button;
}

} // namespace lumvo
