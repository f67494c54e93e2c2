/*
 * Passes an icon, its tip and its visibility on to Qt's QSystemTrayIcon, a child object that is
 * freed with the tray. Activations other than a double click are dropped in the constructor's
 * lambda.
 */
#include "nodewatch/Tray.h"

#include <QSystemTrayIcon>

namespace lumvo::nodewatch {

SystemTray::SystemTray(QObject* parent) : Tray(parent), icon_(new QSystemTrayIcon(this)) {
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            emit doubleClicked();
    });
}

bool SystemTray::available() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTray::add(const QIcon& icon, const QString& tip) {
    icon_->setIcon(icon);
    icon_->setToolTip(tip);
    icon_->show();
}

void SystemTray::remove() {
    icon_->hide();
}

} // namespace lumvo::nodewatch
