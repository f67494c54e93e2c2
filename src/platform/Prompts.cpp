/*
 * Supplies the answers for runs without a screen and picks the prompt service in use. The service
 * is looked up at each prompts() call, so one installed later takes over from then on.
 */
#include "platform/Prompts.h"

#include "platform/Services.h"

#include <cstdio>

namespace lumvo::platform {

Answer closedAnswer(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::YesNo:
        // This set has no Cancel, so closing the box counts as declining.
        return Answer::No;
    case Buttons::AbortRetryIgnore:
        return Answer::Abort;
    // The remaining sets, OkCancel, YesNoCancel and RetryCancel, all hold a Cancel button.
    default:
        return Answer::Cancel;
    }
}

Answer HeadlessPrompts::message(const QString& text, Buttons buttons, Icon, const QString& title, int) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(title.isEmpty() ? programTitle() : title), qPrintable(text));
    std::fflush(stderr);
    return closedAnswer(buttons);
}

std::optional<QString> HeadlessPrompts::input(const QString& prompt, const QString& title, const QString&) {
    std::fprintf(stderr, "%s: %s (no answer without a screen)\n", qPrintable(title.isEmpty() ? programTitle() : title),
                 qPrintable(prompt));
    return std::nullopt;
}

QStringList HeadlessPrompts::chooseFiles(const FileDialogRequest&) {
    return {};
}

QString HeadlessPrompts::chooseFolder(const QString&, const QString&) {
    return {};
}

Prompts& prompts() {
    // Built on first use and shared by all callers, so the returned reference stays valid.
    static HeadlessPrompts headless;
    return services().prompts ? *services().prompts : headless;
}

QString programTitle() {
    return services().programTitle;
}

void setProgramTitle(const QString& title) {
    services().programTitle = title;
}

} // namespace lumvo::platform
