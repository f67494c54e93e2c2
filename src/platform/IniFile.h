#pragma once
// Private-profile INI files: the program's settings, language, preset and code-set files.
//
// Section and key names match without regard to case; the first matching section and, inside it, the first
// matching key win. A write changes only the bytes of the line it concerns (or adds a line or a section) and
// leaves every other byte of the file as it was, comments, blank lines and lines it cannot decode included.
// Writes go to a new file in the same folder that is renamed over the original, so a reader in another
// process never sees a torn file. Every change (read, change, replace) holds an exclusive lock on the hidden
// file "." + name + ".lock" beside the file, so writers in several processes never lose each other's keys.
// A change that would leave the bytes as they are writes nothing. A batch of writes (writeMany) reads and
// replaces the file once and leaves exactly the bytes the same writes made one by one.
//
// Reads see the file as it is at that moment. The last version read of a few files is kept and used again
// while the file's identity and change times (inode, size, modification and change time in nanoseconds) are
// those it was read with; a version read within the file system's clock granularity of its last change is
// not kept, since a second change in the same tick would look the same.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace lumvo::platform {

struct IniWrite {
    QString section;
    QString key;
    QString value;
};

class IniFile {
public:
    // The value of the key with the blanks around it removed (quotes are part of the value); nullopt when
    // the file, the section or the key is missing. A key present with an empty value gives an empty string.
    static std::optional<QString> read(const QString& path, const QString& section, const QString& key);

    // The key names of a section in file order (duplicates included); empty when the section is missing.
    static QStringList keys(const QString& path, const QString& section);

    // The section names in file order.
    static QStringList sections(const QString& path);

    // Writes key=value into the section, creating file and section when missing. Refuses names and values
    // that would forge another line, and files it must not touch; the old file then stays whole.
    static bool write(const QString& path, const QString& section, const QString& key, const QString& value,
                      QString* error = nullptr);

    // Applies the writes in order with one replace of the file: the bytes are those the single writes would
    // leave one after the other. A write that write() would refuse is skipped, named in error and makes the
    // result false; the others still apply. A file that cannot be changed takes none of them.
    static bool writeMany(const QString& path, const std::vector<IniWrite>& writes, QString* error = nullptr);

    // Removes the section with all its lines. A missing section or file is not an error.
    static bool removeSection(const QString& path, const QString& section, QString* error = nullptr);

    // Removes the first entry of the key in the section. A missing key is not an error.
    static bool removeKey(const QString& path, const QString& section, const QString& key, QString* error = nullptr);

    // How many times this process has read a file whole, and replaced one, through this class: for tests and
    // measurements of how often the files are touched.
    static quint64 fileLoads();
    static quint64 fileReplaces();

    // The hidden lock file that changes of the file take ("." + name + ".lock" beside the file a change
    // replaces). It stays after the change; whoever removes a private copy removes its lock with it.
    static QString lockPath(const QString& path);

    // Why a section, key or value would be refused; empty when it is acceptable.
    static QString checkSectionName(const QString& section);
    static QString checkKeyName(const QString& key);
    static QString checkValue(const QString& value);
};

// Holds back every change this process makes to one file (named by the same path) while it lives; the
// changes then reach the file in one replace when the outermost holder of the path commits or ends. Reads in
// this process see the held changes at once. The changes are applied, under the lock, to the file as it is
// at that moment, so keys written meanwhile by other processes stay. For code that writes many keys one at
// a time, such as a window's shutdown; a write held back reports only whether it was acceptable, so the
// outcome of all of them is commit()'s alone.
class IniWriteHold {
public:
    explicit IniWriteHold(const QString& path);
    ~IniWriteHold(); // commits what is still held; a failure then only reaches the log
    IniWriteHold(const IniWriteHold&) = delete;
    IniWriteHold& operator=(const IniWriteHold&) = delete;

    // Ends this hold; the outermost holder writes the held changes. False with the reason when the file
    // could not be changed: the held changes are then lost, and only the caller can tell the operator.
    [[nodiscard]] bool commit(QString* error = nullptr);

private:
    QString path_;
    bool released_ = false;
};

// Writes bytes to path through a new file in the same folder renamed over it. An existing file keeps its
// mode; a new one gets newFileMode. A file or folder without write permission is refused and left whole.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                         unsigned newFileMode = 0600);

} // namespace lumvo::platform
