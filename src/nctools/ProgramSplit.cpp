/*
 * Cuts a run of program lines into one file per program. ProgramSplitter::feed recognises a start
 * line, derives the file name from it and gathers the lines in memory; the part is written when
 * the next start line or finish arrives, so finish must follow the last line. splitFileUp drives
 * this for an editor window's text or a received file, then lists or opens the parts. A failure
 * sticks in the splitter until finish reports it, and a received file is removed only when every
 * part was written under its own path.
 */
#include "nctools/ProgramSplit.h"

#include "foundation/EditorWindowsLink.h"
#include "foundation/FileLines.h"
#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "machines/MachineProfile.h"
#include "platform/ProgramFolders.h"
#include "platform/ProgramText.h"
#include "platform/Prompts.h"
#include "platform/Services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace lumvo {

namespace {

void warn(const QString& text) {
    platform::prompts().message(text, platform::Buttons::Ok, platform::Icon::Exclamation, platform::programTitle());
}

// Only the space character is trimmed; tabs, CR and LF stay, which finish relies on to keep the
// last line end of a part.
QByteArray trimSpaces(QByteArrayView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == ' ')
        ++begin;
    while (end > begin && text[end - 1] == ' ')
        --end;
    return text.sliced(begin, end - begin).toByteArray();
}

