#include "platform/IniFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lumvo::platform {

namespace {

enum class LineKind { Other, Section, Key };

struct Line {
    qsizetype start = 0; // first byte of the line
    qsizetype end = 0;   // one past the last byte before the line end
    qsizetype next = 0;  // first byte of the following line
    LineKind kind = LineKind::Other;
    qsizetype nameFrom = 0; // section or key name, trimmed: [nameFrom, nameTo)
    qsizetype nameTo = 0;
    qsizetype equals = -1; // position of "=" for a key line
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

void trim(const QByteArray& bytes, qsizetype* from, qsizetype* to) {
    while (*from < *to && isBlank(bytes[*from]))
        ++*from;
    while (*to > *from && isBlank(bytes[*to - 1]))
        --*to;
}

QByteArray trimmedBytes(const QByteArray& bytes, qsizetype from, qsizetype to) {
    trim(bytes, &from, &to);
    return bytes.mid(from, to - from);
}

void setName(const QByteArray& bytes, Line* line, qsizetype from, qsizetype to) {
    trim(bytes, &from, &to);
    line->nameFrom = from;
    line->nameTo = to;
}

QString nameOf(const QByteArray& bytes, const Line& line) {
    return QString::fromUtf8(bytes.constData() + line.nameFrom, line.nameTo - line.nameFrom);
}

// A name asked for, in both forms, so that ASCII names compare on the bytes without decoding each line.
struct Query {
    explicit Query(const QString& text) : text(text), utf8(text.toUtf8()) {
        for (char c : utf8)
            ascii = ascii && uchar(c) < 0x80;
    }
    QString text;
    QByteArray utf8;
    bool ascii = true;
};

// Where the first line begins: a byte-order mark is kept but is not part of the first name.
qsizetype firstLineStart(const QByteArray& bytes) {
    return bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}

// Visits the lines of the file in order from pos, the start of a line, until visit returns false; CR LF, lone
// CR and lone LF each end a line.
template <typename Visit> void scanLines(const QByteArray& bytes, qsizetype pos, Visit&& visit) {
    const qsizetype size = bytes.size();
    const char* data = bytes.constData();
    while (pos < size) {
        Line line;
        line.start = pos;
        qsizetype end = pos;
        while (end < size && data[end] != '\n' && data[end] != '\r')
            ++end;
        line.end = end;
        line.next = end;
        if (line.next < size && data[line.next] == '\r')
            ++line.next;
        if (line.next < size && data[line.next] == '\n' && (line.next == end || data[line.next - 1] == '\r'))
            ++line.next;
        qsizetype first = line.start;
        while (first < end && isBlank(data[first]))
            ++first;
        if (first < end && data[first] == '[') {
            const char* close = static_cast<const char*>(std::memchr(data + first + 1, ']', size_t(end - first - 1)));
            if (close) {
                line.kind = LineKind::Section;
                setName(bytes, &line, first + 1, close - data);
            }
        } else if (first < end && data[first] != ';' && data[first] != '#') {
            const char* eq = static_cast<const char*>(std::memchr(data + first, '=', size_t(end - first)));
            if (eq) {
                line.kind = LineKind::Key;
                line.equals = eq - data;
                setName(bytes, &line, first, line.equals);
            }
        }
        if (!visit(line))
            return;
        pos = line.next;
    }
}

std::vector<Line> parse(const QByteArray& bytes) {
    std::vector<Line> lines;
    scanLines(bytes, firstLineStart(bytes), [&](const Line& line) {
        lines.push_back(line);
        return true;
    });
    return lines;
}

bool sameName(const QByteArray& bytes, const Line& line, const Query& query) {
    const qsizetype length = line.nameTo - line.nameFrom;
    if (query.ascii) {
        if (length != query.utf8.size())
            return false;
        for (qsizetype i = 0; i < length; ++i) {
            const uchar a = uchar(bytes[line.nameFrom + i]);
            const uchar b = uchar(query.utf8[i]);
            if (a != b && (a >= 0x80 || std::tolower(a) != std::tolower(b)))
                return false;
        }
        return true;
    }
    return nameOf(bytes, line).compare(query.text, Qt::CaseInsensitive) == 0;
}

// Index range [begin, end) of the lines of the first section with this name; begin is the header line.
struct SectionSpan {
    qsizetype header = -1;
    qsizetype end = -1;
};

SectionSpan findSection(const QByteArray& bytes, const std::vector<Line>& lines, const QString& section) {
    const Query query(section);
    SectionSpan span;
    for (qsizetype i = 0; i < qsizetype(lines.size()); ++i) {
        if (lines[i].kind != LineKind::Section)
            continue;
        if (span.header >= 0) {
            span.end = i;
            return span;
        }
        if (sameName(bytes, lines[i], query))
            span.header = i;
    }
    if (span.header >= 0)
        span.end = qsizetype(lines.size());
    return span;
}

qsizetype findKey(const QByteArray& bytes, const std::vector<Line>& lines, const SectionSpan& span,
                  const QString& key) {
    const Query query(key);
    for (qsizetype i = span.header + 1; i < span.end; ++i)
        if (lines[i].kind == LineKind::Key && sameName(bytes, lines[i], query))
            return i;
    return -1;
}

// The file's identity and last change as stat gives them: a file replaced by rename has another inode, one
// changed in place another size or change time.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    explicit FileIdentity(const struct stat& st)
        : device(st.st_dev), inode(st.st_ino), size(st.st_size), modified(st.st_mtim), changed(st.st_ctim) {}
    FileIdentity() = default;

