/*
 * Prints the current editor's text through a second control. preparedPrintText builds the paper
 * text, with margin and optional header, as one byte array; printCurrentWindow reads the settings,
 * loads that text, the font and the colours into the print control, prints, and empties the
 * control again. printWindowSafely adds the message box for a failure. Waiting events are let run
 * before and after PrintText.
 */
#include "editor/ui/EditorPrinting.h"

#include "editor/ui/EditorWindows.h"
#include "foundation/MainWindowLink.h"
#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "platform/Clock.h"
#include "platform/EventYield.h"
#include "platform/Prompts.h"
#include "platform/ui/EditControl.h"

#include <QApplication>
#include <QLocale>

#include <algorithm>
#include <array>

namespace lumvo {

namespace {

QByteArray firstLineEnd(const QByteArray& text) {
    qsizetype at = 0;
    while (at < text.size() && text[at] != '\r' && text[at] != '\n')
        ++at;
    // A text of one unfinished line gives no pattern to follow, so the header lines get CR LF.
    if (at == text.size())
        return "\r\n";
    if (text[at] == '\r')
        return at + 1 < text.size() && text[at + 1] == '\n' ? QByteArray("\r\n") : QByteArray("\r");
    return "\n";
}

} // namespace

QByteArray preparedPrintText(const QByteArray& text, int margin, bool header, const QString& tag,
                             const QDateTime& printedOn) {
    const QByteArray blanks(std::max(0, margin), ' ');
    const QByteArray end = firstLineEnd(text);
    QByteArray out;
    out.reserve(text.size() + text.size() / 16 * blanks.size() + 256);
    if (header) {
        const QString date = QLocale().toString(printedOn, QLocale::ShortFormat);
        for (const QString& line : {platform::programTitle(), tag, QStringLiteral("Printed On - ") + date})
            out.append(blanks).append(line.toLatin1()).append(end);
        // The marker stands alone on its line: the print control finds the header's end by it.
        out.append(printHeaderMarker).append(end);
    }
    const char* data = text.constData();
    const qsizetype size = text.size();
    // "A\r\nB" with a margin of 2 becomes "  A\r\n  B". A final line end brings no blanks after
    // it, because the loop stops once start reaches the size.
    for (qsizetype start = 0; start < size;) {
        qsizetype stop = start;
        while (stop < size && data[stop] != '\r' && data[stop] != '\n')
            ++stop;
        // CR LF is taken as one end, so the pair does not count as an extra empty line; a lone CR
        // or LF ends a line too.
        if (stop < size)
            stop += data[stop] == '\r' && stop + 1 < size && data[stop + 1] == '\n' ? 2 : 1;
        out.append(blanks).append(data + start, stop - start);
        start = stop;
    }
    return out;
}

bool printCurrentWindow(EditorWindows& editors, platform::EditControl& txtSendWindow, bool inColour, QString* error) {
    ProgramState& st = programState();
    MainWindowLink* main = mainWindowLink();
    if (main)
        main->hideFindWindow();
    platform::EditControl* editor = editors.currentControl();
    // Nothing to print counts as success, so printWindowSafely shows no message.
    if (!editor || editor->TextLength() < 1)
        return true;
    // Any text the setting returns other than "0" turns the header on.
    const bool header =
        GetSettingX(QStringLiteral("Settings"), QStringLiteral("PrintHeader"), QStringLiteral("0")).trimmed() !=
        QLatin1String("0");
    if (main)
        main->statusbar(QStringLiteral("Starting To Print..."));
    const int firstVisible = editor->FirstVisibleLine();
    // Nothing returns between here and restoreOverrideCursor(), which keeps the cursor stack
    // balanced.
    QApplication::setOverrideCursor(Qt::WaitCursor);

    st.padLeftMargin = GetSettingX(QStringLiteral("Settings"), QStringLiteral("PadLeftMargin"), QStringLiteral("0"));
    bool ok = false;
    // A margin of 250 prints as 200 and -3 as 0; text that is no number gives 0 through ok.
    const int margin = std::clamp(st.padLeftMargin.trimmed().toInt(&ok), 0, 200);

    txtSendWindow.SetFontName(editor->FontName());
    txtSendWindow.SetFontSize(editor->FontSize());
    txtSendWindow.SetFontBold(editor->FontBold());
    txtSendWindow.SetFontItalic(editor->FontItalic());
    txtSendWindow.SetText(
        preparedPrintText(editor->Text(), ok ? margin : 0, header, editor->Tag(), platform::clock().wallNow()));
    // 227 is the byte of printHeaderMarker; -1 goes in when no header was written.
    txtSendWindow.SetPrintHeaderMarker(header ? 227 : -1);

    std::array<int, platform::NcBlockColouring::LetterCount> letters{};
    // The colour table counts from 1 and the array from 0, so letters[0] takes entry 1.
    for (int i = 0; i < platform::NcBlockColouring::LetterCount; ++i)
        letters[size_t(i)] = st.blockColours.value(i + 1, 65280);
    txtSendWindow.SetBlockColours(letters, st.editorForeColor.toInt());
    const bool highlight = txtSendWindow.Highlight();
    txtSendWindow.SetHighlight(st.colourizeBlocks);
    txtSendWindow.SetPrintInColour(inColour);
    txtSendWindow.SetPrintMargins(st.pageHeaderFooter[0], st.pageHeaderFooter[1]);

    platform::yieldEventsNow();
    txtSendWindow.SetPrintJobName(platform::programTitle() + QLatin1Char(' ') + editor->Tag());
    QString failure;
    const bool printed = txtSendWindow.PrintText(&failure);
    platform::yieldEventsNow();
    editor->SetFirstVisibleLine(firstVisible);
    // The control outlives the print, so it is left with an empty text, no marker and the
    // highlight state read before.
    txtSendWindow.SetText(QByteArray());
    txtSendWindow.SetPrintHeaderMarker(-1);
    txtSendWindow.SetHighlight(highlight);
    QApplication::restoreOverrideCursor();
    if (!printed && error)
        *error = failure;
    return printed;
}

void printWindowSafely(EditorWindows& editors, platform::EditControl& txtSendWindow, bool inColour) {
    QString error;
    if (!printCurrentWindow(editors, txtSendWindow, inColour, &error))
        platform::prompts().message(error.isEmpty() ? QStringLiteral("The print failed.") : error,
                                    platform::Buttons::Ok, platform::Icon::Critical, platform::programTitle());
}

} // namespace lumvo
