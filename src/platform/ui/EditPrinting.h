#pragma once
// Printing of the whole text of an editing control, with the page header and footer space asked for on each
// page and the block colours on white paper.
//
// Header and footer heights are in points (1/72 inch) and are asked for each page through the page hook,
// starting from headerHeight() and footerHeight(). A page header put above the program prints black down to
// its end marker line, a line holding only the marker byte, which prints white so that it does not show.
#include "platform/ui/NcBlockColouring.h"

#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;
class QsciScintillaBase;

namespace lumvo::platform {

class EditPrinting {
public:
    using PageHook = std::function<void(int page, int& headerPoints, int& footerPoints)>;
    explicit EditPrinting(PageHook hook);
    ~EditPrinting();
    EditPrinting(const EditPrinting&) = delete;
    EditPrinting& operator=(const EditPrinting&) = delete;

    QString jobName() const { return jobName_; }
    void setJobName(const QString& name) { jobName_ = name; }
    bool inColour() const { return inColour_; }
    void setInColour(bool on) { inColour_ = on; }
    int headerHeight() const { return header_; }
    int footerHeight() const { return footer_; }
    void setMargins(int headerPoints, int footerPoints);
    int headerMarker() const { return headerMarker_; } // -1: no header
    void setHeaderMarker(int byte) { headerMarker_ = byte >= 0 && byte <= 255 ? byte : -1; }

    QPrinter& printer();
    bool setup(QWidget* parent); // the printer dialog; false when cancelled

    // Prints the text of the control, coloured with `colouring` when colouringOn. The control's styles are
    // left as the paper needed them: the caller puts its screen colours back.
    bool print(QsciScintillaBase& control, const NcBlockColouring& colouring, bool colouringOn,
               QString* error = nullptr);

private:
    class PagePrinter;
    PagePrinter& pagePrinter();

    PageHook hook_;
    std::unique_ptr<PagePrinter> printer_;
    QString jobName_;
    bool inColour_ = true;
    int header_ = 0;
    int footer_ = 0;
    int headerMarker_ = -1;
};

} // namespace lumvo::platform