    bool operator==(const FileIdentity& o) const {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};

// One version of a file, read whole and split into lines once. A change made on it keeps the table of lines
// up to date by scanning again only the lines it touches, so that any number of changes costs the size of the
// file once, however long its lines.
struct Snapshot {
    bool readable = true; // false: the file is there but could not be read
    bool exists = false;
    QByteArray bytes;
    std::vector<Line> lines;
};

using SnapshotPtr = std::shared_ptr<const Snapshot>;

void shiftLine(Line& line, qsizetype delta) {
    line.start += delta;
    line.end += delta;
    line.next += delta;
    line.nameFrom += delta;
    line.nameTo += delta;
    if (line.equals >= 0)
        line.equals += delta;
}

bool endsInLoneCr(const QByteArray& bytes, const Line& line) {
    return line.next == line.end + 1 && bytes[line.end] == '\r';
}

// Replaces the bytes [from, to) with text. The lines scanned again run from the line holding from (and the one
// before it when a line feed at from could join its carriage return) to the first old line the change left
// whole; the lines after that only move.
void splice(Snapshot& file, qsizetype from, qsizetype to, const QByteArray& text) {
    std::vector<Line>& lines = file.lines;
    const auto holding = std::upper_bound(lines.begin(), lines.end(), from,
                                          [](qsizetype at, const Line& line) { return at < line.start; });
    qsizetype first = holding - lines.begin() - 1;
    qsizetype scanFrom = firstLineStart(file.bytes);
    if (first >= 0) {
        if (lines[first].start == from && first > 0 && endsInLoneCr(file.bytes, lines[first - 1]))
            --first;
        const Line& last = lines[first];
        if (last.next <= from && last.next > last.end && !endsInLoneCr(file.bytes, last)) {
            ++first; // from is the end of the file, after a line whose end nothing can change
            scanFrom = from;
        } else {
            scanFrom = lines[first].start;
        }
    } else {
        first = 0;
    }
    const qsizetype delta = text.size() - (to - from);
    file.bytes.replace(from, to - from, text);

    // The first old line that begins at or after the replaced bytes is where the scan may meet the old table.
    qsizetype kept = first;
    while (kept < qsizetype(lines.size()) && lines[kept].start < to)
        ++kept;
    std::vector<Line> scanned;
    scanLines(file.bytes, scanFrom, [&](const Line& line) {
        scanned.push_back(line);
        while (kept < qsizetype(lines.size()) && lines[kept].start + delta < line.next)
            ++kept;
        return !(kept < qsizetype(lines.size()) && lines[kept].start + delta == line.next);
    });
    for (qsizetype i = kept; i < qsizetype(lines.size()); ++i)
        shiftLine(lines[i], delta);
    lines.erase(lines.begin() + first, lines.begin() + kept);
    lines.insert(lines.begin() + first, scanned.begin(), scanned.end());
}

SnapshotPtr makeSnapshot(QByteArray bytes, bool exists) {
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->exists = exists;
    snapshot->bytes = std::move(bytes);
    snapshot->lines = parse(snapshot->bytes);
    return snapshot;
}

// A version read within this long after the file last changed may have been changed again within the same
// tick of the file system's clock without a visible difference, so it is not trusted for a second read.
// Files whose times carry no nanoseconds come from a file system that counts in (up to two) seconds.
bool settledSince(const timespec& changed, const timespec& readAt) {
    const qint64 margin = changed.tv_nsec == 0 ? 2'000'000'000 : 50'000'000;
    const qint64 age = (qint64(readAt.tv_sec) - qint64(changed.tv_sec)) * 1'000'000'000 +
                       (qint64(readAt.tv_nsec) - qint64(changed.tv_nsec));
    return age > margin;
}

struct CacheEntry {
    FileIdentity identity;
    SnapshotPtr snapshot;
    quint64 lastUse = 0;
};

// One change of a file, as the public operations ask for it.
struct Change {
    enum class Kind { Write, RemoveKey, RemoveSection };
    Kind kind = Kind::Write;
    QString section;
    QString key;
    QString value;
};

// Changes held back by an IniWriteHold, per path as the holders named it.
struct Held {
    int holders = 0;
    std::vector<Change> changes;
    SnapshotPtr base;               // the file version the view was made from
    std::shared_ptr<Snapshot> view; // base with the first `applied` changes; empty when it must be made again
    std::size_t applied = 0;
};

struct Store {
    std::mutex mutex;
    std::map<QString, CacheEntry> cache;
    std::map<QString, Held> held;
    quint64 useCounter = 0;
};

Store& store() {
    static Store instance;
    return instance;
}

std::atomic<quint64> loadCount{0};
std::atomic<quint64> replaceCount{0};

constexpr std::size_t cachedFiles = 8;

bool readDescriptor(int fd, QByteArray* bytes) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        bytes->append(buffer, n);
    }
}

