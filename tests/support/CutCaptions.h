#pragma once
// Which captions of a shown window do not fit the room their control gives them, measured with the control's
// own font: a label or group box narrower than its text, a button whose text is wider than its contents area,
// a list whose edit field is narrower than one of its entries, a tab bar that has to elide. Each is named by
// its object name and its text.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSize>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <gtest/gtest.h>

namespace lumvo::test {

namespace cut_detail {

// The button's contents area as its style draws it (the text is drawn inside it).
inline QRect contentsOf(const QAbstractButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    if (qobject_cast<const QPushButton*>(button))
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    if (qobject_cast<const QCheckBox*>(button))
        return button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button);
    if (qobject_cast<const QRadioButton*>(button))
        return button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
    return button->rect();
}

inline QString named(const QWidget* w, const QString& text) {
    return w->objectName() + QStringLiteral(" \"") + text + QLatin1Char('"');
}

} // namespace cut_detail

inline QStringList cutCaptions(const QWidget* window) {
    QStringList cut;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        if (auto* label = qobject_cast<const QLabel*>(w)) {
            if (!label->text().isEmpty() && !label->wordWrap() &&
                (label->width() < label->sizeHint().width() || label->height() < label->sizeHint().height()))
                cut << cut_detail::named(w, label->text());
        } else if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
            if (button->text().isEmpty() || !button->icon().isNull())
                continue;
            const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
            const QRect room = cut_detail::contentsOf(button);
            if (room.width() < text.width() || room.height() < text.height())
                cut << cut_detail::named(w, button->text());
        } else if (auto* list = qobject_cast<const QComboBox*>(w)) {
            QStyleOptionComboBox option;
            option.initFrom(list);
            option.editable = list->isEditable();
            const int room =
                list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list).width();
            for (int i = 0; i < list->count(); ++i)
                if (list->fontMetrics().horizontalAdvance(list->itemText(i)) > room)
                    cut << cut_detail::named(w, list->itemText(i));
        } else if (auto* frame = qobject_cast<const QGroupBox*>(w)) {
            if (frame->width() < frame->minimumSizeHint().width())
                cut << cut_detail::named(w, frame->title());
        } else if (auto* tabs = qobject_cast<const QTabBar*>(w)) {
            if (tabs->width() < tabs->sizeHint().width())
                cut << cut_detail::named(w, tabs->tabText(tabs->currentIndex()));
        }
    }
    return cut;
}

// Runs check at each desktop font size windows must work at (9, 11 and 13 pt), the application font set to it,
// and puts the desktop's font back afterwards, also when the check fails.
template <class Check> void atDesktopFontSizes(Check check) {
    struct FontBack {
        QFont desktop = QApplication::font();
        ~FontBack() { QApplication::setFont(desktop); }
    } back;
    for (const int points : {9, 11, 13}) {
        SCOPED_TRACE(points);
        QFont font = back.desktop;
        font.setPointSize(points);
        QApplication::setFont(font);
        check(points);
    }
}

// The room a window has on a 1366 x 768 desktop below a panel and its own title bar.
inline QSize desktopRoom() {
    return {1366, 700};
}

// Empty when the window can stand whole on that desktop: the least size its layout lets it take fits the room.
// Otherwise says by how much it does not.
inline QString tooLargeForDesktop(const QWidget* window) {
    const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint());
    if (least.width() <= desktopRoom().width() && least.height() <= desktopRoom().height())
        return {};
    return window->objectName() + QStringLiteral(" needs at least %1 x %2").arg(least.width()).arg(least.height());
}

} // namespace lumvo::test
