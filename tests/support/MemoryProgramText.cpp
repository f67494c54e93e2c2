/*
 * Keeps a program's text in memory both whole and split into lines; setText() replaces the two
 * together.
 */
#include "support/MemoryProgramText.h"

#include <QFile>

namespace lumvo::test {

MemoryProgramText::MemoryProgramText(const QByteArray& text, const QString& tag) : tag_(tag) {
    setText(text);
}

void MemoryProgramText::setText(const QByteArray& text) {
    text_ = text;
    modified_ = false;
    // Starts with one empty line, and each line end opens another: "A\r\nB\r" gives "A", "B" and
    // an empty third line.
    lines_.assign(1, QByteArray());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines_.emplace_back();
        } else {
            lines_.back() += text[i];
        }
    }
}

QByteArray MemoryProgramText::GetLine(int line) const {
    return line >= 1 && line <= LineCount() ? lines_[size_t(line - 1)] : QByteArray();
}

bool MemoryProgramText::LoadFromFile(const QString& path, QString* error) {
    calls << QStringLiteral("load ") + path;
    QFile file(path);
    // A failed load leaves the previous text in place, though the call is already recorded.
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    setText(file.readAll());
    return true;
}

} // namespace lumvo::test
