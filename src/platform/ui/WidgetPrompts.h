#pragma once
// The prompts of a program with a screen: Qt's message box, input box and file and folder choosers.

#include "platform/Prompts.h"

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

} // namespace lumvo::platform
