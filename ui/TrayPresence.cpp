#include "ui/TrayPresence.h"

#include <QApplication>
#include <QWidget>

#include "ui/AppIcons.h"
#include "ui/ErrorBox.h"
#include "ui/GuardedConnect.h"

namespace vel {

TrayPresence::TrayPresence(QWidget* window) : QObject(window), window_(window) {
    idleIcon_ = LoadPicture(AppPicture::Idle);
    activeIcon_ = LoadPicture(AppPicture::Active);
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
