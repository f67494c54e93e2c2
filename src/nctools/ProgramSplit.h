#pragma once
// The split of a text holding many programs (a Receive All reception, or an editor window) into one file per
// program, named after the program's number or comment. The engine reads lines from a source and writes the
// parts; what happens afterwards (the list of parts, opening them, the reception file) is a separate step, so
// that both can be driven and read without a window.
//
// Rules kept here, each for a reason:
// - Every part name is made safe as a file name, and the part lands directly in the target folder: a program
//   punched out as "O../../x" must not write outside it.
// - Each part is written to a temporary file in the target folder and renamed into place, so a failed write
//   never leaves an older file of that name deleted.
// - Every written line ends with CR LF; lines before the first program start are never written.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

namespace lumvo::platform {
class ProgramText;
}

namespace lumvo {

class EditorWindowsLink;

// The split options of one machine section, read afresh for every run.
struct SplitOptions {
    QByteArray startMarker = ":";
    QByteArray endMarker; // empty: none
    bool stripPercent = true;
    bool stripBlankLines = true;
    bool removeNonNumerics = true;
    bool useComment = false;
    bool putBackPercent = false; // also drops "%" lines, as stripPercent does
    bool prefixO = false;
    QString extension = QStringLiteral("TXT");
    QString receiveDirectory; // the target folder of a reception
    int launch = 0;           // the after-split action
    int swapO = 0;            // 1: "O" becomes ":" on a start line, 2: ":" becomes "O" (receptions only)

    // The options stored for the machine; nullopt with a readable error when a flag or the after-split action
    // does not read as a number.
    static std::optional<SplitOptions> forMachine(const QString& section, QString* error);
};

// The markers the stored positions select ("FanucBefore", "FanucAfter").
QByteArray splitStartMarker(const QString& stored);
QByteArray splitEndMarker(const QString& stored);

// Whether a line (leading spaces already removed) starts a program, and the name it gives the part.
std::optional<QString> programStartName(QByteArrayView line, const SplitOptions& options);

// One run of the split over lines fed in order.
class ProgramSplitter {
public:
    // folder: where the parts go ("/" is added when missing); reception: the run splits a reception (the
    // start lines get the SwapO letter, and each part gets a transfer-log line through logPart).
    ProgramSplitter(SplitOptions options, QString folder, bool reception,
                    std::function<void(const QString& part)> logPart = {});
    ~ProgramSplitter();

    // False once the run has ended with an error (error() says which); further lines are ignored.
    bool feed(QByteArrayView line);
    // Closes the last part and puts the "%" lines back when asked; false when the run ended with an error.
    bool finish();

    // The part paths in the order their program starts were met (a name met twice stands twice).
    const QStringList& parts() const { return parts_; }
    // Parts whose file could not be made: their lines were lost.
    const QStringList& unwritten() const { return unwritten_; }
    // A later program of the same name replaced an earlier part of this run.
    bool pathRepeated() const { return pathRepeated_; }
    const QString& error() const { return error_; }

private:
    bool closePart();
    void fail(const QString& why);
    void write(QByteArrayView line);

    SplitOptions options_;
    QString folder_;
    bool reception_;
    std::function<void(const QString&)> logPart_;
    bool partOpen_ = false;
    std::string partBytes_; // the open part's lines, written whole when it closes
    QString partPath_;
    bool started_ = false;
    bool failed_ = false;
    bool pathRepeated_ = false;
    QStringList parts_;
    std::unordered_set<QString> partPaths_; // parts_ for finding a name met twice
    QStringList unwritten_;
    QString error_;
};

// Runs the splitter over every line of a file (CR LF, a lone CR and a lone LF end a line).
bool splitFileLines(ProgramSplitter& splitter, const QString& path, QString* error);
// Runs the splitter over lines 1 to the line count of an editor's text.
bool splitTextLines(ProgramSplitter& splitter, const platform::ProgramText& text);

// What the after-split step reaches: the list window and the editor windows.
struct SplitResultLinks {
    // Shows the list window modally with its caption, heading and the existing parts.
    std::function<void(const QString& caption, const QString& heading, const QStringList& parts)> showList;
    EditorWindowsLink* editors = nullptr; // opens parts; none: nothing is opened
};

// The after-split action of the stored FanucLaunch value over the parts of a run: 0 the list of parts
// ("Error With File " for each part missing), 1 nothing, n of 2 to 11 the first n - 1 parts opened.
void afterSplit(int launch, const QStringList& parts, bool fromWindow, const SplitResultLinks& links);

// The whole split as the main window runs it: windowText (the current editor's text, unsaved changes
// included) into folder, or, without it, the reception file into the machine's receive folder. Nothing
// happens unless programState().fanucSplitMode is set. Returns true when every program went into a part file
// of its own (a reception file is then deleted); false when there was nothing to split, a part could not be
// written, two programs had the same name, or the run ended with an error: the reception file then stays, for
// the operator to name.
bool splitFileUp(const QString& file, const platform::ProgramText* windowText, const QString& folder,
                 const SplitResultLinks& links);

} // namespace lumvo
