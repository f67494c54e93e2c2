#pragma once
// The splitter bar control: holds two of its child widgets, named by Child1 and Child2, and between them the
// bar `picSplitter` that the operator drags to share the width (or height). Its geometry is SplitterModel's,
// in twips; pixels come in only where widgets are placed, so no rounding piles up as the bar moves.

#include "ftp/SplitterModel.h"

#include <QFrame>

namespace lumvo::ftp {

// Twips to pixels and back (15 twips a pixel).
int twipsToPixels(int twips);
int pixelsToTwips(int pixels);

class Splitter final : public QFrame {
    Q_OBJECT
public:
    // The properties are applied in their table's order, then the children are laid out once.
    explicit Splitter(const SplitterProperties& properties, QWidget* parent = nullptr);

    SplitterModel& model() { return model_; }
    QFrame* picSplitter = nullptr;

signals:
    // Raised each time the children have been laid out.
    void Resize();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* child(const QString& name) const;
    void placeBar();
    void layoutChildren();
    void showDragLook(bool dragLook);
    void takeFrame();
    int alongExtent(const QPointF& point) const;

    SplitterModel model_;
};

} // namespace lumvo::ftp
