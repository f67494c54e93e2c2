#pragma once
// A reception's temporary file is marked while the data come in: a mark in the working folder names the file and
// is locked by the program receiving. A program that is killed meanwhile leaves the file, with what came, and a
// mark that nobody holds; its next start names those files to the operator and lets their marks go. The files
// themselves are never deleted here: they may hold a program.

#include <QList>
#include <QString>

namespace lumvo {

class ReceptionMark {
public:
    // Marks receivedFile (a full path) for as long as this lives; a mark that cannot be made is no mark.
    explicit ReceptionMark(const QString& receivedFile);
    ~ReceptionMark(); // the reception ended: the mark goes
    ReceptionMark(const ReceptionMark&) = delete;
    ReceptionMark& operator=(const ReceptionMark&) = delete;

private:
    int fd_ = -1;
    QString path_;
};

struct LeftReception {
    QString file;
    qint64 size = 0;
};

// The files of receptions whose program ended while they ran and that hold data, oldest mark first. Their marks
// are removed, so each is named once; the marks of receptions still running (locked) stay.
QList<LeftReception> takeLeftReceptions();

// "A reception was cut off when the program ended: ..." naming each file, where it is and how many bytes it
// holds; empty for none.
QString leftReceptionsText(const QList<LeftReception>& left);

} // namespace lumvo
