#pragma once
// A program's text as the send engine reads it, without a widget: the editing control implements it, and
// an engine that reads only this interface runs headless.
//
// Bytes are the program's own, NUL and every high byte included. Lines are numbered from 1; CR LF, a lone CR
// and a lone LF each end a line, and the empty line after a final line end counts.
#include <QByteArray>
#include <QString>

namespace lumvo::platform {

class ProgramText {
public:
    virtual ~ProgramText() = default;

    virtual QByteArray Text() const = 0;
    virtual int TextLength() const = 0;
    virtual int LineCount() const = 0;
    virtual QByteArray GetLine(int line) const = 0; // without its line end; empty outside the text
    virtual bool Modified() const = 0;              // changed since it was loaded or saved
    virtual QString Tag() const = 0;                // the path of the file the text belongs to; empty if none
    // The line where the selection starts: the caret's line when nothing is selected.
    virtual int CaretLine() const = 0;

    // A file's bytes replace the text (the hidden send control loads the program it sends). On failure the
    // text stays and error says why.
    virtual bool LoadFromFile(const QString& path, QString* error = nullptr) = 0;

    // What a send does to the text it reads: colouring off while the lines go out, the line being sent
    // scrolled to the top, the control enabled again at the end with the colouring it had.
    virtual bool Highlight() const = 0;
    virtual void SetHighlight(bool on) = 0;
    virtual void SetFirstVisibleLine(int line) = 0;
    virtual void SetEnabled(bool enabled) = 0;
};

} // namespace lumvo::platform