// The file as it is now: from the cache when the file has not changed since that version was read, else
// one open and read of the whole file. The file is replaced by rename, so a read sees one version whole.
SnapshotPtr currentVersion(const QString& path) {
    static const SnapshotPtr missing = makeSnapshot({}, false);
    const QByteArray name = QFile::encodeName(path);
    Store& s = store();
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        const bool absent = errno == ENOENT || errno == ENOTDIR;
        std::lock_guard lock(s.mutex);
        s.cache.erase(path);
        if (absent)
            return missing;
        auto failed = std::make_shared<Snapshot>();
        failed->readable = false;
        return failed;
    }
    {
        std::lock_guard lock(s.mutex);
        if (auto it = s.cache.find(path); it != s.cache.end() && it->second.identity == FileIdentity(st)) {
            it->second.lastUse = ++s.useCounter;
            return it->second.snapshot;
        }
    }
    timespec readAt{};
    ::clock_gettime(CLOCK_REALTIME, &readAt);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return missing;
        auto failed = std::make_shared<Snapshot>();
        failed->readable = false;
        return failed;
    }
    // The identity is taken before the bytes, so a change made while they are read shows as a later change.
    struct stat opened {};
    QByteArray bytes;
    bool ok = ::fstat(fd, &opened) == 0;
    if (ok) {
        bytes.reserve(qsizetype(opened.st_size) + 1); // read into place, not through copies as it grows
        ok = readDescriptor(fd, &bytes);
    }
    ::close(fd);
    if (!ok) {
        auto failed = std::make_shared<Snapshot>();
        failed->readable = false;
        failed->exists = true;
        return failed;
    }
    ++loadCount;
    SnapshotPtr snapshot = makeSnapshot(std::move(bytes), true);
    std::lock_guard lock(s.mutex);
    if (settledSince(opened.st_ctim, readAt)) {
        if (s.cache.size() >= cachedFiles && !s.cache.count(path)) {
            auto oldest = s.cache.begin();
            for (auto it = s.cache.begin(); it != s.cache.end(); ++it)
                if (it->second.lastUse < oldest->second.lastUse)
                    oldest = it;
            s.cache.erase(oldest);
        }
        s.cache[path] = CacheEntry{FileIdentity(opened), snapshot, ++s.useCounter};
    } else {
        s.cache.erase(path);
    }
    return snapshot;
}

void applyChange(Snapshot& file, const Change& change);

// What a reader in this process sees: the file, with the changes held back for it applied. The view takes
// only the changes held since it was last read, on the same version of the file.
SnapshotPtr visibleVersion(const QString& path) {
    SnapshotPtr base = currentVersion(path);
    Store& s = store();
    std::lock_guard lock(s.mutex);
    const auto it = s.held.find(path);
    if (it == s.held.end() || it->second.changes.empty() || !base->readable)
        return base;
    Held& held = it->second;
    if (!held.view || held.base != base) {
        held.base = base;
        held.view = std::make_shared<Snapshot>(*base);
        held.view->exists = true;
        held.applied = 0;
    } else if (held.applied < held.changes.size() && held.view.use_count() > 1) {
        held.view = std::make_shared<Snapshot>(*held.view); // a reader still has the view as it was
    }
    for (; held.applied < held.changes.size(); ++held.applied)
        applyChange(*held.view, held.changes[held.applied]);
    return held.view;
}

