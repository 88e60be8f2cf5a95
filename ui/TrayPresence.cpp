#include "ui/TrayPresence.h"

#include <QApplication>
#include <QWidget>

#include "ui/ErrorBox.h"
#include "ui/GuardedConnect.h"

// The pictures live in a static library: its resources must be registered by hand,
// and Q_INIT_RESOURCE cannot be used inside a namespace.
static void InitIconResources() {
    Q_INIT_RESOURCE(icons);
}

namespace vel {

TrayPresence::TrayPresence(QWidget* window) : QObject(window), window_(window) {
    InitIconResources();
    idleIcon_ = QIcon(QStringLiteral(":/icons/idle.png"));
    activeIcon_ = QIcon(QStringLiteral(":/icons/active.png"));
    icon_.setObjectName(QStringLiteral("TrayIcon"));
    icon_.setToolTip(QStringLiteral("Veltrum"));
    ConnectGuarded(&icon_, &QSystemTrayIcon::activated, this, &TrayPresence::Activated, window_);
    SetTrayIcon(idleIcon_, true);
}

TrayPresence::~TrayPresence() {
    icon_.hide();
}

void TrayPresence::SetTrayIcon(const QIcon& icon, bool add) {
    icon_.setIcon(icon);
    if (add) icon_.show();
}

void TrayPresence::UpdateIcon(bool counting) {
    active_ = counting;
    const QIcon& icon = counting ? activeIcon_ : idleIcon_;
    SetTrayIcon(icon, false);
    if (window_) window_->setWindowIcon(icon);
    QApplication::setWindowIcon(icon);
}

void TrayPresence::Activated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) emit toggleWindowRequested();
}

}  // namespace vel
