#pragma once
// A program text held in memory, for tests of code that reads texts through platform::ProgramText without an
// editing control. Lines split as the control splits them (CR LF, a lone CR and a lone LF each end a line; the
// empty line after a final line end counts), and what a reader does to the control's view is recorded in
// order: "highlight 0", "first line 3", "enabled 1", "load <path>".

#include "platform/ProgramText.h"

#include <QStringList>

#include <vector>

namespace lumvo::test {

class MemoryProgramText final : public platform::ProgramText {
public:
    explicit MemoryProgramText(const QByteArray& text = {}, const QString& tag = {});

    void setText(const QByteArray& text); // a new text, not modified
    void setModified(bool modified) { modified_ = modified; }
    void setTag(const QString& tag) { tag_ = tag; }
    void setCaretLine(int line) { caretLine_ = line; }

    QByteArray Text() const override { return text_; }
    int TextLength() const override { return int(text_.size()); }
    int LineCount() const override { return int(lines_.size()); }
    QByteArray GetLine(int line) const override;
    bool Modified() const override { return modified_; }
    QString Tag() const override { return tag_; }
    int CaretLine() const override { return caretLine_; }
    bool LoadFromFile(const QString& path, QString* error = nullptr) override;
    bool Highlight() const override { return highlight_; }
    void SetHighlight(bool on) override {
        highlight_ = on;
        calls << QStringLiteral("highlight %1").arg(int(on));
    }
    void SetFirstVisibleLine(int line) override { calls << QStringLiteral("first line %1").arg(line); }
    void SetEnabled(bool enabled) override { calls << QStringLiteral("enabled %1").arg(int(enabled)); }

    QStringList calls;

private:
    QByteArray text_;
    std::vector<QByteArray> lines_;
    QString tag_;
    bool modified_ = false;
    bool highlight_ = true;
    int caretLine_ = 1;
};

} // namespace lumvo::test
