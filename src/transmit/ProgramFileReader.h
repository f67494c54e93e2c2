#pragma once
// A program file read one line at a time, never held whole in memory, so a program larger than an editor can
// hold can still be sent or rewritten. CR LF, a lone CR and a lone LF each end a line (programs written on
// Linux end their lines with LF); the line end is not part of the line, and a last line without one is read
// all the same. Bytes stay bytes.

#include <QByteArray>
#include <QString>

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
