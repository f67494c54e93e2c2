#include "platform/ui/EditControl.h"

#include "support/TempProgramFolder.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <utility>
#include <vector>

using lumvo::platform::EditControl;

namespace {

// Every byte value, with CR LF, lone CR and lone LF line ends among ordinary NC lines.
QByteArray allBytesProgram() {
    QByteArray bytes = "%\r\nN10 G01 X1.\rN20 Y2.\nN30 ";
    for (int c = 0; c < 256; ++c)
        bytes += char(c);
    bytes += "\r\nN40 M30\r\n";
    return bytes;
}

// The lines as an operator would count them: CR LF, lone CR and lone LF each end one.
std::vector<QByteArray> splitLines(const QByteArray& bytes) {
    std::vector<QByteArray> lines(1);
    for (int i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            lines.emplace_back();
        } else {
            lines.back() += bytes[i];
        }
    }
    return lines;
}

void typeKey(EditControl& edit, int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(edit.widget(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(edit.widget(), &release);
}

void typeText(EditControl& edit, const QString& text) {
    for (QChar c : text)
        typeKey(edit, c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c.unicode(), QString(c));
}

// Mouse and wheel events arrive at the scrolled area inside the control's widget.
QWidget* viewport(const EditControl& edit) {
    return qobject_cast<QAbstractScrollArea*>(edit.widget())->viewport();
}

} // namespace

// Pieces of every size from one byte on, read one after the other, hold whole lines and join to the text: a CR LF
// is never cut in two, a line longer than the piece still comes whole, and the last piece ends with the text.
TEST(EditControlText, GetLinesReadsWholeLinesInPiecesThatJoinToTheText) {
    for (const QByteArray& text : {allBytesProgram(), allBytesProgram() + "N50", QByteArray("\r\n\r\n\n\r")}) {
        EditControl edit;
        edit.SetText(text);
        const auto lines = splitLines(text);
        for (const int bytes : {1, 2, 3, 7, 40, 1000}) {
            SCOPED_TRACE(bytes);
            QByteArray joined;
            QByteArray piece("left over");
            for (int first = 1; first <= edit.LineCount();) {
                const int last = edit.GetLines(first, bytes, piece);
                ASSERT_GE(last, first);
                const auto pieceLines = splitLines(piece);
                // The piece's lines, and after its last line end the start of the next line (empty).
                ASSERT_EQ(int(pieceLines.size()), last == edit.LineCount() ? last - first + 1 : last - first + 2);
                for (int k = first; k <= last; ++k)
                    EXPECT_EQ(pieceLines[size_t(k - first)], lines[size_t(k - 1)]) << "line " << k;
                EXPECT_TRUE(last == edit.LineCount() || piece.size() <= bytes || last == first);
                joined += piece;
                first = last + 1;
            }
            EXPECT_EQ(joined, text);
        }
        QByteArray outside("x");
        EXPECT_EQ(edit.GetLines(edit.LineCount() + 1, 10, outside), 0);
        EXPECT_TRUE(outside.isEmpty());
    }
}

TEST(EditControlLifetime, TheControlGoesWithItsWidgetEitherWay) {
    auto parent = std::make_unique<QWidget>();
    auto* first = new EditControl(parent.get());
    QPointer<QWidget> firstWidget = first->widget();
    EXPECT_EQ(firstWidget->parentWidget(), parent.get());
    delete first; // on its own: its widget goes too
    EXPECT_TRUE(firstWidget.isNull());

    QPointer<EditControl> second = new EditControl(parent.get());
    second->SetText("N10\n");
    parent.reset(); // with the parent: the control goes too
    EXPECT_TRUE(second.isNull());
}

TEST(EditControlText, AllByteValuesSurviveLoadLinesEditUndoAndSave) {
    lumvo::test::TempProgramFolder folder;
    const QByteArray original = allBytesProgram();
    folder.write("all.nc", original);

    EditControl edit;
    QString error;
    ASSERT_TRUE(edit.LoadFromFile(folder.file("all.nc"), &error)) << error.toStdString();
    EXPECT_EQ(edit.Text(), original);
    EXPECT_EQ(edit.TextLength(), original.size());

    const auto lines = splitLines(original);
    ASSERT_EQ(edit.LineCount(), int(lines.size()));
    for (int i = 0; i < int(lines.size()); ++i)
        EXPECT_EQ(edit.GetLine(i + 1), lines[size_t(i)]) << "line " << i + 1;
    EXPECT_TRUE(edit.GetLine(0).isEmpty());
    EXPECT_TRUE(edit.GetLine(edit.LineCount() + 1).isEmpty());

    // Edit the line holding NUL and the high bytes; its neighbours and line ends stay as they were.
    const int nulLine = 4;
    ASSERT_TRUE(edit.GetLine(nulLine).startsWith("N30 "));
    QByteArray edited = edit.GetLine(nulLine);
    edited.replace(0, 3, QByteArray("N35\0\xff", 5));
    ASSERT_TRUE(edit.ReplaceLine(nulLine, edited));
    EXPECT_EQ(edit.GetLine(nulLine), edited);
    QByteArray expected = original;
    expected.replace(expected.indexOf("N30 "), 3, QByteArray("N35\0\xff", 5));
    EXPECT_EQ(edit.Text(), expected);
    EXPECT_TRUE(edit.Modified());

    ASSERT_TRUE(edit.SaveToFile(folder.file("edited.nc"), &error)) << error.toStdString();
    EXPECT_EQ(folder.read("edited.nc"), expected);
    EXPECT_FALSE(edit.Modified());

    edit.Undo();
    EXPECT_EQ(edit.Text(), original);
    EXPECT_FALSE(edit.CanUndo());
    ASSERT_TRUE(edit.SaveToFile(folder.file("all.nc"), &error));
    EXPECT_EQ(folder.read("all.nc"), original);
}

TEST(EditControlText, LineCountCountsTheEmptyLineAfterAFinalLineEnd) {
    const std::vector<std::pair<QByteArray, int>> cases = {
        {"", 1},           {"N10", 1},  {"N10\n", 2},       {"N10\r\nN20", 2},
        {"N10\rN20\r", 3}, {"\n\n", 3}, {"N10\r\n\r\n", 3}, {"N10\n\rN20", 3},
    };
    EditControl edit;
    for (const auto& [text, count] : cases) {
        edit.SetText(text);
        EXPECT_EQ(edit.LineCount(), count) << text.toStdString();
        EXPECT_EQ(edit.Text(), text);
    }
}

TEST(EditControlText, LoadAndSaveReportFailure) {
    lumvo::test::TempProgramFolder folder;
    EditControl edit;
    edit.SetText("N10 G00\n");
    QString error;
    EXPECT_FALSE(edit.LoadFromFile(folder.file("missing.nc"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(edit.Text(), "N10 G00\n"); // a failed open leaves the text alone

    error.clear();
    EXPECT_FALSE(edit.SaveToFile(folder.file("no-such-folder/out.nc"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(EditControlText, UndoStateFollowsLoadEditsAndTheSavePoint) {
    lumvo::test::TempProgramFolder folder;
    folder.write("p.nc", "N10 G00\nN20 G01\n");
    EditControl edit;
    ASSERT_TRUE(edit.LoadFromFile(folder.file("p.nc")));
    EXPECT_FALSE(edit.CanUndo());
    EXPECT_FALSE(edit.Modified());

    edit.ReplaceLine(2, "N20 G02");
    EXPECT_TRUE(edit.CanUndo());
    EXPECT_TRUE(edit.Modified());
    edit.Undo();
    EXPECT_FALSE(edit.CanUndo());
    EXPECT_TRUE(edit.CanRedo());
    EXPECT_FALSE(edit.Modified());
    edit.Redo();
    EXPECT_EQ(edit.GetLine(2), "N20 G02");
    edit.EmptyUndoBuffer();
    EXPECT_FALSE(edit.CanUndo());
    EXPECT_TRUE(edit.Modified());
}

TEST(EditControlText, InsertLineKeepsTheTextsLineEnds) {
    EditControl edit;
    edit.SetText("N10\r\nN20");
    ASSERT_TRUE(edit.InsertLine(0, "%"));
    ASSERT_TRUE(edit.InsertLine(3, "N30"));
    ASSERT_TRUE(edit.InsertLine(1, "O1001"));
    EXPECT_EQ(edit.Text(), "%\r\nO1001\r\nN10\r\nN20\r\nN30");
    EXPECT_FALSE(edit.InsertLine(7, "x"));

    edit.SetText("N10\n");
    ASSERT_TRUE(edit.InsertLine(0, "%"));
    EXPECT_EQ(edit.Text(), "%\nN10\n");
}

TEST(EditControlText, ReadOnlyRefusesEditsButNotLoading) {
    EditControl edit;
    edit.SetText("N10\n");
    edit.SetReadOnly(true);
    EXPECT_FALSE(edit.ReplaceLine(1, "N20"));
    EXPECT_FALSE(edit.InsertLine(0, "%"));
    edit.SetText("N30\n");
    EXPECT_EQ(edit.Text(), "N30\n");
    EXPECT_TRUE(edit.ReadOnly());
}

TEST(EditControlText, ToolReplaceIsOneUndoStepAndLeavesTheClipboard) {
    QApplication::clipboard()->setText("operator's clipboard");
    EditControl edit;
    edit.SetText("N10 G00\nN20 G01\n");
    edit.ReplaceLine(1, "N10 G00 X0");
    const QByteArray before = edit.Text();

    edit.ReplaceWholeText(QByteArray("N10 G00 X0\nN20 G01\0\xe9\nN30 M30\n", 29));
    EXPECT_EQ(edit.LineCount(), 4);
    EXPECT_EQ(edit.GetLine(2), QByteArray("N20 G01\0\xe9", 9));
    EXPECT_EQ(QApplication::clipboard()->text(), "operator's clipboard");

    edit.Undo();
    EXPECT_EQ(edit.Text(), before);
    EXPECT_TRUE(edit.CanUndo()); // the edit made before the tool is still there
}

// A tool's result comes back from its file: every byte of it, an empty file as an empty text, one undo step
// that redo brings back whole; a result of several megabytes (read in pieces) over a text of several megabytes
// likewise; a file that cannot be opened leaves the text and says why.
TEST(EditControlText, ToolReplaceFromFile) {
    lumvo::test::TempProgramFolder folder;
    const QByteArray small = "N10 G00\nN20 G01\n";
    const QByteArray large = allBytesProgram().repeated(int(3 * 1024 * 1024 / allBytesProgram().size()) + 7);
    const QByteArray largeBefore = QByteArray("N10 G01 X1.5\r\n").repeated(250000);
    const struct {
        QByteArray before;
        QByteArray result;
    } cases[] = {
        {small, allBytesProgram()}, {small, QByteArray()}, {small, large}, {largeBefore, large}, {largeBefore, small}};
    for (const auto& c : cases) {
        folder.write(QStringLiteral("result.tmp"), c.result);
        EditControl edit;
        edit.SetText(c.before);
        QString error;
        EXPECT_TRUE(edit.ReplaceWholeTextFromFile(folder.file(QStringLiteral("result.tmp")), &error));
        EXPECT_TRUE(edit.Text() == c.result) << c.before.size() << " -> " << c.result.size();
        EXPECT_TRUE(error.isEmpty());
        edit.Undo();
        EXPECT_TRUE(edit.Text() == c.before) << c.before.size() << " -> " << c.result.size();
        EXPECT_FALSE(edit.CanUndo());
        edit.Redo();
        EXPECT_TRUE(edit.Text() == c.result) << c.before.size() << " -> " << c.result.size();
    }
    const QByteArray before = small;
    EditControl edit;
    edit.SetText(before);
    QString error;
    EXPECT_FALSE(edit.ReplaceWholeTextFromFile(folder.file(QStringLiteral("missing.tmp")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(edit.Text(), before);
    EXPECT_FALSE(edit.CanUndo());
}

// A result file that opens but cannot be read (the process's own memory file fails at address 0) is an error:
// the text, its undo step and its redo stay as they were.
TEST(EditControlText, ToolReplaceFromAnUnreadableFileChangesNothing) {
    EditControl edit;
    edit.SetText("N10 G00\nN20 G01\n");
    edit.ReplaceLine(1, "N10 G00 X0");
    const QByteArray text = edit.Text();
    QString error;
    EXPECT_FALSE(edit.ReplaceWholeTextFromFile(QStringLiteral("/proc/self/mem"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(edit.Text() == text);
    EXPECT_FALSE(edit.CanRedo());
    edit.Undo();
    EXPECT_EQ(edit.Text(), "N10 G00\nN20 G01\n");
}

// The files this process holds open in the working folder (a tool step's texts, which have no name there).
int storedStepFiles(const lumvo::test::TempProgramFolder& folder) {
    const QString working = QDir(folder.file(QStringLiteral("temp"))).canonicalPath() + QLatin1Char('/');
    int open = 0;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
        open += fd.symLinkTarget().startsWith(working) ? 1 : 0;
    return open;
}

// A tool step keeps both of its texts in the working folder, not in the control's history: the edit made
// before the tool stays a step of its own below it, the save point holds across the step, the texts live as
// long as the history needs them.
TEST(EditControlText, ToolStepKeepsItsTextsInTheWorkingFolder) {
    lumvo::test::TempProgramFolder folder;
    const QByteArray loaded = "N10 G00\nN20 G01\n";
    const QByteArray result = "N10 G00\r\nN20 G01 X5.\r\n";
    folder.write(QStringLiteral("loaded.nc"), loaded);
    folder.write(QStringLiteral("result.tmp"), result);
    auto edit = std::make_unique<EditControl>();
    ASSERT_TRUE(edit->LoadFromFile(folder.file(QStringLiteral("loaded.nc"))));
    for (const char* typed : {"X", "1"}) { // the operator's typing before the tool
        QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QString::fromLatin1(typed));
        QApplication::sendEvent(edit->widget(), &key);
    }
    const QByteArray edited = edit->Text();
    ASSERT_EQ(edited, "X1" + loaded);
    edit->SetSavePoint();

    ASSERT_TRUE(edit->ReplaceWholeTextFromFile(folder.file(QStringLiteral("result.tmp"))));
    EXPECT_EQ(edit->Text(), result);
    EXPECT_TRUE(edit->Modified());
    EXPECT_EQ(storedStepFiles(folder), 2);

    edit->Undo();
    EXPECT_EQ(edit->Text(), edited);
    EXPECT_FALSE(edit->Modified());
    EXPECT_TRUE(edit->CanRedo());
    edit->Undo();
    EXPECT_EQ(edit->Text(), loaded);
    EXPECT_FALSE(edit->CanUndo());
    edit->Redo();
    edit->Redo();
    EXPECT_EQ(edit->Text(), result);
    EXPECT_TRUE(edit->Modified());
    edit->Undo();
    EXPECT_EQ(edit->Text(), edited);

    // A new step after an undone one: the undone step's texts go, the new step's come.
    folder.write(QStringLiteral("result.tmp"), "G01\n");
    ASSERT_TRUE(edit->ReplaceWholeTextFromFile(folder.file(QStringLiteral("result.tmp"))));
    EXPECT_EQ(storedStepFiles(folder), 2);
    EXPECT_FALSE(edit->CanRedo());
    edit->Undo();
    EXPECT_EQ(edit->Text(), edited);
    edit->Redo();
    EXPECT_EQ(edit->Text(), "G01\n");

    edit->EmptyUndoBuffer();
    EXPECT_EQ(storedStepFiles(folder), 0);
    ASSERT_TRUE(edit->ReplaceWholeTextFromFile(folder.file(QStringLiteral("result.tmp"))));
    EXPECT_EQ(storedStepFiles(folder), 2);
    edit.reset();
    EXPECT_EQ(storedStepFiles(folder), 0);
}

// The engine's own undo and redo keys (Alt+Backspace, Ctrl+Y), which a window may leave bound, take the
// tool step back and forth as the Edit menu does.
TEST(EditControlText, ToolStepFollowsTheEnginesOwnUndoKeys) {
    lumvo::test::TempProgramFolder folder;
    folder.write(QStringLiteral("result.tmp"), "N10 G01\r\n");
    EditControl edit;
    edit.SetText("G01\n");
    ASSERT_TRUE(edit.ReplaceWholeTextFromFile(folder.file(QStringLiteral("result.tmp"))));
    const auto press = [&edit](int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(edit.widget(), &down);
    };
    press(Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(edit.Text(), "G01\n");
    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(edit.Text(), "N10 G01\r\n");
}

// The text a tool step put in goes to its file when the step is first undone. Where that file cannot be written
// (here: no file may grow), the undo changes nothing, text and history stay, and a later undo works.
TEST(EditControlText, ToolStepUndoThatCannotKeepTheShownTextLeavesItAndTheHistory) {
    lumvo::test::TempProgramFolder folder;
    const QByteArray result = QByteArray("N10 G01 X1.5\r\n").repeated(1000);
    folder.write(QStringLiteral("result.tmp"), result);
    EditControl edit;
    edit.SetText("G01\n");
    ASSERT_TRUE(edit.ReplaceWholeTextFromFile(folder.file(QStringLiteral("result.tmp"))));

    struct rlimit was {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit none = was;
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
    edit.Undo();
    QCoreApplication::processEvents();
    setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_TRUE(edit.Text() == result);
    EXPECT_TRUE(edit.CanUndo());
    EXPECT_FALSE(edit.CanRedo());

    edit.Undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.Text(), "G01\n");
    edit.Redo();
    QCoreApplication::processEvents();
    EXPECT_TRUE(edit.Text() == result);
}

// Where the working folder takes no files, the step keeps the old text in memory and still undoes and redoes.
TEST(EditControlText, ToolStepWithoutAWorkingFolderKeepsTheOldTextInMemory) {
    lumvo::test::TempProgramFolder folder;
    folder.write(QStringLiteral("temp"), "a file where the folder should be");
    folder.write(QStringLiteral("result.tmp"), "N10 G01\r\n");
    EditControl edit;
    edit.SetText("G01\n");
    edit.ReplaceLine(1, "G02");
    QString error;
    ASSERT_TRUE(edit.ReplaceWholeTextFromFile(folder.file(QStringLiteral("result.tmp")), &error))
        << error.toStdString();
    EXPECT_EQ(edit.Text(), "N10 G01\r\n");
    edit.Undo();
    EXPECT_EQ(edit.Text(), "G02\n");
    edit.Undo();
    EXPECT_EQ(edit.Text(), "G01\n");
    edit.Redo();
    edit.Redo();
    EXPECT_EQ(edit.Text(), "N10 G01\r\n");
}

// A large result goes in by pieces of a megabyte: a CR LF whose CR ends one piece and whose LF begins the next
// is still one line end.
TEST(EditControlText, ToolReplaceFromFileKeepsACrLfAcrossPiecesOneLineEnd) {
    lumvo::test::TempProgramFolder folder;
    // "%" then 16-byte lines: the CR of line 65536 is the last byte of the first megabyte.
    const QByteArray result = "%" + QByteArray("N0001 G01 X1.5\r\n").repeated(70000);
    ASSERT_EQ(result.at((1 << 20) - 1), '\r');
    folder.write(QStringLiteral("result.tmp"), result);
    EditControl edit;
    edit.SetText("N10 G00\n");
    ASSERT_TRUE(edit.ReplaceWholeTextFromFile(folder.file(QStringLiteral("result.tmp"))));
    EXPECT_EQ(edit.LineCount(), 70001);
    EXPECT_EQ(edit.GetLine(65536), "N0001 G01 X1.5");
    EXPECT_EQ(edit.GetLine(65537), "N0001 G01 X1.5");
    EXPECT_TRUE(edit.Text() == result);
}

TEST(EditControlText, ClipboardCommandsCarryHighBytes) {
    EditControl edit;
    edit.SetText("N10 G01 X\xb5\n");
    edit.SetSelection(1, 4, 1, 10);
    EXPECT_EQ(edit.SelText(), "G01 X\xb5");
    EXPECT_EQ(edit.SelLength(), 6);
    edit.CutToClipboard();
    EXPECT_EQ(edit.Text(), "N10 \n");
    edit.SetSelection(1, 0, 1, 0);
    edit.PasteFromClipboard();
    EXPECT_EQ(edit.Text(), "G01 X\xb5N10 \n");
}

TEST(EditControlSelection, GetSelectionGivesLineFromOneAndByteColumnsFromZero) {
    EditControl edit;
    edit.SetText("N10 G00\r\nN20 G01 X5.\r\n");
    edit.SetSelection(2, 4, 2, 7);
    edit.GetSelection();
    EXPECT_EQ(edit.StartLine(), 2);
    EXPECT_EQ(edit.StartPos(), 4);
    EXPECT_EQ(edit.EndLine(), 2);
    EXPECT_EQ(edit.EndPos(), 7);
    EXPECT_EQ(edit.SelText(), "G01");
    EXPECT_EQ(edit.CaretLine(), 2);

    edit.SetSelection(2, 2, 1, 1); // made upwards: the selection still starts on line 1
    EXPECT_EQ(edit.CaretLine(), 1);

    edit.SelectAll();
    edit.GetSelection();
    EXPECT_EQ(edit.StartLine(), 1);
    EXPECT_EQ(edit.EndLine(), 3);
    EXPECT_EQ(edit.SelText(), edit.Text());
}

// ---- search ----

namespace {

struct SearchCase {
    const char* name;
    int direction;
    bool matchCase;
    bool wholeWords;
    QByteArray find;
    int fromLine, fromPos;                    // caret before the first Find
    std::vector<std::pair<int, int>> matches; // (line, column) of each Find until it reports nothing
};

const QByteArray searchText = "N10 G01 X1.5\n"
                              "N20 g01 X1.50\n"
                              "N30 G01 X-1.5 X1.5\n"
                              "N40 G010 X1.5\n";

} // namespace

TEST(EditControlSearch, FindWalksTheTextAsTheDirectionAndOptionsSay) {
    const std::vector<SearchCase> cases = {
        {"down, any case", 1, false, false, "G01", 1, 0, {{1, 4}, {2, 4}, {3, 4}, {4, 4}}},
        {"down, match case", 1, true, false, "G01", 1, 0, {{1, 4}, {3, 4}, {4, 4}}},
        {"down, whole words", 1, false, true, "G01", 1, 0, {{1, 4}, {2, 4}, {3, 4}}},
        {"down stops at the end", 1, false, false, "G01", 3, 0, {{3, 4}, {4, 4}}},
        {"up from the caret", 0, false, false, "G01", 3, 0, {{2, 4}, {1, 4}}},
        {"up, whole words, match case", 0, true, true, "G01", 5, 0, {{3, 4}, {1, 4}}},
        // "." and "-" belong to words: X1.5 is not found inside X1.50, and -X1.5 is not X1.5.
        {"whole words with . and -", 1, true, true, "X1.5", 1, 0, {{1, 8}, {3, 14}, {4, 9}}},
        {"whole file wraps once", 2, true, true, "X1.5", 3, 0, {{3, 14}, {4, 9}, {1, 8}}},
        {"whole file, caret inside a match", 2, false, false, "G01", 2, 5, {{3, 4}, {4, 4}, {1, 4}, {2, 4}}},
        {"whole file from the start", 2, false, false, "N", 1, 0, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {"nothing to find", 2, false, false, "M30", 2, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditControl edit;
        edit.SetText(searchText);
        edit.SetSearchDirection(c.direction);
        edit.SetSearchMatchCase(c.matchCase);
        edit.SetSearchWholeWords(c.wholeWords);
        edit.SetSearchFindString(QString::fromLatin1(c.find));
        edit.SetSelection(c.fromLine, c.fromPos, c.fromLine, c.fromPos);
        ASSERT_TRUE(edit.CanFindNext());

        std::vector<std::pair<int, int>> found;
        while (found.size() < 10 && edit.Find()) {
            edit.GetSelection();
            EXPECT_EQ(edit.SelText().toLower(), c.find.toLower());
            found.emplace_back(edit.StartLine(), edit.StartPos());
        }
        EXPECT_EQ(found, c.matches);
    }
}

TEST(EditControlSearch, DownFindsTheSameMatchesAsUpInEveryKindOfText) {
    // The search down looks at the bytes first and lets the control judge only where a match can begin; the
    // search up is the control's own. Matches that cannot overlap are the same both ways. A "~" is taken out
    // before the search, which leaves the document's gap where it stood.
    const QByteArray accents(3000, '\xE9');
    const struct {
        const char* name;
        QByteArray text;
        QByteArray find;
        bool matchCase;
        bool wholeWords;
        int matches;
    } cases[] = {
        {"any case, false starts", "F200 f100 F1000 xF100 F100", "F100", false, false, 4},
        {"match case", "F200 f100 F1000 xF100 F100", "F100", true, false, 3},
        {"whole words", "F200 f100 F1000 xF100 F100", "f100", false, true, 2},
        {"gap inside a match", "N1 F1~00 F100", "F100", false, false, 2},
        {"gap before a match", "N1 ~F100 F100", "f100", false, false, 2},
        {"gap after a match", "N1 F100~ F100", "F100", true, false, 2},
        {"a match at the very end", "N1 F100 ~F100", "F100", false, false, 2},
        {"bytes above 127 everywhere", accents + "F100" + accents + "f100~" + accents, "F100", false, false, 2},
        {"a first byte above 127", "\xC9T \xE9t ~\xC9T E", "\xC9T", true, false, 2},
        {"a first byte above 127, any case", "\xC9T E ~\xC9T E", "\xC9T", false, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditControl edit;
        edit.SetText(c.text);
        edit.SetSearchMatchCase(true);
        edit.SetSearchFindString("~");
        edit.SetSearchReplaceString("");
        edit.SetSelection(1, 0, 1, 0);
        edit.Replace();
        ASSERT_FALSE(edit.Text().contains('~'));

        edit.SetSearchMatchCase(c.matchCase);
        edit.SetSearchWholeWords(c.wholeWords);
        edit.SetSearchFindString(QString::fromLatin1(c.find));
        const auto walk = [&edit](int direction, int line, int pos) {
            edit.SetSearchDirection(direction);
            edit.SetSelection(line, pos, line, pos);
            std::vector<int> found;
            while (found.size() < 10 && edit.Find()) {
                edit.GetSelection();
                found.push_back(edit.StartPos());
            }
            return found;
        };
        std::vector<int> down = walk(1, 1, 0);
        const std::vector<int> up = walk(0, 1, edit.TextLength());
        EXPECT_EQ(int(down.size()), c.matches);
        std::reverse(down.begin(), down.end());
        EXPECT_EQ(down, up);
    }
}

TEST(EditControlSearch, NothingToFindWithoutASearchTextOrAText) {
    EditControl edit;
    edit.SetText("N10 G01\n");
    EXPECT_FALSE(edit.CanFindNext());
    EXPECT_EQ(edit.Find(), 0);
    EXPECT_EQ(edit.Replace(), 0);
    edit.SetSearchFindString("G01");
    EXPECT_TRUE(edit.CanFindNext());
    edit.SetText("");
    EXPECT_FALSE(edit.CanFindNext());
}

TEST(EditControlSearch, ReplaceTakesAMatchingSelectionElseTheNextMatch) {
    EditControl edit;
    edit.SetText("N10 G00 X1.\nN20 G00 Y2.\nN30 G00 Z3.\n");
    edit.SetSearchDirection(1);
    edit.SetSearchFindString("G00");
    edit.SetSearchReplaceString("G01");

    edit.SetSelection(2, 4, 2, 7); // the selection is a match: it is the one replaced
    EXPECT_EQ(edit.Replace(), 1);
    EXPECT_EQ(edit.Text(), "N10 G00 X1.\nN20 G01 Y2.\nN30 G00 Z3.\n");

    edit.SetSelection(1, 0, 1, 3); // not a match: the next one down is replaced
    EXPECT_EQ(edit.Replace(), 1);
    EXPECT_EQ(edit.Text(), "N10 G01 X1.\nN20 G01 Y2.\nN30 G00 Z3.\n");

    edit.SetSelection(3, 7, 3, 7);
    EXPECT_EQ(edit.Replace(), 0); // nothing further down
    EXPECT_EQ(edit.Text(), "N10 G01 X1.\nN20 G01 Y2.\nN30 G00 Z3.\n");
}

TEST(EditControlSearch, ReplaceAllEndsWhenTheReplacementHoldsTheSearchText) {
    const struct {
        const char* name;
        int direction;
        QByteArray text;
        int fromLine, fromPos;
        QByteArray find, replace;
        QByteArray expected;
        int replaced;
    } cases[] = {
        {"down", 1, "X1 Y1\nX2 Y2\nX3 Y3\nX4 Y4\n", 3, 0, "X", "XX", "X1 Y1\nX2 Y2\nXX3 Y3\nXX4 Y4\n", 2},
        {"up", 0, "X1 Y1\nX2 Y2\nX3 Y3\nX4 Y4\n", 3, 0, "X", "XX", "XX1 Y1\nXX2 Y2\nX3 Y3\nX4 Y4\n", 2},
        {"whole file", 2, "X1 Y1\nX2 Y2\nX3 Y3\nX4 Y4\n", 3, 0, "X", "XX", "XX1 Y1\nXX2 Y2\nXX3 Y3\nXX4 Y4\n", 4},
        // The match around the caret is the last one on the way round, and the search ends after it.
        {"whole file, caret inside a match", 2, "AB AB AB\n", 1, 4, "AB", "ABAB", "ABAB ABAB ABAB\n", 3},
        {"whole file, a shorter replacement", 2, "G01 G01 G01\n", 1, 5, "G01", "G1", "G1 G1 G1\n", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditControl edit;
        edit.SetText(c.text);
        edit.SetSearchDirection(c.direction);
        edit.SetSearchMatchCase(true);
        edit.SetSearchFindString(QString::fromLatin1(c.find));
        edit.SetSearchReplaceString(QString::fromLatin1(c.replace));
        edit.SetSelection(c.fromLine, c.fromPos, c.fromLine, c.fromPos);

        // The find dialog's Replace All: replace, then find the next, until nothing is found. Bounded, so a
        // search that never ends fails instead of hanging.
        int replaced = 0;
        for (int round = 0; round < 20; ++round) {
            replaced += edit.Replace();
            if (!edit.CanFindNext() || !edit.Find())
                break;
        }
        EXPECT_EQ(edit.Text(), c.expected);
        EXPECT_EQ(replaced, c.replaced);
    }
}

TEST(EditControlSearch, ReplaceSomeMakesTheChangesOfReplaceOneAtATime) {
    const QByteArray filler(70000, 'x'); // matches farther apart than one run rewrites
    const QByteArray accents(100, '\xE9');
    QByteArray dense;
    for (int i = 0; i < 1000; ++i)
        dense += "N" + QByteArray::number(i) + " F100\n";
    const struct {
        const char* name;
        int direction;
        bool matchCase, wholeWords;
        QByteArray text, find, replace;
        int caret;          // column on line 1 where the run starts
        QByteArray checked; // the result worked out by hand, or empty
    } cases[] = {
        // A match right after a replacement is a whole word or not by the byte the replacement left.
        {"whole words next to a replacement", 1, true, true, "////", "/", "Q", 0, "Q/Q/"},
        {"whole words, words apart", 1, true, true, "/ / /x/ /", "/", "Q", 0, "Q Q /x/ Q"},
        {"the replacement holds the search text", 1, true, false, "X X Y X", "X", "XX", 2, "X XX Y XX"},
        {"adjacent matches", 1, true, false, "ABABAB", "AB", "A", 0, "AAA"},
        {"an empty replacement", 1, true, false, "G01 G01 G01", "G01", "", 0, "  "},
        {"matches far apart", 1, true, false, "F100" + filler + "F100" + filler + "F100", "F100", "F1", 0,
         "F1" + filler + "F1" + filler + "F1"},
        {"any case among bytes above 127", 1, false, false, accents + "f100" + accents + "F100\xE9", "F100", "F120", 0,
         accents + "F120" + accents + "F120\xE9"},
        {"many matches", 1, true, false, dense, "F100", "F120", 0, QByteArray(dense).replace("F100", "F120")},
        {"up", 0, true, false, "X1 X2 X3", "X", "Y", 5, "Y1 Y2 X3"},
        {"whole file", 2, true, false, "X1 X2 X3", "X", "Y", 4, "Y1 Y2 Y3"},
        {"whole file from the middle", 2, true, false, "X1 X2 X3 X4 X5", "X", "YY", 7, "YY1 YY2 YY3 YY4 YY5"},
        {"whole file, the replacement holds the search text", 2, true, false, "X1 X2 X3 X4 X5", "X", "XX", 7,
         "XX1 XX2 XX3 XX4 XX5"},
        {"whole file, caret inside a match", 2, true, false, "AB AB AB AB AB", "AB", "ABAB", 4,
         "ABAB ABAB ABAB ABAB ABAB"},
        {"whole file, whole words", 2, true, true, "//// //", "/", "Q", 5, "Q/Q/ Q/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        struct Result {
            QByteArray text;
            int replaced = 0;
            int caretLine = 0, caretPos = 0;
        };
        // most = 1 is Replace() itself, one at a time; the others run as the find window's Replace All does.
        std::vector<Result> results;
        for (int most : {1, 2, 512}) {
            EditControl edit;
            edit.SetText(c.text);
            edit.SetSearchDirection(c.direction);
            edit.SetSearchMatchCase(c.matchCase);
            edit.SetSearchWholeWords(c.wholeWords);
            edit.SetSearchFindString(QString::fromLatin1(c.find));
            edit.SetSearchReplaceString(QString::fromLatin1(c.replace));
            edit.SetSelection(1, c.caret, 1, c.caret);
            Result r;
            edit.BeginUndoAction();
            for (int round = 0; round < 5000; ++round) {
                const int made = most == 1 ? edit.Replace() : edit.ReplaceSome(most);
                ASSERT_LE(made, most);
                if (made == 0)
                    break;
                r.replaced += made;
            }
            edit.EndUndoAction();
            r.text = edit.Text();
            edit.GetSelection();
            r.caretLine = edit.StartLine();
            r.caretPos = edit.StartPos();
            results.push_back(r);
            edit.Undo(); // the whole run is one step
            EXPECT_EQ(edit.Text(), c.text) << most;
            EXPECT_FALSE(edit.CanUndo()) << most;
        }
        if (!c.checked.isEmpty()) {
            EXPECT_EQ(results[0].text, c.checked);
        }
        for (size_t i = 1; i < results.size(); ++i) {
            EXPECT_EQ(results[i].text, results[0].text) << i;
            EXPECT_EQ(results[i].replaced, results[0].replaced) << i;
            EXPECT_EQ(results[i].caretLine, results[0].caretLine) << i;
            EXPECT_EQ(results[i].caretPos, results[0].caretPos) << i;
        }
    }
}

TEST(EditControlSearch, ReplaceSomeStopsAtItsLimitWithTheCaretAfterTheLastReplacement) {
    EditControl edit;
    edit.SetText("F100 F100 F100 F100 F100\n");
    edit.SetSearchDirection(1);
    edit.SetSearchFindString("F100");
    edit.SetSearchReplaceString("F9");
    edit.SetSelection(1, 0, 1, 0);
    EXPECT_EQ(edit.ReplaceSome(3), 3);
    EXPECT_EQ(edit.Text(), "F9 F9 F9 F100 F100\n");
    edit.GetSelection();
    EXPECT_EQ(edit.StartPos(), 8);
    EXPECT_EQ(edit.EndPos(), 8);
    EXPECT_EQ(edit.ReplaceSome(3), 2);
    EXPECT_EQ(edit.ReplaceSome(3), 0);
    EXPECT_EQ(edit.Text(), "F9 F9 F9 F9 F9\n");
    edit.SetReadOnly(true);
    edit.SetSearchFindString("F9");
    edit.SetSelection(1, 0, 1, 0);
    EXPECT_EQ(edit.ReplaceSome(3), 0);
}

// ---- keys, mouse, focus ----

TEST(EditControlKeys, KeyDownAndKeyUpReportCodeAndShiftMask) {
    EditControl edit;
    std::vector<std::pair<int, int>> downs, ups;
    QObject::connect(&edit, &EditControl::KeyDown, [&](int& code, int shift) { downs.emplace_back(code, shift); });
    QObject::connect(&edit, &EditControl::KeyUp, [&](int& code, int shift) { ups.emplace_back(code, shift); });

    typeKey(edit, Qt::Key_V, "\x16", Qt::ControlModifier);
    typeKey(edit, Qt::Key_Insert, "", Qt::ShiftModifier);
    typeKey(edit, Qt::Key_V, "\x16", Qt::ControlModifier | Qt::ShiftModifier);
    typeKey(edit, Qt::Key_F1, "");
    const std::vector<std::pair<int, int>> expected = {{86, 2}, {45, 1}, {86, 3}, {112, 0}};
    EXPECT_EQ(downs, expected);
    EXPECT_EQ(ups, expected);
}

TEST(EditControlKeys, KeyPressCanRewriteOrCancelTheTypedCharacter) {
    EditControl edit;
    edit.SetText("");
    int seen = 0;
    QObject::connect(&edit, &EditControl::KeyPress, [&](int& keyAscii) {
        ++seen;
        if (keyAscii >= 'a' && keyAscii <= 'z')
            keyAscii -= 32; // capitals only
        else if (keyAscii == ';')
            keyAscii = 0; // cancelled
    });
    typeText(edit, "n10 g01x;1.5");
    EXPECT_EQ(edit.Text(), "N10 G01X1.5");
    EXPECT_EQ(seen, 12);
    EXPECT_TRUE(edit.Modified());
}

TEST(EditControlKeys, KeyDownCanSwallowAKey) {
    EditControl edit;
    edit.SetText("N10");
    QObject::connect(&edit, &EditControl::KeyDown, [](int& code, int) {
        if (code == 46)
            code = 0;
    });
    edit.SetSelection(1, 0, 1, 0);
    typeKey(edit, Qt::Key_Delete, "");
    EXPECT_EQ(edit.Text(), "N10");
}

TEST(EditControlMouse, WheelScrollsOneLinePerStepAndButtonsReportTwips) {
    EditControl edit;
    edit.widget()->resize(400, 200);
    QByteArray text;
    for (int i = 1; i <= 200; ++i)
        text += "N" + QByteArray::number(i * 10) + " G01 X" + QByteArray::number(i) + "\n";
    edit.SetText(text);
    edit.widget()->show();
    edit.SetFirstVisibleLine(50);
    ASSERT_EQ(edit.FirstVisibleLine(), 50);

    int scrolls = 0;
    QObject::connect(&edit, &EditControl::VertScroll, [&] { ++scrolls; });
    const QPointF at(20, 30);
    QWheelEvent down(at, viewport(edit)->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport(edit), &down);
    EXPECT_EQ(edit.FirstVisibleLine(), 51);
    QWheelEvent up(at, viewport(edit)->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport(edit), &up);
    EXPECT_EQ(edit.FirstVisibleLine(), 50);
    QApplication::processEvents(); // the control reports scrolling when it next paints
    EXPECT_GE(scrolls, 1);

    std::vector<std::vector<int>> presses;
    QObject::connect(&edit, &EditControl::MouseDown, [&](int button, int shift, int x, int y) {
        presses.push_back({button, shift, x, y});
    });
    QMouseEvent right(QEvent::MouseButtonPress, at, viewport(edit)->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::ControlModifier);
    QApplication::sendEvent(viewport(edit), &right);
    const QPoint inControl = viewport(edit)->mapTo(edit.widget(), at.toPoint());
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0], (std::vector<int>{2, 2, inControl.x() * 15, inControl.y() * 15}));
}

TEST(EditControlBookmark, MarksOneLine) {
    EditControl edit;
    edit.SetText("N10\nN20\nN30\n");
    edit.SetBookmarkBackColor(65535);
    edit.SetBookmark(2);
    EXPECT_FALSE(edit.HasBookmark(1));
    EXPECT_TRUE(edit.HasBookmark(2));
    EXPECT_FALSE(edit.HasBookmark(3));
    edit.ClearBookmarks();
    EXPECT_FALSE(edit.HasBookmark(2));
}

TEST(EditControlMouse, ClickOnAWordReportsTheWholeNcWord) {
    EditControl edit;
    edit.widget()->resize(400, 200);
    edit.SetText("N10 G01 X-1.5 Y2.\n");
    edit.widget()->show();
    std::vector<QByteArray> words;
    QObject::connect(&edit, &EditControl::WordClick, [&](const QByteArray& word) { words.push_back(word); });
    const auto click = [&](int column) {
        edit.SetSelection(1, column, 1, column);
        const QPointF at = viewport(edit)->mapFrom(edit.widget(), edit.CaretPoint()) + QPoint(1, 3);
        const QPointF global = viewport(edit)->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(edit), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(edit), &release);
    };
    click(10); // inside
    click(5);  // inside G01
    EXPECT_EQ(words, (std::vector<QByteArray>{"X-1.5", "G01"}));
}

TEST(EditControlKeys, AutoIndentStartsANewLineLikeTheOneAbove) {
    EditControl edit;
    edit.SetText("  N10 G01");
    edit.SetSelection(1, 9, 1, 9);
    typeKey(edit, Qt::Key_Return, "\r");
    typeText(edit, "X1");
    EXPECT_EQ(edit.Text(), "  N10 G01\nX1");

    edit.SetText("  N10 G01");
    edit.SetAutoIndent(true);
    edit.SetSelection(1, 9, 1, 9);
    typeKey(edit, Qt::Key_Return, "\r");
    typeText(edit, "X1");
    EXPECT_EQ(edit.Text(), "  N10 G01\n  X1");
    edit.GetSelection();
    EXPECT_EQ(edit.StartLine(), 2);
    EXPECT_EQ(edit.StartPos(), 4);
}
