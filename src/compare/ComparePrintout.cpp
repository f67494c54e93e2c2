/*
 * Writes the two compare grids side by side into a text file, one printed line per grid row.
 * Whether a row differs is read from its colour in the left grid, so the colours must be final
 * before this runs. Each finished row gives the caller a chance to show progress or stop.
 */
#include "compare/ComparePrintout.h"

#include "compare/CompareResult.h"

#include <QFile>

namespace lumvo::compare {

namespace {

constexpr int columnWidth = 30;

} // namespace

QString padout(int width, const QString& text) {
    if (text.size() < width)
        return text.leftJustified(width + 3, QLatin1Char(' '));
    return text.left(width) + QStringLiteral("...");
}

bool hasComparison(const CompareResult& result) {
    return result.grids[0].rowCount() > 1 && result.grids[1].rowCount() > 1;
}

PrintFileOutcome writePrintFile(const QString& path, const CompareResult& result, const PrintoutRequest& request,
                                const std::function<bool()>& stopRequested,
                                const std::function<void(qsizetype, qsizetype)>& progress, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = file.errorString();
        return PrintFileOutcome::Failed;
    }
    bool failed = false;
    // Once a write has failed, the flag stays set and the || skips all later writes, so a single
    // test at the end is enough.
    const auto line = [&file, &failed](const QString& text) {
        const QByteArray bytes = text.toLatin1() + "\r\n";
        failed = failed || file.write(bytes) != bytes.size();
    };
    PrintFileOutcome outcome = PrintFileOutcome::Written;
    const CompareGrid& left = result.grids[0];
    const CompareGrid& right = result.grids[1];
    if (hasComparison(result)) {
        line(QStringLiteral("  "));
        line(QStringLiteral(" [") + request.title + QStringLiteral("]"));
        line(QStringLiteral("File Compare Between :-"));
        line(QStringLiteral("Original File : ") + request.original);
        line(QStringLiteral("Modified File : ") + request.modified);
        line(request.wholeFile ? QStringLiteral("Full Side By Side") : QStringLiteral("Showing Only Changes To Files"));
        line(request.date);
        line(QStringLiteral("  "));
        line(padout(columnWidth, QStringLiteral("ORIGINAL FILE")) + QStringLiteral("      ") +
             padout(columnWidth, QStringLiteral("MODIFIED FILE")));
        line(QStringLiteral("  "));
        const std::uint32_t unchanged = result.colours[0];
        // Rows are compared by colour value, not by index. An index outside the palette gives ~0u
        // instead of reading past its end.
        const auto colourOf = [&result](const CompareGrid& grid, qsizetype row) {
            const std::uint8_t index = grid.colour(row);
            return index < result.colours.size() ? result.colours[index] : ~0u;
        };
        // Row 0 is the header row, so a grid of 101 rows prints rows 1 to 100. The left grid sets
        // the count; a right grid that ends sooner gets blank cells.
        const qsizetype rows = left.rowCount() - 1;
        for (qsizetype row = 1; row <= rows; ++row) {
            const bool differs = colourOf(left, row) != unchanged;
            if (request.wholeFile || differs) {
                const auto cell = [row](const CompareGrid& grid) {
                    return row < grid.rowCount() ? padout(columnWidth, QString::fromLatin1(grid.text(row)))
                                                 : padout(columnWidth, QStringLiteral(" "));
                };
                line(cell(left) + (differs ? QStringLiteral(" xx   ") : QStringLiteral(" ==   ")) + cell(right));
            }
            if (row % 100 == 0 && progress)
                progress(row, rows);
            // Asked for skipped rows too, so a printout of changes only can be stopped within a
            // long unchanged stretch.
            if (stopRequested && stopRequested()) {
                outcome = PrintFileOutcome::Stopped;
                break;
            }
        }
    }
    // Writes are buffered, so a full disk may only show at the flush. A failure outranks Stopped.
    if (failed || !file.flush()) {
        if (error)
            *error = file.errorString();
        return PrintFileOutcome::Failed;
    }
    return outcome;
}

} // namespace lumvo::compare
