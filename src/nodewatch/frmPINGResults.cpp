/*
 * Builds a small fixed-size dialog with a read-only text box and a default button that closes it.
 * The constructor only lays it out; whoever opens it fills Text1 directly.
 */
#include "nodewatch/frmPINGResults.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace lumvo::nodewatch {

namespace {
// Turns twips into pixels at 15 to the pixel (1440 to the inch at 96 dpi), so a width of 4395
// becomes 293. Integer division drops any remainder.
QRect twips(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}
} // namespace

frmPINGResults::frmPINGResults(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPINGResults"));
    setWindowTitle(QStringLiteral("Results..."));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(4680 / 15, 3195 / 15);
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twips(120, 180, 4395, 2340));
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Command1 = new QPushButton(QStringLiteral("Quit"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twips(1680, 2640, 1290, 480));
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace lumvo::nodewatch
