#pragma once
// The one tray icon: its two pictures, its tip, and what a click on it asks for.
// The window decides what to do about the request.

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>

class QWidget;

namespace vel {

class TrayPresence final : public QObject {
    Q_OBJECT

public:
    // Makes both pictures and adds the icon (tip "Veltrum") showing the idle one.
    explicit TrayPresence(QWidget* window);
    // Removes the icon.
    ~TrayPresence() override;

    // The counting picture while a session counts, the idle one otherwise; also
    // the window's and the application's icon.
    void UpdateIcon(bool counting);

    bool ShowsActive() const { return active_; }
    const QIcon& IdleIcon() const { return idleIcon_; }
    const QIcon& ActiveIcon() const { return activeIcon_; }
    QSystemTrayIcon& Icon() { return icon_; }

signals:
    // A left click on the icon; double, middle and context clicks ask for nothing.
    void toggleWindowRequested();

private:
    void SetTrayIcon(const QIcon& icon, bool add);
    void Activated(QSystemTrayIcon::ActivationReason reason);

    QWidget* window_;
    QIcon idleIcon_;
    QIcon activeIcon_;
    QSystemTrayIcon icon_;
    bool active_ = false;
};

}  // namespace vel
