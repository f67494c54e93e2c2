#pragma once
// The monitor's place in the notification area: an icon with the window caption as its tip. Only a double
// click is reported; the window decides what it means. Tests put a recording tray in its place.

#include <QIcon>
#include <QObject>
#include <QString>

class QSystemTrayIcon;

namespace lumvo::nodewatch {

class Tray : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Whether the desktop has a notification area to put the icon in.
    virtual bool available() const = 0;
    virtual void add(const QIcon& icon, const QString& tip) = 0;
    virtual void remove() = 0;
signals:
    void doubleClicked();
};

class SystemTray final : public Tray {
    Q_OBJECT
public:
    explicit SystemTray(QObject* parent = nullptr);
    bool available() const override;
    void add(const QIcon& icon, const QString& tip) override;
    void remove() override;

private:
    QSystemTrayIcon* icon_ = nullptr;
};

} // namespace lumvo::nodewatch