// The value, trimmed, of the first matching key of the first matching section.
std::optional<QString> valueIn(const Snapshot& file, const QString& section, const QString& key) {
    const Query sectionQuery(section);
    const Query keyQuery(key);
    bool inSection = false;
    for (const Line& line : file.lines) {
        if (line.kind == LineKind::Section) {
            if (inSection)
                return std::nullopt; // only the first section of a name counts
            inSection = sameName(file.bytes, line, sectionQuery);
        } else if (inSection && line.kind == LineKind::Key && sameName(file.bytes, line, keyQuery)) {
            return QString::fromUtf8(trimmedBytes(file.bytes, line.equals + 1, line.end));
        }
    }
    return std::nullopt;
}

// The line end new lines get: that of the first line ended by a line feed, else LF.
QByteArray lineEndOf(const Snapshot& file) {
    for (const Line& line : file.lines)
        if (line.next > line.end && file.bytes[line.next - 1] == '\n')
            return line.next - line.end == 2 ? "\r\n" : "\n";
    return "\n";
}

bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

} // namespace

QString IniFile::checkSectionName(const QString& section) {
    if (section.trimmed().isEmpty())
        return QStringLiteral("A section name must not be empty");
    for (QChar c : section)
        if (c == '[' || c == ']' || c == '\r' || c == '\n' || c == QChar(0))
            return QStringLiteral("A section name must not contain [, ], a line end or NUL: %1").arg(section);
    return {};
}

QString IniFile::checkKeyName(const QString& key) {
    if (key.trimmed().isEmpty())
        return QStringLiteral("A key name must not be empty");
    if (key != key.trimmed())
        return QStringLiteral("A key name must not begin or end with blanks: %1").arg(key);
    if (key.startsWith('[') || key.startsWith(';') || key.startsWith('#'))
        return QStringLiteral("A key name must not begin with [, ; or #: %1").arg(key);
    for (QChar c : key)
        if (c == '=' || c == '\r' || c == '\n' || c == QChar(0))
            return QStringLiteral("A key name must not contain =, a line end or NUL: %1").arg(key);
    return {};
}

QString IniFile::checkValue(const QString& value) {
    for (QChar c : value)
        if (c == '\r' || c == '\n' || c == QChar(0))
            return QStringLiteral("A value must not contain a line end or NUL");
    return {};
}

std::optional<QString> IniFile::read(const QString& path, const QString& section, const QString& key) {
    const SnapshotPtr file = visibleVersion(path);
    if (!file->readable || !file->exists)
        return std::nullopt;
    return valueIn(*file, section, key);
}

QStringList IniFile::keys(const QString& path, const QString& section) {
    const SnapshotPtr file = visibleVersion(path);
    QStringList names;
    if (!file->readable || !file->exists)
        return names;
    const SectionSpan span = findSection(file->bytes, file->lines, section);
    if (span.header < 0)
        return names;
    for (qsizetype i = span.header + 1; i < span.end; ++i)
        if (file->lines[i].kind == LineKind::Key)
            names << nameOf(file->bytes, file->lines[i]);
    return names;
}

QStringList IniFile::sections(const QString& path) {
    const SnapshotPtr file = visibleVersion(path);
    QStringList names;
    if (!file->readable || !file->exists)
        return names;
    for (const Line& line : file->lines)
        if (line.kind == LineKind::Section)
            names << nameOf(file->bytes, line);
    return names;
}

quint64 IniFile::fileLoads() {
    return loadCount;
}

quint64 IniFile::fileReplaces() {
    return replaceCount;
}

