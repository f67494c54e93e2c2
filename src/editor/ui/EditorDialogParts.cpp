/*
 * Builds dialog labels that act as the clickable caption of a separate check box or option button.
 * boxLabel makes the label and hands it to clickWorksBox, whose event filter turns a left release
 * into the box's change.
 */
#include "editor/ui/EditorDialogParts.h"

#include "foundation/ui/modLanguage.h"
#include "machines/ui/CaptionEditing.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>

namespace lumvo::editor {

namespace {

class BoxLabelClick final : public QObject {
public:
    BoxLabelClick(QLabel* label, QAbstractButton* box) : QObject(label), box_(box) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // A release of another button, or over a disabled box, passes on to the label; a handled
        // one is consumed.
        if (event->type() != QEvent::MouseButtonRelease ||
            static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton || !box_->isEnabled())
            return false;
        if (auto* check = qobject_cast<QCheckBox*>(box_))
            toggleCheckBox(check);
        else
            box_->setChecked(true);
        return true;
    }

private:
    QAbstractButton* box_;
};

} // namespace

void clickWorksBox(QLabel* label, QAbstractButton* box) {
    // The label is the filter's parent, so Qt deletes the filter with it.
    label->installEventFilter(new BoxLabelClick(label, box));
}

QLabel* boxLabel(const QString& name, const QString& caption, QAbstractButton* box, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setBuddy(box); // its "&" letter reaches the box
    clickWorksBox(label, box);
    editCaptionOn(label, CaptionTrigger::DoubleClick);
    return label;
}

QByteArray programBytes(const QLineEdit* box) {
    return box->text().toLatin1();
}

} // namespace lumvo::editor
