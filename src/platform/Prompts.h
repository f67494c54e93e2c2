#pragma once
// Message boxes, questions and the file and folder choosers, behind one service so that tests can script
// the answers and read back the exact texts.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class QWidget;

namespace lumvo::platform {

// Button sets and answers keep the numbers the program's message texts were written against.
enum class Buttons { Ok = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum class Icon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum class Answer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// A font as the font chooser shows and returns it; the size may hold a fraction (10.5).
struct FontChoice {
    QString name;
    double size = 0;
    bool bold = false;
};

struct FileDialogRequest {
    QString title;
    QString folder;    // start folder
    QString fileName;  // proposed name
    QString filter;    // "Programs (*.nc *.txt);;All files (*)"
    bool save = false; // save dialog instead of open
    bool multiple = false;
    bool confirmOverwrite = true; // a save dialog asks before an existing file is chosen
    bool devices = false;         // device files are listed and can be chosen (a serial port's device)
};

class Prompts {
public:
    virtual ~Prompts() = default;

    // A modal message box; title empty means the program title. defaultButton is 1-based, as on Windows.
    virtual Answer message(const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
                           const QString& title = {}, int defaultButton = 1) = 0;

    // A one-line input box; nullopt when cancelled.
    virtual std::optional<QString> input(const QString& prompt, const QString& title = {},
                                         const QString& initial = {}) = 0;

    // File choosers; an empty list when cancelled.
    virtual QStringList chooseFiles(const FileDialogRequest& request) = 0;

    // Folder chooser; empty when cancelled.
    virtual QString chooseFolder(const QString& title, const QString& start) = 0;

    // Colour chooser: the chosen colour as the settings store it (red in the low byte); nullopt when
    // cancelled. Prompts without a screen have no chooser and answer as cancelled.
    virtual std::optional<std::uint32_t> chooseColour(std::uint32_t /*initial*/, const QString& /*title*/ = {}) {
        return std::nullopt;
    }

    // Font chooser preset with initial (screen and printer fonts); nullopt when cancelled. Prompts without a
    // screen answer as cancelled.
    virtual std::optional<FontChoice> chooseFont(const FontChoice& /*initial*/, const QString& /*title*/ = {}) {
        return std::nullopt;
    }

    // The window the boxes belong to (may be null).
    void setOwner(QWidget* owner) { owner_ = owner; }
    QWidget* owner() const { return owner_; }

private:
    QWidget* owner_ = nullptr;
};

// The answer of a box closed with Esc or its close box: the Cancel-like answer of the set.
Answer closedAnswer(Buttons buttons);

// The prompts of a run without a screen (a send from a shop database or a cron job): nothing is shown; each
// message goes to standard error and is answered as if nobody was there to click, as a box closed with Esc
// (so no question can hold a headless run forever); inputs and choosers are cancelled.
class HeadlessPrompts final : public Prompts {
public:
    Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title, int defaultButton) override;
    std::optional<QString> input(const QString& prompt, const QString& title, const QString& initial) override;
    QStringList chooseFiles(const FileDialogRequest& request) override;
    QString chooseFolder(const QString& title, const QString& start) override;
};

// The program's prompt service: services().prompts, else the headless prompts.
Prompts& prompts();

// The title that every message box carries.
QString programTitle();
void setProgramTitle(const QString& title);

} // namespace lumvo::platform
