#pragma once
// A program file read one line at a time, never held whole in memory, so a program larger than an editor can
// hold can still be sent or rewritten. CR LF, a lone CR and a lone LF each end a line (programs written on
// Linux end their lines with LF); the line end is not part of the line, and a last line without one is read
// all the same. Bytes stay bytes.
//
// A file need not have line ends at all: readLinePiece and scanRestOfLine never hold more than a bounded piece
// of a line, so a line of any length costs no more memory than a short one.

#include <QByteArray>
#include <QString>

#include <functional>

namespace lumvo {

class ProgramFileReader {
public:
    ProgramFileReader() = default;
    ~ProgramFileReader();
    ProgramFileReader(const ProgramFileReader&) = delete;
    ProgramFileReader& operator=(const ProgramFileReader&) = delete;

    // Opens the file for reading. With lockAgainstWriters, a shared lock is taken as well: a program that holds
    // the file locked for writing makes the open fail, and writers that ask for the lock wait until this reader
    // is closed.
    bool open(const QString& path, bool lockAgainstWriters, QString* error = nullptr);
    void close();

    qint64 size() const { return size_; }         // the length when it was opened
    qint64 consumed() const { return consumed_; } // bytes read so far, line ends included
    bool atEnd();
    QByteArray readLine();
    // The next piece of the current line, at most `limit` bytes (at least one), its line end not included.
    // lineEnded tells whether the piece ends its line: the line end was read with it, or the file ended.
    QByteArray readLinePiece(qsizetype limit, bool& lineEnded);
    // Hands `look` the rest of the current line, from the next unread byte to the line's end, in pieces of a
    // bounded size, without reading it: the next read starts where it did. look returns false to stop early.
    // A read error ends the line here as it ends the file for the reads.
    void scanRestOfLine(const std::function<bool(const QByteArray& piece)>& look);
    // Reads on from `offset` bytes into the file (a line read again); false when the file cannot go there.
    bool seek(qint64 offset);
    // Up to count raw bytes, line ends untouched; fewer only at the end of the file or on a read error.
    QByteArray readBytes(qint64 count);

private:
    bool fill();

    int fd_ = -1;
    qint64 size_ = 0;
    qint64 consumed_ = 0;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    bool eof_ = false;
};

} // namespace lumvo
