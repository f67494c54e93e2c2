/*
 * Builds the widgets and layouts that dialogs are put together from, and converts between check
 * boxes and stored numbers. Each named widget carries its name as Qt object name, so it can be
 * found by it later. A dialog typically makes controls, places them with grid and addRow inside a
 * frame, and stacks the frames with page.
 */
#include "foundation/DialogParts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumvo::dialog {

QLineEdit* lineEdit(const QString& name, QWidget* parent, int maxLength) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    // Zero or less keeps QLineEdit's own limit.
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    return box;
}

QComboBox* dropDown(const QString& name, QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setMaxVisibleItems(16);
    return list;
}

QCheckBox* checkBox(const QString& name, QWidget* parent) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(name);
    return box;
}

QLabel* label(const QString& name, const QString& caption) {
    auto* l = new QLabel(caption);
    l->setObjectName(name);
    return l;
}

QPushButton* button(const QString& name, const QString& text, QWidget* parent, const QString& tip) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter in an edit
    // box could then press one.
    b->setAutoDefault(false);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

QPushButton* dotsButton(const QString& name, QWidget* parent, const QString& tip) {
    auto* b = button(name, QStringLiteral("..."), parent, tip);
    b->setFixedWidth(30);
    return b;
}

QGroupBox* frame(const QString& name, const QString& caption, QWidget* parent) {
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    return box;
}

QGridLayout* grid(QWidget* owner) {
    auto* g = new QGridLayout(owner);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(6);
    return g;
}

void addRow(QGridLayout* g, QLabel* label, QWidget* control, QWidget* extra) {
    // An empty QGridLayout already reports one row, so the first pair lands in row 1 and row 0
    // stays empty; each later call goes one row below.
    const int row = g->rowCount();
    if (label)
        g->addWidget(label, row, 0);
    if (extra) {
        auto* pair = new QHBoxLayout;
        pair->setSpacing(4);
        pair->addWidget(control, 1);
        pair->addWidget(extra);
        g->addLayout(pair, row, 1);
    } else {
        g->addWidget(control, row, 1);
    }
}

// The page has no parent yet, so the caller must place it or delete it; the frames become its
// children through the layout.
QWidget* page(std::initializer_list<QWidget*> frames) {
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    for (QWidget* f : frames)
        v->addWidget(f);
    v->addStretch(1);
    return w;
}

int checkValue(const QCheckBox* box) {
    switch (box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

// The inverse of checkValue for 0, 1 and 2; any other number leaves the box as it was.
void setCheckValue(QCheckBox* box, long long value) {
    switch (value) {
    case 0:
        box->setCheckState(Qt::Unchecked);
        break;
    case 1:
        box->setCheckState(Qt::Checked);
        break;
    case 2:
        box->setCheckState(Qt::PartiallyChecked);
        break;
    default:
        break;
    }
}

void busyMousePointer() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void restoreMousePointer() {
    // Qt stacks override cursors, so one call here ends every busyMousePointer before it, however
    // many were made.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

} // namespace lumvo::dialog