namespace {

// Why a write would be refused; empty when it is acceptable.
QString refusal(const QString& section, const QString& key, const QString& value) {
    for (const QString& problem :
         {IniFile::checkSectionName(section), IniFile::checkKeyName(key), IniFile::checkValue(value)})
        if (!problem.isEmpty())
            return problem;
    return {};
}

// The change of one accepted write, made on the file in memory.
void applyWrite(Snapshot& file, const QString& section, const QString& key, const QString& value) {
    const QByteArray& bytes = file.bytes;
    const std::vector<Line>& lines = file.lines;
    const QByteArray eol = lineEndOf(file);
    const QByteArray entry = key.toUtf8() + '=' + value.toUtf8();
    const SectionSpan span = findSection(bytes, lines, section);

    if (span.header < 0) {
        QByteArray text;
        if (!bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r'))
            text += eol;
        text += '[' + section.toUtf8() + ']' + eol + entry + eol;
        splice(file, bytes.size(), bytes.size(), text);
    } else if (const qsizetype at = findKey(bytes, lines, span, key); at >= 0) {
        // Keep the stored spelling of the key and its line end; change only the value.
        splice(file, lines[at].equals + 1, lines[at].end, value.toUtf8());
    } else {
        // A new key goes after the last key of the section, so trailing blank lines stay between sections.
        qsizetype after = span.header;
        for (qsizetype i = span.header + 1; i < span.end; ++i)
            if (lines[i].kind == LineKind::Key)
                after = i;
        const Line line = lines[after];
        if (line.next == line.end) // the last line of the file has no line end
            splice(file, line.end, line.end, eol + entry + eol);
        else
            splice(file, line.next, line.next, entry + eol);
    }
}

void applyChange(Snapshot& file, const Change& change) {
    if (change.kind == Change::Kind::Write) {
        applyWrite(file, change.section, change.key, change.value);
        return;
    }
    const std::vector<Line>& lines = file.lines;
    const SectionSpan span = findSection(file.bytes, lines, change.section);
    if (span.header < 0)
        return;
    if (change.kind == Change::Kind::RemoveSection) {
        const qsizetype from = lines[span.header].start;
        const qsizetype to = span.end < qsizetype(lines.size()) ? lines[span.end].start : file.bytes.size();
        splice(file, from, to, {});
        return;
    }
    if (const qsizetype at = findKey(file.bytes, lines, span, change.key); at >= 0)
        splice(file, lines[at].start, lines[at].next, {});
}

// The path a write replaces: the target of a link, so that the link stays.
QString replacedPath(const QString& path) {
    const QFileInfo info(path);
    return info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
}

// An exclusive lock on a hidden file beside the settings file, held from reading the file until its
// replacement is in place, so that two processes changing it one after the other never drop each other's
// keys. The lock file itself is never removed: removing it would let two writers hold locks on two files.
class ChangeLock {
public:
    explicit ChangeLock(const QString& path) {
        const QByteArray name = QFile::encodeName(IniFile::lockPath(path));
        // Readable by all whatever the umask (it holds nothing), so that another account sharing the settings
        // file can still take the lock through a read-only descriptor.
        fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd_ >= 0)
            ::fchmod(fd_, 0644);
        else if (errno == EEXIST)
            fd_ = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd_ < 0 && (errno == EACCES || errno == EROFS))
            fd_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW); // made by another user
        if (fd_ < 0) {
            error_ = QStringLiteral("Cannot lock %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR)
                continue;
            error_ = QStringLiteral("Cannot lock %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
    ~ChangeLock() {
        if (fd_ >= 0)
            ::close(fd_); // releases the lock
    }
    ChangeLock(const ChangeLock&) = delete;
    ChangeLock& operator=(const ChangeLock&) = delete;

    bool held() const { return fd_ >= 0; }
    const QString& error() const { return error_; }

private:
    int fd_ = -1;
    QString error_;
};

// Reads the file, applies the changes and replaces it, all under the lock. A file the changes leave as it was
// is not written at all. Refuses a file that holds binary data, since rewriting it could only damage it.
bool changeFile(const QString& path, const std::vector<Change>& changes, QString* error) {
    const ChangeLock lock(path);
    const SnapshotPtr file = currentVersion(path);
    if (!file->readable)
        return fail(error, QStringLiteral("Cannot read %1").arg(path));
    if (file->bytes.contains('\0'))
        return fail(error, QStringLiteral("%1 holds binary data and is not changed").arg(path));
    Snapshot changed = *file;
    for (const Change& change : changes)
        applyChange(changed, change);
    const QByteArray& bytes = changed.bytes;
    if (file->exists ? bytes == file->bytes : bytes.isEmpty())
        return true;
    if (!lock.held())
        return fail(error, lock.error());
    const bool ok = writeFileAtomically(path, bytes, error);
    {
        Store& s = store();
        std::lock_guard guard(s.mutex);
        s.cache.erase(path);
    }
    if (ok)
        ++replaceCount;
    return ok;
}

// Keeps the changes back when a holder holds the file; true when it did.
bool holdBack(const QString& path, const std::vector<Change>& changes) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    const auto it = s.held.find(path);
    if (it == s.held.end())
        return false;
    it->second.changes.insert(it->second.changes.end(), changes.begin(), changes.end());
    return true;
}

bool applyOrHold(const QString& path, const std::vector<Change>& changes, QString* error) {
    if (changes.empty() || holdBack(path, changes))
        return true;
    return changeFile(path, changes, error);
}

} // namespace

QString IniFile::lockPath(const QString& path) {
    const QFileInfo target(replacedPath(path));
    return target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".lock");
}

