/*
 * Builds the button parts that several dialogs share and decides what a Run, Store or Cancel click
 * does. The dialogs supply their own work as callbacks, so nothing here knows their settings.
 */
#include "machines/ui/DialogButtons.h"

#include "platform/Prompts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace lumvo {

void makeCommand1(QWidget* window, QPushButton* (&Command1)[2], const QString& first, const QString& second,
                  const std::function<void(int)>& onClick) {
    const QString captions[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        Command1[i] = new QPushButton(captions[i], window);
        Command1[i]->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        Command1[i]->setAutoDefault(false);
        // The lambda copies onClick, so the caller's function object may go out of scope. Using
        // window as the context drops the connection when the window is destroyed.
        QObject::connect(Command1[i], &QPushButton::clicked, window, [onClick, i] { onClick(i); });
    }
}

// The row is returned without a parent; the caller must add it to a layout, which then owns it.
QHBoxLayout* bottomButtonRow(QPushButton* languageButton, std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    if (languageButton)
        row->addWidget(languageButton, 0, Qt::AlignBottom);
    row->addStretch(1);
    for (QPushButton* button : buttons)
        row->addWidget(button);
    return row;
}

bool runStoreCancel(QDialog& dialog, int index, bool changed, const std::function<void()>& store) {
    if (index == 1) {
        store();
        return false;
    }
    if (index == 2) {
        dialog.reject();
        return false;
    }
    // The question appears only when something changed. Any answer but Yes skips the store, yet
    // the run still goes ahead.
    if (changed &&
        platform::prompts().message(QStringLiteral("Save Changes To Settings?"), platform::Buttons::YesNo,
                                    platform::Icon::Question, platform::programTitle()) == platform::Answer::Yes)
        store();
    // Hiding ends a running exec() without accept(), so the return value is what tells the caller
    // to run.
    dialog.hide();
    return true;
}

} // namespace lumvo
