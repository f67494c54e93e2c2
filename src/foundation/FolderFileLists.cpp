/*
 * Offers the places a folder can be chosen from and lists the files of a folder by wildcard.
 * listFiles checks the folder with openableFolder, then passes each remaining name through
 * fileNameMatches, which turns a pattern into a regular expression. Nothing is cached, so every
 * call looks at the disk as it is then.
 */
#include "foundation/FolderFileLists.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>

#include <algorithm>

namespace lumvo {

namespace {

bool isInside(const QString& folder, const QString& root) {
    // The added slash keeps /home/ann2 from counting as inside /home/ann; the root is tested apart
    // because adding a slash to it would give "//".
    return root == QLatin1String("/") || folder == root || folder.startsWith(root + QLatin1Char('/'));
}

QRegularExpression patternExpression(const QString& pattern) {
    QString expression;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('*'))
            expression += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            expression += QLatin1Char('.');
        else
            expression += QRegularExpression::escape(QString(c));
    }
    // Anchored so that the whole name must match: "*.nc" takes PART.NC but not PART.NC.BAK.
    return QRegularExpression(QRegularExpression::anchoredPattern(expression),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

QStringList startingPoints() {
    QStringList points{QStringLiteral("/"), QDir::homePath()};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        // The root and home folders may be mounted volumes themselves, so those already listed are
        // skipped.
        if (volume.isValid() && volume.isReady() && !points.contains(root))
            points << root;
    }
    return points;
}

int startingPointOf(const QStringList& points, const QString& folder) {
    int best = 0;
    // The longest path holding the folder wins: with "/" and "/home/ann", the folder /home/ann/nc
    // gives 1. The middle test lets a holder replace entry 0 when that one does not hold the
    // folder, whatever their lengths.
    for (int i = 0; i < points.size(); ++i)
        if (isInside(folder, points[i]) && (!isInside(folder, points[best]) || points[i].size() > points[best].size()))
            best = i;
    return best;
}

bool openableFolder(const QString& folder) {
    const QFileInfo info(folder);
    return !folder.isEmpty() && info.isDir() && info.isReadable() && info.isExecutable();
}

bool fileNameMatches(const QString& name, const QString& patterns) {
    for (const QString& raw : patterns.split(QLatin1Char(';'))) {
        const QString pattern = raw.trimmed();
        if (pattern.isEmpty())
            continue;
        // Answered before the expression is built, since "*.*" as an expression would demand a dot
        // in the name.
        if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*"))
            return true;
        if (patternExpression(pattern).match(name).hasMatch())
            return true;
    }
    return false;
}

QStringList listFiles(const QString& folder, const QString& patterns) {
    QStringList names;
    if (!openableFolder(folder))
        return names;
    const QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort)) {
        const QString name = entry.fileName();
        if (name.startsWith(QLatin1Char('.')) || !entry.isFile())
            continue;
        if (fileNameMatches(name, patterns))
            names << name;
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        // Names equal but for case fall back to an exact comparison, which gives them a fixed
        // order: A.NC comes before a.nc.
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

} // namespace lumvo
