#include "platform/ui/EditPrinting.h"

#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#include <QPainter>
#include <QPrintDialog>

#include <algorithm>

namespace lumvo::platform {

namespace {

using Sci = QsciScintillaBase;

constexpr int White = 0xFFFFFF;
constexpr int HeaderStyle = 27;
constexpr int MarkerStyle = 28;

} // namespace

// Prints with the page's header and footer space left free; the heights come from the hook.
class EditPrinting::PagePrinter : public QsciPrinter {
public:
    explicit PagePrinter(PageHook hook) : QsciPrinter(QPrinter::HighResolution), hook_(std::move(hook)) {}

    void formatPage(QPainter& painter, bool, QRect& area, int page) override {
        int header = 0, footer = 0;
        hook_(page, header, footer);
        const double perPoint = painter.device()->logicalDpiY() / 72.0;
        area.setTop(area.top() + int(std::max(0, header) * perPoint));
        area.setBottom(area.bottom() - int(std::max(0, footer) * perPoint));
    }

private:
    PageHook hook_;
};

EditPrinting::EditPrinting(PageHook hook) : hook_(std::move(hook)) {}

EditPrinting::~EditPrinting() = default;

// Made when first needed: a printer loads the system's print support (CUPS), which costs every editing control,
// and a program that sends from the command line, time at its start for nothing.
EditPrinting::PagePrinter& EditPrinting::pagePrinter() {
    if (!printer_)
        printer_ = std::make_unique<PagePrinter>([this](int page, int& header, int& footer) {
            header = header_;
            footer = footer_;
            hook_(page, header, footer);
        });
    return *printer_;
}

QPrinter& EditPrinting::printer() {
    return pagePrinter();
}

void EditPrinting::setMargins(int headerPoints, int footerPoints) {
    header_ = std::max(0, headerPoints);
    footer_ = std::max(0, footerPoints);
}

bool EditPrinting::setup(QWidget* parent) {
    QPrintDialog dialog(&pagePrinter(), parent);
    return dialog.exec() == QDialog::Accepted;
}

bool EditPrinting::print(QsciScintillaBase& control, const NcBlockColouring& colouring, bool colouringOn,
                         QString* error) {
    const auto send = [&control](unsigned int message, unsigned long wParam = 0, long lParam = 0) {
        return control.SendScintilla(message, wParam, lParam);
    };
    const long length = send(Sci::SCI_GETLENGTH);
    // An empty page would come out of the printer as if something had been printed.
    if (length == 0) {
        if (error)
            *error = QStringLiteral("There is nothing to print.");
        return false;
    }
    PagePrinter& job = pagePrinter();
    job.setDocName(jobName_);
    job.setColorMode(inColour_ ? QPrinter::Color : QPrinter::GrayScale);

    // Paper colours: the block colours when printing in colour with colouring on, else black; nothing prints
    // white, so white words print black.
    const bool coloured = inColour_ && colouringOn;
    const auto onPaper = [coloured](int colour) { return !coloured || colour == White ? 0 : colour; };
    const auto setStyle = [&send](int style, int fore) {
        send(Sci::SCI_STYLESETFORE, static_cast<unsigned long>(style), fore);
        send(Sci::SCI_STYLESETBACK, static_cast<unsigned long>(style), White);
    };
    setStyle(NcBlockColouring::PlainStyle, onPaper(colouring.plainColour()));
    for (int letter = 0; letter < NcBlockColouring::LetterCount; ++letter)
        setStyle(1 + letter, onPaper(colouring.letterColours()[size_t(letter)]));
    setStyle(HeaderStyle, 0);
    setStyle(MarkerStyle, White);
    if (coloured)
        NcBlockColouring::styleRange(control, 0, length);

    long headerEnd = 0;
    if (headerMarker_ >= 0) {
        const long lines = send(Sci::SCI_GETLINECOUNT);
        for (long line = 0; line < lines; ++line) {
            const long start = send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
            const long end = send(Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
            if (end - start == 1 && static_cast<unsigned char>(send(Sci::SCI_GETCHARAT, start)) == headerMarker_) {
                send(Sci::SCI_STARTSTYLING, 0, 0);
                send(Sci::SCI_SETSTYLING, static_cast<unsigned long>(start), HeaderStyle);
                send(Sci::SCI_SETSTYLING, 1, MarkerStyle);
                headerEnd = start + 1;
                break;
            }
        }
    }

    send(Sci::SCI_SETPRINTCOLOURMODE, Sci::SC_PRINT_COLOURONWHITE);
    job.setWrapMode(QsciScintilla::WrapNone);
    // The painter is opened here, not inside printRange, which goes on as if it had printed when the printer
    // cannot start (no printer, an output file that cannot be written).
    QPainter painter;
    const bool started = painter.begin(&job);
    const int printed = started ? job.printRange(&control, painter) : 0;
    if (started)
        painter.end();

    if (headerEnd > 0) {
        send(Sci::SCI_STARTSTYLING, 0, 0);
        send(Sci::SCI_SETSTYLING, static_cast<unsigned long>(headerEnd), NcBlockColouring::PlainStyle);
    }
    if (!printed) {
        if (error)
            *error = QStringLiteral("The printer could not be started.");
        return false;
    }
    return true;
}

} // namespace lumvo::platform
