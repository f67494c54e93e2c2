#pragma once
// Prompts for tests: answers are queued in advance and every box's text is recorded. A box that comes with
// no answer queued fails the test (unless a default answer was set) and is answered with the box's
// Cancel-like choice.

#include "platform/Prompts.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

namespace lumvo::test {

struct RecordedPrompt {
    QString text;
    QString title;
    platform::Buttons buttons = platform::Buttons::Ok;
    platform::Icon icon = platform::Icon::None;
    QString kind; // "message", "input", "files", "folder", "colour", "font"
};

class ScriptedPrompts final : public platform::Prompts {
public:
    ScriptedPrompts();           // installs itself
    ~ScriptedPrompts() override; // restores the real prompts

    void answer(platform::Answer a) { answers_.push_back(a); }
    void answerInput(const std::optional<QString>& text) {
        inputs_.push_back({text.has_value(), text.value_or(QString())});
    }
    void answerFiles(QStringList files) { files_.push_back(std::move(files)); }
    void answerFolder(QString folder) { folders_.push_back(std::move(folder)); }
    void answerColour(std::optional<std::uint32_t> colour) { colours_.push_back(colour); }
    void answerFont(std::optional<platform::FontChoice> font) { fonts_.push_back(std::move(font)); }
    void setDefaultAnswer(std::optional<platform::Answer> a) { defaultAnswer_ = a; }

    const std::vector<RecordedPrompt>& seen() const { return seen_; }
    // Every file dialog asked for, in order.
    std::vector<platform::FileDialogRequest> fileRequests;
    QStringList texts() const;
    QString lastText() const { return seen_.empty() ? QString() : seen_.back().text; }
    void clear() { seen_.clear(); }
    bool allAnswersUsed() const {
        return answers_.empty() && inputs_.empty() && files_.empty() && folders_.empty() && colours_.empty() &&
               fonts_.empty();
    }

    platform::Answer message(const QString& text, platform::Buttons buttons, platform::Icon icon, const QString& title,
                             int defaultButton) override;
    std::optional<QString> input(const QString& prompt, const QString& title, const QString& initial) override;
    QStringList chooseFiles(const platform::FileDialogRequest& request) override;
    QString chooseFolder(const QString& title, const QString& start) override;
    std::optional<std::uint32_t> chooseColour(std::uint32_t initial, const QString& title) override;
    // Records the preset it was shown with in fontPresets.
    std::optional<platform::FontChoice> chooseFont(const platform::FontChoice& initial, const QString& title) override;
    std::vector<platform::FontChoice> fontPresets;

private:
    std::deque<platform::Answer> answers_;
    std::deque<std::pair<bool, QString>> inputs_; // (answered, text)
    std::deque<QStringList> files_;
    std::deque<QString> folders_;
    std::deque<std::optional<std::uint32_t>> colours_;
    std::deque<std::optional<platform::FontChoice>> fonts_;
    std::optional<platform::Answer> defaultAnswer_;
    std::vector<RecordedPrompt> seen_;
    std::vector<platform::FileDialogRequest> fileRequests_;
};

} // namespace lumvo::test
