/*
 * Stands in for the program's prompt service and answers each kind of box from its own queue,
 * first in, first out. A box is recorded before its queue is looked at, so seen() also holds the
 * unexpected ones. Finding no answer adds a test failure but still returns a value, so the code
 * under test runs on.
 */
#include "support/ScriptedPrompts.h"
#include "platform/Services.h"

#include <gtest/gtest.h>

namespace lumvo::test {

using platform::Answer;
using platform::Buttons;

ScriptedPrompts::ScriptedPrompts() {
    platform::services().prompts = this;
}

ScriptedPrompts::~ScriptedPrompts() {
    // The pointer is cleared, not set back to an earlier instance, so these objects must not be
    // nested.
    platform::services().prompts = nullptr;
}

QStringList ScriptedPrompts::texts() const {
    QStringList all;
    for (const auto& p : seen_)
        all << p.text;
    return all;
}

Answer ScriptedPrompts::message(const QString& text, Buttons buttons, platform::Icon icon, const QString& title, int) {
    seen_.push_back(
        {text, title.isEmpty() ? platform::programTitle() : title, buttons, icon, QStringLiteral("message")});
    // A queued answer goes to the next message box of any kind, even one with only an OK button.
    // With Yes queued for a question, an information box shown before it takes the Yes, and the
    // question finds the queue empty.
    if (!answers_.empty()) {
        const Answer a = answers_.front();
        answers_.pop_front();
        return a;
    }
    if (defaultAnswer_)
        return *defaultAnswer_;
    if (buttons == Buttons::Ok)
        return Answer::Ok; // an information box needs no scripted answer
    ADD_FAILURE() << "unexpected question: " << qPrintable(text);
    // Reached only after the failure above; each set of buttons gets a refusal that it really
    // offers.
    switch (buttons) {
    case Buttons::YesNo:
        return Answer::No;
    case Buttons::AbortRetryIgnore:
        return Answer::Abort;
    default:
        return Answer::Cancel;
    }
}

std::optional<QString> ScriptedPrompts::input(const QString& prompt, const QString& title, const QString&) {
    seen_.push_back({prompt, title, Buttons::OkCancel, platform::Icon::None, QStringLiteral("input")});
    if (inputs_.empty()) {
        ADD_FAILURE() << "unexpected input box: " << qPrintable(prompt);
        return std::nullopt;
    }
    // The pair is copied, so the text outlives the pop. Its flag keeps a cancelled box apart from
    // one accepted with empty text.
    const auto [answered, text] = inputs_.front();
    inputs_.pop_front();
    if (!answered)
        return std::nullopt;
    return text;
}

QStringList ScriptedPrompts::chooseFiles(const platform::FileDialogRequest& request) {
    seen_.push_back({request.title, request.title, Buttons::OkCancel, platform::Icon::None, QStringLiteral("files")});
    fileRequests.push_back(request);
    if (files_.empty()) {
        ADD_FAILURE() << "unexpected file dialog: " << qPrintable(request.title);
        return {};
    }
    // An empty list may be queued too: the caller gets the same result as with no answer queued,
    // but the test does not fail.
    auto a = files_.front();
    files_.pop_front();
    return a;
}

QString ScriptedPrompts::chooseFolder(const QString& title, const QString&) {
    seen_.push_back({title, title, Buttons::OkCancel, platform::Icon::None, QStringLiteral("folder")});
    if (folders_.empty()) {
        ADD_FAILURE() << "unexpected folder dialog: " << qPrintable(title);
        return {};
    }
    auto a = folders_.front();
    folders_.pop_front();
    return a;
}

std::optional<std::uint32_t> ScriptedPrompts::chooseColour(std::uint32_t, const QString& title) {
    seen_.push_back({title, title, Buttons::OkCancel, platform::Icon::None, QStringLiteral("colour")});
    if (colours_.empty()) {
        ADD_FAILURE() << "unexpected colour dialog: " << qPrintable(title);
        return std::nullopt;
    }
    // The queue holds optionals, so a queued nullopt is a scripted cancel and adds no failure.
    auto a = colours_.front();
    colours_.pop_front();
    return a;
}

std::optional<platform::FontChoice> ScriptedPrompts::chooseFont(const platform::FontChoice& initial,
                                                                const QString& title) {
    seen_.push_back({title, title, Buttons::OkCancel, platform::Icon::None, QStringLiteral("font")});
    fontPresets.push_back(initial);
    if (fonts_.empty()) {
        ADD_FAILURE() << "unexpected font dialog: " << qPrintable(title);
        return std::nullopt;
    }
    // Both the flag and the font are copied out before the pop destroys the entry. The default
    // font only fills the gap for a cancel and is not returned.
    const bool chosen = fonts_.front().has_value();
    const platform::FontChoice font = fonts_.front().value_or(platform::FontChoice{});
    fonts_.pop_front();
    if (!chosen)
        return std::nullopt;
    return font;
}

} // namespace lumvo::test
