/*
 * Gives dialogs their shared key, password and frame behaviour. forwardHelpKey translates a Qt key
 * event into Windows key and shift codes and passes them to the main window; keys without a
 * translation are dropped.
 */
#include "foundation/ui/DialogKeys.h"

#include "foundation/MainWindowLink.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProxyStyle>

namespace lumvo {

namespace {

int windowsKeyCode(int qtKey) {
    // F1 to F24 run without a gap in both numberings, so F2 gives 113.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    // Qt numbers these keys by their ASCII codes, which Windows uses too.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    switch (qtKey) {
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Space:
        return 32;
    default:
        return 0;
    }
}

class StarPasswordStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // Other hints go on to the proxied style, so the box otherwise keeps its look.
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void forwardHelpKey(const QString& windowName, const QKeyEvent& event) {
    const int code = windowsKeyCode(event.key());
    MainWindowLink* link = mainWindowLink();
    if (!code || !link)
        return;
    const Qt::KeyboardModifiers m = event.modifiers();
    // One bit for each modifier: Shift with Ctrl gives 1 + 2 = 3.
    const int shift =
        (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
    link->handleHelpKey(windowName, code, shift, QStringLiteral("o"));
}

void showAsStars(QLineEdit* box) {
    auto* style = new StarPasswordStyle;
    style->setParent(box); // the box owns its style
    box->setStyle(style);
    box->setEchoMode(QLineEdit::Password);
}

void useFixedDialogFrame(QDialog* dialog) {
    // CustomizeWindowHint turns off the default title bar buttons. Changing the flags hides a
    // visible window, so call this before showing the dialog.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog->setSizeGripEnabled(false);
}

} // namespace lumvo
