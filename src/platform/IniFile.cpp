#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

// Visits the lines of the file in order until visit returns false; CR LF, lone CR and lone LF each end a
// line. Reads stream through the file this way without building a table of every line.
template <typename Visit> void scanLines(const QByteArray& bytes, Visit&& visit) {
    qsizetype pos = 0;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        pos = 3; // a byte-order mark is kept but is not part of the first name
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
    scanLines(bytes, [&](const Line& line) {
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

// One open and read of the whole file; the file is replaced by rename, so this sees one version whole.
bool readAll(const QString& path, QByteArray* bytes, bool* exists) {
    *exists = false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR;
    *exists = true;
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        bytes->append(buffer, n);
    }
    ::close(fd);
    return ok;
}

QByteArray lineEndOf(const QByteArray& bytes) {
    const qsizetype lf = bytes.indexOf('\n');
    if (lf > 0 && bytes[lf - 1] == '\r')
        return "\r\n";
    return "\n";
}

// Reads the file for a change; refuses a file that holds binary data, since rewriting it could only damage it.
bool loadForChange(const QString& path, QByteArray* bytes, bool* exists, QString* error) {
    if (!readAll(path, bytes, exists)) {
        if (error)
            *error = QStringLiteral("Cannot read %1").arg(path);
        return false;
    }
    if (bytes->contains('\0')) {
        if (error)
            *error = QStringLiteral("%1 holds binary data and is not changed").arg(path);
        return false;
    }
    return true;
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
    QByteArray bytes;
    bool exists = false;
    if (!readAll(path, &bytes, &exists) || !exists)
        return std::nullopt;
    const Query sectionQuery(section);
    const Query keyQuery(key);
    bool inSection = false;
    bool sectionSeen = false;
    std::optional<QString> value;
    scanLines(bytes, [&](const Line& line) {
        if (line.kind == LineKind::Section) {
            if (sectionSeen)
                return false; // only the first section of a name counts
            inSection = sectionSeen = sameName(bytes, line, sectionQuery);
        } else if (inSection && line.kind == LineKind::Key && sameName(bytes, line, keyQuery)) {
            value = QString::fromUtf8(trimmedBytes(bytes, line.equals + 1, line.end));
            return false;
        }
        return true;
    });
    return value;
}

QStringList IniFile::keys(const QString& path, const QString& section) {
    QByteArray bytes;
    bool exists = false;
    QStringList names;
    if (!readAll(path, &bytes, &exists) || !exists)
        return names;
    const auto lines = parse(bytes);
    const SectionSpan span = findSection(bytes, lines, section);
    if (span.header < 0)
        return names;
    for (qsizetype i = span.header + 1; i < span.end; ++i)
        if (lines[i].kind == LineKind::Key)
            names << nameOf(bytes, lines[i]);
    return names;
}

QStringList IniFile::sections(const QString& path) {
    QByteArray bytes;
    bool exists = false;
    QStringList names;
    if (!readAll(path, &bytes, &exists) || !exists)
        return names;
    for (const Line& line : parse(bytes))
        if (line.kind == LineKind::Section)
            names << nameOf(bytes, line);
    return names;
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

// The change of one accepted write, made on the bytes in memory.
void applyWrite(QByteArray& bytes, const QString& section, const QString& key, const QString& value) {
    const QByteArray eol = lineEndOf(bytes);
    const QByteArray entry = key.toUtf8() + '=' + value.toUtf8();
    const auto lines = parse(bytes);
    const SectionSpan span = findSection(bytes, lines, section);

    if (span.header < 0) {
        if (!bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r'))
            bytes += eol;
        bytes += '[' + section.toUtf8() + ']' + eol + entry + eol;
    } else if (const qsizetype at = findKey(bytes, lines, span, key); at >= 0) {
        // Keep the stored spelling of the key and its line end; change only the value.
        const Line& line = lines[at];
        bytes = bytes.left(line.equals + 1) + value.toUtf8() + bytes.mid(line.end);
    } else {
        // A new key goes after the last key of the section, so trailing blank lines stay between sections.
        qsizetype after = span.header;
        for (qsizetype i = span.header + 1; i < span.end; ++i)
            if (lines[i].kind == LineKind::Key)
                after = i;
        const Line& line = lines[after];
        if (line.next == line.end) // the last line of the file has no line end
            bytes = bytes.left(line.end) + eol + entry + eol + bytes.mid(line.next);
        else
            bytes = bytes.left(line.next) + entry + eol + bytes.mid(line.next);
    }
}

} // namespace

bool IniFile::write(const QString& path, const QString& section, const QString& key, const QString& value,
                    QString* error) {
    if (const QString problem = refusal(section, key, value); !problem.isEmpty())
        return fail(error, problem);
    QByteArray bytes;
    bool exists = false;
    if (!loadForChange(path, &bytes, &exists, error))
        return false;
    applyWrite(bytes, section, key, value);
    return writeFileAtomically(path, bytes, error);
}

bool IniFile::writeMany(const QString& path, const std::vector<IniWrite>& writes, QString* error) {
    QStringList refused;
    std::vector<const IniWrite*> accepted;
    for (const IniWrite& w : writes) {
        if (const QString problem = refusal(w.section, w.key, w.value); problem.isEmpty())
            accepted.push_back(&w);
        else
            refused << QStringLiteral("%1/%2: %3").arg(w.section, w.key, problem);
    }
    bool ok = refused.isEmpty();
    QString failure = refused.join(QLatin1Char('\n'));
    if (!accepted.empty()) {
        QByteArray bytes;
        bool exists = false;
        QString why;
        bool written = loadForChange(path, &bytes, &exists, &why);
        if (written) {
            for (const IniWrite* w : accepted)
                applyWrite(bytes, w->section, w->key, w->value);
            written = writeFileAtomically(path, bytes, &why);
        }
        if (!written) {
            ok = false;
            failure = failure.isEmpty() ? why : failure + QLatin1Char('\n') + why;
        }
    }
    if (!ok && error)
        *error = failure;
    return ok;
}

bool IniFile::removeSection(const QString& path, const QString& section, QString* error) {
    QByteArray bytes;
    bool exists = false;
    if (!loadForChange(path, &bytes, &exists, error))
        return false;
    if (!exists)
        return true;
    const auto lines = parse(bytes);
    const SectionSpan span = findSection(bytes, lines, section);
    if (span.header < 0)
        return true;
    const qsizetype from = lines[span.header].start;
    const qsizetype to = span.end < qsizetype(lines.size()) ? lines[span.end].start : bytes.size();
    return writeFileAtomically(path, bytes.left(from) + bytes.mid(to), error);
}

bool IniFile::removeKey(const QString& path, const QString& section, const QString& key, QString* error) {
    QByteArray bytes;
    bool exists = false;
    if (!loadForChange(path, &bytes, &exists, error))
        return false;
    if (!exists)
        return true;
    const auto lines = parse(bytes);
    const SectionSpan span = findSection(bytes, lines, section);
    if (span.header < 0)
        return true;
    const qsizetype at = findKey(bytes, lines, span, key);
    if (at < 0)
        return true;
    return writeFileAtomically(path, bytes.left(lines[at].start) + bytes.mid(lines[at].next), error);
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
    QString target = path;
    const QFileInfo info(path);
    if (info.isSymLink() && info.exists())
        target = info.canonicalFilePath();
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