QByteArrayView leadingSpacesRemoved(QByteArrayView line) {
    qsizetype i = 0;
    while (i < line.size() && line[i] == ' ')
        ++i;
    return line.sliced(i);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Writes bytes to a new file beside path (made exclusively, with the usual permissions) and renames it over
// path, so an older file of that name stays until the new one is whole. No sync to disk: a split writes
// thousands of parts, and a crash loses no more than an ordinary write would.
bool replaceFile(const QString& path, QByteArrayView bytes, QString* error, int* code = nullptr) {
    const QByteArray target = QFile::encodeName(path);
    QByteArray temp;
    int fd = -1;
    // Only a name collision is tried again with a new random suffix, at most 100 times; another
    // error, such as a missing folder, ends the loop at once.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = target + ".tmp" + QByteArray::number(QRandomGenerator::global()->generate() & 0xffffff, 16);
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        if (code)
            *code = errno;
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    // write may take fewer bytes than asked, so the loop goes on from where it stopped; an
    // interrupted call is simply repeated.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        p += n;
        left -= n;
    }
    // Kept before close, which may overwrite errno.
    const int writeError = left > 0 ? errno : 0;
    // A failed close can mean lost data, so -1 marks the file as not whole and the rename below is
    // skipped.
    if (::close(fd) != 0 && left == 0)
        left = -1;
    if (left != 0 || ::rename(temp.constData(), target.constData()) != 0) {
        const int failure = writeError ? writeError : errno;
        if (code)
            *code = failure;
        *error = QString::fromLocal8Bit(std::strerror(failure));
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

// The value of a stored flag: "on" when it reads as the number 1; nullopt when it is no number at all.
std::optional<long long> storedNumber(const MachineSettings& machine, const QString& key) {
    return wholeTextRounded(machine.text(key));
}

} // namespace

// The stored value is an index compared as text: "3" gives "0 BEGIN PGM", while "03", an empty
// value or one out of range falls back to "O".
QByteArray splitStartMarker(const QString& stored) {
    static const char* const markers[] = {":", "O", "$", "0 BEGIN PGM", "PGM,"};
    const QString value = stored.trimmed();
    for (int i = 0; i < 5; ++i) {
        if (value == QString::number(i))
            return markers[i];
    }
    return "O";
}

// An unknown value gives the same empty marker as "0": the name then runs to the end of the line.
QByteArray splitEndMarker(const QString& stored) {
    static const char* const markers[] = {"", "(", "MM", "INCH", ".MIN%", ","};
    const QString value = stored.trimmed();
    for (int i = 0; i < 6; ++i) {
        if (value == QString::number(i))
            return markers[i];
    }
    return {};
}

std::optional<SplitOptions> SplitOptions::forMachine(const QString& section, QString* error) {
    const MachineSettings machine(section, MachineReader::Other);
    SplitOptions o;
    o.startMarker = splitStartMarker(machine.text(QStringLiteral("FanucBefore")));
    o.endMarker = splitEndMarker(machine.text(QStringLiteral("FanucAfter")));
    const struct {
        const char* key;
        bool* flag;
    } flags[] = {{"FanucStripPercent", &o.stripPercent},
                 {"FanucStripBlankLines", &o.stripBlankLines},
                 {"removeNonNumerics", &o.removeNonNumerics},
                 {"FanucUseComment", &o.useComment},
                 {"FanucPutBackPercent", &o.putBackPercent}};
    // A flag is on only for the number 1. Text that is no number gives up the whole set of options
    // instead of guessing, with the key and its text in the error.
    for (const auto& f : flags) {
        const auto value = storedNumber(machine, QLatin1String(f.key));
        if (!value) {
            if (error)
                *error = QStringLiteral("The Split Setting %1 Is Not A Number: \"%2\"")
                             .arg(QLatin1String(f.key), machine.text(QLatin1String(f.key)));
            return std::nullopt;
        }
        *f.flag = *value == 1;
    }
    // finish puts its own "%" lines around each part, so those of the source have to go or they
    // would stand there twice.
    if (o.putBackPercent)
        o.stripPercent = true;
    // Unlike the flags above, this one is on for anything but the exact text "0", an empty value
    // included.
    o.prefixO = machine.text(QStringLiteral("PrefixO")) != QLatin1String("0");
    o.extension = machine.text(QStringLiteral("ReceiveExtension1"), QStringLiteral("TXT"));
    o.receiveDirectory = machine.text(QStringLiteral("ReceiveDirectory"), platform::programFolder());
    const auto launch = storedNumber(machine, QStringLiteral("FanucLaunch"));
    if (!launch) {
        if (error)
            *error = QStringLiteral("The Split Setting FanucLaunch Is Not A Number: \"%1\"")
                         .arg(machine.text(QStringLiteral("FanucLaunch")));
        return std::nullopt;
    }
    o.launch = int(*launch);
    o.swapO = machine.index(QStringLiteral("SwapO"));
    return o;
}

// nullopt means the line starts no program; any other result, even an empty name, makes feed open
// a new part. The line is expected without leading spaces, since the general case looks for the
// marker at its very beginning.
std::optional<QString> programStartName(QByteArrayView line, const SplitOptions& o) {
    if (o.startMarker == "PGM," && o.endMarker == ",") {
        // The program name stands between "PGM," and the next comma, anywhere in the line.
        const qsizetype p = line.indexOf(QByteArrayView("PGM,"));
        if (p < 0)
            return std::nullopt;
        const qsizetype from = p + 4;
        // The search starts one past the first name character, so the name is at least one
        // character long before cleaning. In "PGM,AB,3" the name starts at 4, the comma is found
        // at 6 and the name is "AB".
        const qsizetype q = from + 1 < line.size() ? line.indexOf(',', from + 1) : -1;
        if (q < 0)
            return std::nullopt;
        return removeInvalidFileCharacters(QString::fromLatin1(line.sliced(from, q - from)));
    }
    if (!line.startsWith(QByteArrayView(o.startMarker)))
        return std::nullopt;
    QByteArrayView rest = line.sliced(o.startMarker.size());
    // "O1234(SHAFT)" with the end marker "(" leaves "1234"; when the marker is missing, the whole
    // rest of the line is the name.
    if (!o.endMarker.isEmpty()) {
        const qsizetype end = rest.indexOf(QByteArrayView(o.endMarker));
        if (end >= 0)
            rest = rest.first(end);
    }
    QByteArray name = trimSpaces(rest);

    // The comment takes the place of the number, so "O1234(SHAFT)" is named "SHAFT". It returns
    // before the digit rule below, which would otherwise cut its letters. Without a closing
    // bracket the number is used after all.
    if (o.endMarker == "(" && o.useComment) {
        const qsizetype open = line.indexOf('(');
        const qsizetype close = open >= 0 ? line.indexOf(')', open) : -1;
        if (close > open && open >= 0) {
            QByteArray comment = line.sliced(open, close - open + 1).toByteArray();
            comment.replace('(', QByteArray()).replace(')', QByteArray());
            return removeInvalidFileCharacters(QString::fromLatin1(trimSpaces(comment)));
        }
    }
    if (o.removeNonNumerics) {
        // A one-letter marker may stand inside the number ("O" in "O12O4"); a longer one never does.
        const char marker = o.startMarker.size() == 1 ? o.startMarker[0] : '\0';
        // Keeps the leading run only: "12O4 REV" becomes "12O4" with the marker "O", and a name
        // that begins with another letter becomes empty.
        qsizetype keep = 0;
        while (keep < name.size() && (isDigit(name[keep]) || (marker && name[keep] == marker)))
            ++keep;
        name.truncate(keep);
    }
    return removeInvalidFileCharacters(QString::fromLatin1(name));
}

ProgramSplitter::ProgramSplitter(SplitOptions options, QString folder, bool reception,
                                 std::function<void(const QString&)> logPart)
    : options_(std::move(options)), folder_(AddDirSep(std::move(folder))), reception_(reception),
      logPart_(std::move(logPart)) {
    // The constructor does not throw: the splitter starts out failed, and feed and finish return
    // false from then on.
    if (!QFileInfo(folder_).isDir())
        fail(QStringLiteral("The Folder %1 Does Not Exist").arg(folder_));
}

ProgramSplitter::~ProgramSplitter() = default;

// Drops the part being gathered, so it is never written; parts already on disk stay there. Nothing
// in the splitter clears failed_ again.
void ProgramSplitter::fail(const QString& why) {
    partOpen_ = false;
    partBytes_.clear();
    failed_ = true;
    error_ = why;
}

// Returns false only when the run has to end. No open part, as before the first start line, counts
// as success, and so does a part lost because of its name.
bool ProgramSplitter::closePart() {
    if (!partOpen_)
        return true;
    partOpen_ = false;
    QString why;
    int code = 0;
    if (!replaceFile(partPath_, QByteArrayView(partBytes_.data(), qsizetype(partBytes_.size())), &why, &code)) {
        // A name the folder cannot take (too long, say) loses this part only; a full disk (or a file-size limit)
        // ends the run.
        if (code == ENOSPC || code == EFBIG || code == EIO || code == EDQUOT) {
            fail(QStringLiteral("Error Writing %1: %2").arg(partPath_, why));
            return false;
        }
        // Remembered so that splitFileUp keeps the received file, which still holds this program.
        unwritten_ << partPath_;
    } else if (reception_ && logPart_) {
        logPart_(partPath_);
    }
    partBytes_.clear(); // keeps its room for the next part
    return true;
}

// Gathers in memory only; each line gets CR LF whatever ending it had in the source.
void ProgramSplitter::write(QByteArrayView line) {
    partBytes_.append(line.data(), size_t(line.size()));
    partBytes_.append("\r\n", 2);
}

// True means the run may go on, also for a line that was dropped. The start test comes first, so a
// start line is kept even when it holds a "%".
bool ProgramSplitter::feed(QByteArrayView raw) {
    if (failed_)
        return false;
    const QByteArrayView line = leadingSpacesRemoved(raw);
    if (const std::optional<QString> name = programStartName(line, options_)) {
        // The previous part must be written before partPath_ and partBytes_ are taken over by the
        // new one.
        if (!closePart())
            return false;
        // With the prefix on and the extension "TXT", the line ":1234" gives "O1234.TXT". The
        // extension comes from the settings, so the joined name is cleaned once more.
        QString fileName = ((options_.prefixO ? QStringLiteral("O") : QString()) + *name).trimmed() + QLatin1Char('.') +
                           options_.extension;
        fileName = removeInvalidFileCharacters(fileName);
        const QString path = folder_ + fileName;
        started_ = true;
        // A second program with the same path will replace the first when it is written; the flag
        // keeps the source from being removed.
        if (!partPaths_.insert(path).second)
            pathRepeated_ = true;
        parts_ << path;
        partPath_ = path;
        partOpen_ = true;
        // Only the start line is swapped, and only on reception. The file name was taken from the
        // line before the swap, and every occurrence changes, those in a comment included.
        if (reception_ && (options_.swapO == 1 || options_.swapO == 2)) {
            QByteArray swapped = line.toByteArray();
            if (options_.swapO == 1)
                swapped.replace('O', ':');
            else
                swapped.replace(':', 'O');
            write(swapped);
        } else {
            write(line);
        }
        return true;
    }
    // Whatever stands before the first start line belongs to no program and is dropped.
    if (!started_)
        return true;
    // The whole line goes, not just the character. Only the first "%" is tested, so "N1 (A) 50%"
    // is dropped while "(50%) %" stays.
    if (options_.stripPercent) {
        const qsizetype percent = line.indexOf('%');
        if (percent >= 0) {
            // A "%" inside the first comment (FEED 50%) belongs to the program.
            const qsizetype open = line.indexOf('(');
            const qsizetype close = line.indexOf(')');
            if (!(open >= 0 && close >= 0 && percent > open && percent < close))
                return true;
        }
    }
    // Leading spaces are already gone, so a line of nothing but spaces counts as blank too.
    if (options_.stripBlankLines && line.isEmpty())
        return true;
    write(line);
    return true;
}

// The last part has no start line after it to close it, so it is written here.
bool ProgramSplitter::finish() {
    if (failed_ || !closePart())
        return false;
    if (!options_.putBackPercent)
        return true;
    for (const QString& path : std::as_const(parts_)) {
        // A part whose write failed may have no file; it is passed over rather than ending the
        // run.
        if (!QFileInfo(path).isFile())
            continue;
        QByteArray content;
        QString why;
        if (!readFileBytes(path, content, &why)) {
            fail(why);
            return false;
        }
        // The content already ends in CR LF, so the closing "%" gets a line of its own: "O1",
        // "M30" becomes "%", "O1", "M30", "%".
        if (!replaceFile(path, QByteArray("%\r\n" + trimSpaces(content) + "%\r\n"), &why)) {
            fail(QStringLiteral("Error Writing %1: %2").arg(path, why));
            return false;
        }
    }
    return true;
}

bool splitFileLines(ProgramSplitter& splitter, const QString& path, QString* error) {
    QByteArray bytes;
    if (!readFileBytes(path, bytes, error))
        return false;
    // The result of feed is not needed here: false from this function means the file could not be
    // read, and a failed splitter is reported by finish.
    forEachLine(bytes, [&](QByteArrayView line) { splitter.feed(line); });
    return true;
}

bool splitTextLines(ProgramSplitter& splitter, const platform::ProgramText& text) {
    const int count = text.LineCount();
    // The window's lines are numbered from 1.
    for (int i = 1; i <= count; ++i) {
        if (!splitter.feed(text.GetLine(i)))
            return false;
    }
    return true;
}

// launch 0 shows the list, 2 to 11 opens up to launch - 1 parts in editors, and any other value
// does nothing.
void afterSplit(int launch, const QStringList& parts, bool fromWindow, const SplitResultLinks& links) {
    if (launch == 0) {
        const QString title = fromWindow ? QStringLiteral("The File Has Been Split Into The Following Files")
                                         : QStringLiteral("Following Files Have Been Received");
        const QString heading = fromWindow ? QStringLiteral("File Split Into These Files...")
                                           : QStringLiteral("Files Received From CNC...");
        QStringList listed;
        // The disk is asked again, so a part that was never written is named in a warning instead
        // of listed.
        for (const QString& part : parts) {
            if (QFileInfo(part).isFile())
                listed << part;
            else
                warn(QStringLiteral("Error With File ") + part);
        }
        const QString caption = title + QStringLiteral(" [%1 items]").arg(listed.size());
        if (links.showList)
            links.showList(caption, heading, listed);
        return;
    }
    if (launch < 2 || launch > 11)
        return;
    // launch 4 opens at most three parts, and with two parts the second bound stops it after both.
    for (int i = 0; i < launch - 1 && i < parts.size(); ++i) {
        if (!QFileInfo(parts[i]).isFile())
            warn(QStringLiteral("Error With File ") + parts[i]);
        else if (links.editors)
            links.editors->fileAlreadyOpen2(parts[i]);
    }
}

// windowText chooses the source: when given, its lines are split into folder and file is not read;
// when null, file is a reception split into the machine's receive directory. True means every
// program was saved under its own path.
bool splitFileUp(const QString& file, const platform::ProgramText* windowText, const QString& folder,
                 const SplitResultLinks& links) {
    const bool fromWindow = windowText != nullptr;
    if (!programState().fanucSplitMode)
        return false;
    QString why;
    const std::optional<SplitOptions> options = SplitOptions::forMachine(programState().machineSection, &why);
    if (!options) {
        warn(why);
        return false;
    }
    MainWindowLink* main = mainWindowLink();
    auto log = [main](const QString& part) {
        if (main)
            main->writeLogFile(part);
    };
    ProgramSplitter splitter(*options, fromWindow ? folder : options->receiveDirectory, !fromWindow, log);
    if (fromWindow) {
        // A failure on the way is kept by the splitter and shown by the finish check below.
        splitTextLines(splitter, *windowText);
    } else if (!splitFileLines(splitter, file, &why)) {
        warn(why);
        return false;
    }
    if (!splitter.finish()) {
        warn(splitter.error());
        return false;
    }

    // No start line was found, so nothing was written and a received file stays where it is.
    if (splitter.parts().isEmpty()) {
        warn(fromWindow ? QStringLiteral("Error - No Filename Detected")
                        : QStringLiteral("Error - No Filename Detected\nPlease Give The File A Name"));
        return false;
    }
    // Removing the source is final, so a lost part or a repeated path is enough to keep it.
    const bool whole = splitter.unwritten().isEmpty() && !splitter.pathRepeated();
    if (!fromWindow && whole)
        QFile::remove(file);
    // Runs for an incomplete split too, so the operator still gets the parts that were saved.
    afterSplit(options->launch, splitter.parts(), fromWindow, links);
    if (!fromWindow && !whole) {
        // The reception is the only copy of the programs a part lost; it is kept under a name the operator gives.
        warn(splitter.pathRepeated()
                 ? QStringLiteral("Two Programs Have The Same Name: One Part Replaced Another\nPlease Give The File "
                                  "A Name")
                 : QStringLiteral("Not Every Program Could Be Saved\nPlease Give The File A Name"));
    }
    return whole;
}

} // namespace lumvo
