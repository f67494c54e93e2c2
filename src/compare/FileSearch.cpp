/*
 * Walks a folder tree depth first and hands the paths of matching files to the found callback.
 * run() resets the state and starts walk(), which calls itself for subfolders and returns true as
 * soon as the search is abandoned. The callbacks run inside the walk, so a cancel() made from one
 * of them only clears running_, and the walk stops when it next tests that flag. A full list or an
 * unreadable folder also sets end_, which is how run() tells them from a cancel.
 */
#include "compare/FileSearch.h"

#include "platform/ProgramFolders.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace lumvo::compare {

std::optional<SearchPattern> SearchPattern::parse(const QString& text) {
    SearchPattern pattern;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = part.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (trimmed.contains(QLatin1Char('/')) || trimmed.contains(QChar(0)))
            return std::nullopt;
        // The expression is anchored at both ends, so "*.h" takes "a.h" but not "a.hpp".
        pattern.parts_ << QRegularExpression(QRegularExpression::wildcardToRegularExpression(trimmed),
                                             QRegularExpression::CaseInsensitiveOption);
    }
    if (pattern.parts_.isEmpty())
        return std::nullopt;
    return pattern;
}

bool SearchPattern::matches(const QString& name) const {
    for (const QRegularExpression& part : parts_)
        if (part.match(name).hasMatch())
            return true;
    return false;
}

QString FileSearch::joined(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

SearchEnd FileSearch::run(const QString& startFolder) {
    count_ = 0;
    error_.clear();
    visited_.clear();
    end_ = SearchEnd::Completed;
    running_ = true;
    // cancel() leaves end_ untouched, so an abandoned walk still marked Completed was cancelled.
    if (walk(startFolder) && end_ == SearchEnd::Completed)
        end_ = SearchEnd::Cancelled;
    running_ = false;
    return end_;
}

void FileSearch::pause() {
    if (letEventsRun)
        letEventsRun();
}

bool FileSearch::enterOnce(const QString& folder) {
    struct stat info {};
    // stat() follows links, so a link and its target give the same device and inode. A folder it
    // cannot reach is passed over without ending the search.
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    return visited_.insert({static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)})
        .second;
}

bool FileSearch::walk(const QString& folder) {
    pause();
    if (!running_)
        return true;
    if (!enterOnce(folder))
        return false;
    const QDir dir(folder);
    if (!dir.isReadable()) {
        error_ = QStringLiteral("Path/File access error: ") + folder;
        end_ = SearchEnd::Failed;
        running_ = false;
        return true;
    }
    const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
    const QStringList subfolders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, order);
    for (qsizetype n = subfolders.size(); n > 0 && running_; --n) {
        const QString subfolder = joined(folder, subfolders[n - 1]);
        if (platform::isWorkingFile(subfolder))
            continue;
        if (walk(subfolder))
            return true;
    }
    if (!running_)
        return true;
    const QStringList files = dir.entryList(QDir::Files, order);
    for (const QString& name : files) {
        if (!pattern_.matches(name) || platform::isWorkingFile(joined(folder, name)))
            continue;
        // Tested before counting: with a capacity of 2, the third match ends the search unreported
        // and count_ stays 2.
        if (count_ >= capacity_) {
            end_ = SearchEnd::ListFull;
            running_ = false;
            return true;
        }
        ++count_;
        if (found)
            found(joined(folder, name));
        pause();
        if (!running_)
            return true;
    }
    return false;
}

} // namespace lumvo::compare