bool IniFile::write(const QString& path, const QString& section, const QString& key, const QString& value,
                    QString* error) {
    if (const QString problem = refusal(section, key, value); !problem.isEmpty())
        return fail(error, problem);
    return applyOrHold(path, {Change{Change::Kind::Write, section, key, value}}, error);
}

bool IniFile::writeMany(const QString& path, const std::vector<IniWrite>& writes, QString* error) {
    QStringList refused;
    std::vector<Change> accepted;
    for (const IniWrite& w : writes) {
        if (const QString problem = refusal(w.section, w.key, w.value); problem.isEmpty())
            accepted.push_back({Change::Kind::Write, w.section, w.key, w.value});
        else
            refused << QStringLiteral("%1/%2: %3").arg(w.section, w.key, problem);
    }
    QString why;
    if (!applyOrHold(path, accepted, &why))
        refused << why;
    if (!refused.isEmpty() && error)
        *error = refused.join(QLatin1Char('\n'));
    return refused.isEmpty();
}

bool IniFile::removeSection(const QString& path, const QString& section, QString* error) {
    return applyOrHold(path, {Change{Change::Kind::RemoveSection, section, {}, {}}}, error);
}

bool IniFile::removeKey(const QString& path, const QString& section, const QString& key, QString* error) {
    return applyOrHold(path, {Change{Change::Kind::RemoveKey, section, key, {}}}, error);
}

IniWriteHold::IniWriteHold(const QString& path) : path_(path) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    ++s.held[path_].holders;
}

IniWriteHold::~IniWriteHold() {
    if (released_)
        return; // the explicit commit's outcome went to its caller
    QString error;
    if (!commit(&error))
        qWarning().noquote() << "held INI writes refused:" << error;
}

bool IniWriteHold::commit(QString* error) {
    if (released_)
        return true;
    released_ = true;
    std::vector<Change> changes;
    {
        Store& s = store();
        std::lock_guard lock(s.mutex);
        const auto it = s.held.find(path_);
        if (it == s.held.end() || --it->second.holders > 0)
            return true; // an outer holder writes them
        changes = std::move(it->second.changes);
        s.held.erase(it);
    }
    return changes.empty() || changeFile(path_, changes, error);
}

namespace {

// Read-only means what the operator set: no write permission bits, or none for us. Checked by the mode
// bits as well as access() so that a process running as root still leaves a read-only file alone.
bool modeAllowsWriting(const QByteArray& path, const struct stat& st) {
    return (st.st_mode & 0222) != 0 && ::access(path.constData(), W_OK) == 0;
}

} // namespace

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error, unsigned newFileMode) {
    // Follow a link so that the link stays and its target is replaced.
    const QString target = replacedPath(path);
    const QByteArray targetName = QFile::encodeName(target);
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());

    struct stat st {};
    mode_t mode = mode_t(newFileMode);
    if (::stat(targetName.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return fail(error, QStringLiteral("%1 is not an ordinary file").arg(path));
        if (!modeAllowsWriting(targetName, st))
            return fail(error, QStringLiteral("%1 is read-only").arg(path));
        mode = st.st_mode & 07777;
    }
    struct stat folderStat {};
    if (::stat(folder.constData(), &folderStat) != 0)
        return fail(error, QStringLiteral("The folder of %1 does not exist").arg(path));
    if (!modeAllowsWriting(folder, folderStat))
        return fail(error, QStringLiteral("The folder of %1 is read-only").arg(path));

    QByteArray temp = targetName + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return fail(error, QStringLiteral("Cannot write %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
    bool ok = ::fchmod(fd, mode) == 0;
    qsizetype done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += n;
    }
    const int savedErrno = errno;
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.constData(), targetName.constData()) == 0)
        return true;
    ::unlink(temp.constData());
    return fail(error, QStringLiteral("Cannot write %1: %2").arg(path, QString::fromLocal8Bit(strerror(savedErrno))));
}

} // namespace lumvo::platform
