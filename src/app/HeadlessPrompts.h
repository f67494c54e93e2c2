#pragma once
// Prompts for a run without a display (a send started by a cron job or a shop database): nothing is shown,
// each message goes to standard error word for word, and every box is answered with its default button, as
// an operator pressing Enter would. Inputs and file or folder choosers count as cancelled.

#include "platform/Prompts.h"

#include <cstdio>

namespace lumvo {

class HeadlessPrompts final : public platform::Prompts {
public:
    explicit HeadlessPrompts(std::FILE* out = stderr) : out_(out) {}

    platform::Answer message(const QString& text, platform::Buttons buttons, platform::Icon icon, const QString& title,
                             int defaultButton) override;
    std::optional<QString> input(const QString& prompt, const QString& title, const QString& initial) override;
    QStringList chooseFiles(const platform::FileDialogRequest& request) override;
    QString chooseFolder(const QString& title, const QString& start) override;

    // The answer of a box with these buttons when its default button (1-based) is pressed.
    static platform::Answer defaultAnswer(platform::Buttons buttons, int defaultButton);

private:
    void write(const QString& text);
    std::FILE* out_;
};

} // namespace lumvo
