/*
 * Answers prompts without waiting for anyone. message() writes only its text, not the title, and
 * lets defaultAnswer() turn the button set and the default button into an answer. The input and
 * the two choosers write their prompt or title and return an empty result, which callers take as a
 * cancel. The text goes through write() to out_, a stream this class neither opens nor closes.
 */
#include "app/HeadlessPrompts.h"

#include <algorithm>
#include <vector>

namespace lumvo {

using platform::Answer;
using platform::Buttons;

Answer HeadlessPrompts::defaultAnswer(Buttons buttons, int defaultButton) {
    std::vector<Answer> set;
    switch (buttons) {
    case Buttons::Ok:
        set = {Answer::Ok};
        break;
    case Buttons::OkCancel:
        set = {Answer::Ok, Answer::Cancel};
        break;
    case Buttons::AbortRetryIgnore:
        set = {Answer::Abort, Answer::Retry, Answer::Ignore};
        break;
    case Buttons::YesNoCancel:
        set = {Answer::Yes, Answer::No, Answer::Cancel};
        break;
    case Buttons::YesNo:
        set = {Answer::Yes, Answer::No};
        break;
    case Buttons::RetryCancel:
        set = {Answer::Retry, Answer::Cancel};
        break;
    }
    // A default outside the set moves to the nearest button: for YesNo, 0 becomes 1 and gives Yes,
    // while 5 becomes 2, index 1, and gives No.
    const int index = std::clamp(defaultButton, 1, int(set.size())) - 1;
    return set[size_t(index)];
}

void HeadlessPrompts::write(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out_);
    // Flushed at once, so a message is out even if out_ is a buffered file and the run ends
    // abruptly afterwards.
    std::fflush(out_);
}

Answer HeadlessPrompts::message(const QString& text, Buttons buttons, platform::Icon /*icon*/, const QString& /*title*/,
                                int defaultButton) {
    write(text);
    return defaultAnswer(buttons, defaultButton);
}

std::optional<QString> HeadlessPrompts::input(const QString& prompt, const QString& /*title*/,
                                              const QString& /*initial*/) {
    write(prompt);
    return std::nullopt;
}

QStringList HeadlessPrompts::chooseFiles(const platform::FileDialogRequest& request) {
    write(request.title);
    return {};
}

QString HeadlessPrompts::chooseFolder(const QString& title, const QString& /*start*/) {
    write(title);
    return {};
}

} // namespace lumvo
