#pragma once
// The working copy that the chunk senders send in place of the chosen file, and its rewrite: when the machine
// strips spaces or blank lines, ignores blocks or ends its blocks with anything but CR LF, every line of the
// copy is rewritten with the machine's end-of-block after it, so the chunks carry the prepared text.
//
// Both temporary files are made with an exclusive create (never a name another run or program holds) and are
// deleted by the object that made them.

#include <QByteArray>
#include <QString>

namespace lumvo {

class SendStatusLink;

// An exclusively created temporary copy of a file ("dnc" names, in the folder the machine's temporary files
// go to); deleted when this object goes.
class WorkingCopy {
public:
    explicit WorkingCopy(const QString& file);
    ~WorkingCopy();
    WorkingCopy(const WorkingCopy&) = delete;
    WorkingCopy& operator=(const WorkingCopy&) = delete;

    bool ok() const { return !path_.isEmpty(); }
    QString path() const { return path_; }
    QString error() const { return error_; }

private:
    QString path_;
    QString error_;
};

struct PreprocessRules {
    bool stripSpaces = false;     // StripSpaces: every space (code 32) removed, tabs kept
    QByteArray ignoreBlock;       // IgnoreBlock: a line holding it anywhere, after stripping, is left out
    bool stripBlankLines = false; // StripBlankLines: empty lines left out
    QByteArray eob;               // the machine's end-of-block for sending, written after every kept line

    // The current machine's rules.
    static PreprocessRules current();
    // Whether the rewrite changes anything: it is skipped when there is nothing to strip or ignore and the
    // end-of-block is CR LF, and the copy stays a byte-for-byte copy of the file.
    bool needed() const;
};

// Rewrites the working copy line by line (CR LF, CR and LF each end a line) into a second temporary file
// and renames that over the copy. The progress, by the bytes read, goes to the status window's bar and the
// main status line as "Pre-Processing File n%" whenever the whole percentage rises. False, with the reason,
// when the copy could not be read or the result could not be written or put in place; the working copy is
// then as it was.
bool preprocessWorkingCopy(const QString& workingCopy, const PreprocessRules& rules, SendStatusLink* status,
                           QString* error = nullptr);

} // namespace lumvo
