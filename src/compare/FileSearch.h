#pragma once
// The walk of the file search: every file below a start folder whose name matches a wildcard pattern, each
// folder's subfolders first (from the last in name order to the first, depth first), then the folder's own
// matching files in name order. Names are ordered and matched without regard to case, as the search always
// did; dot files and dot folders count as hidden and are left out, and so are the program's own working files
// (its working folder and the temporary files it made elsewhere).
//
// A folder reached through a link is entered once only (its device and inode are remembered), so a link that
// points back up the tree cannot make the walk endless.

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <set>
#include <utility>

namespace lumvo::compare {

// A pattern of the criteria box: one or more wildcard patterns ("*" any run, "?" one character) separated by
// ";". nullopt when it cannot be a file-name pattern: empty, or holding "/" or a NUL.
class SearchPattern {
public:
    static std::optional<SearchPattern> parse(const QString& text);
    bool matches(const QString& name) const;

private:
    QList<QRegularExpression> parts_;
};

enum class SearchEnd { Completed, Cancelled, ListFull, Failed };

class FileSearch {
public:
    static constexpr int listCapacity = 32767;

    explicit FileSearch(SearchPattern pattern, int capacity = listCapacity)
        : pattern_(std::move(pattern)), capacity_(capacity) {}

    // Called at each folder and after each found file; the operator's Cancel calls cancel() meanwhile.
    std::function<void()> letEventsRun;
    // Each match, as its full path, in walk order.
    std::function<void(const QString& path)> found;

    SearchEnd run(const QString& startFolder);
    void cancel() { running_ = false; }
    bool running() const { return running_; }
    int count() const { return count_; }
    // The reason of a Failed search.
    const QString& error() const { return error_; }

    // A folder and a name joined with one "/" (the root "/" already ends with one).
    static QString joined(const QString& folder, const QString& name);

private:
    // true when the walk was abandoned
    bool walk(const QString& folder);
    bool enterOnce(const QString& folder);
    void pause();

    SearchPattern pattern_;
    int capacity_;
    bool running_ = false;
    int count_ = 0;
    SearchEnd end_ = SearchEnd::Completed;
    QString error_;
    std::set<std::pair<unsigned long long, unsigned long long>> visited_;
};

} // namespace lumvo::compare
