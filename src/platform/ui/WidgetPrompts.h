#pragma once
// The prompts of a program with a screen: Qt's message box, input box and file and folder choosers.

#include "platform/Prompts.h"
#include "platform/Services.h"

namespace lumvo::platform {

class WidgetPrompts final : public Prompts {
public:
    Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title, int defaultButton) override;
    std::optional<QString> input(const QString& prompt, const QString& title, const QString& initial) override;
    QStringList chooseFiles(const FileDialogRequest& request) override;
    QString chooseFolder(const QString& title, const QString& start) override;
    std::optional<std::uint32_t> chooseColour(std::uint32_t initial, const QString& title) override;
    std::optional<FontChoice> chooseFont(const FontChoice& initial, const QString& title) override;
};

// Whether the program has a screen: not on Qt's offscreen or minimal platform (a run without a display), where
// nobody sees a box nor can answer one.
bool hasScreen();

// Installs, for as long as it lives, the prompts that suit the run: message boxes when there is a screen, else
// standard error.
class ScreenOrHeadlessPrompts {
public:
    ScreenOrHeadlessPrompts();

private:
    WidgetPrompts widgetPrompts_;
    HeadlessPrompts headlessPrompts_;
    ServiceSlot<Prompts> slot_;
};

} // namespace lumvo::platform
