/*
 * Mirrors commands and clock state held elsewhere into a tray icon, its menu and its tip. State is
 * pulled through the state_ callback at each refresh, and RefreshMenu ends in RefreshTip, so
 * captions and tip are brought up to date together. The icon object is made lazily: tip_ and
 * active_ hold what it should show until Icon() builds it. Add() then shows it, called directly,
 * from the first exposure or from the fallback timer, and added_ makes the later calls harmless.
 */
#include "ui/TrayPresence.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "control/CommandRules.h"
#include "ui/AppIcons.h"
#include "ui/ErrorBox.h"
#include "ui/GuardedConnect.h"

namespace vel {

// Paused counts only together with Running. An open project "Alpha" with a running, unpaused
// session of length "0:42" gives "Veltrum", "Project: Alpha" and "Counting: 0:42" on three lines.
std::string TrayTip(const TrayState& state) {
    std::string tip = "Veltrum";
    if (state.ProjectOpen) tip += "\nProject: " + state.Project;
    if (state.Running) tip += (state.Paused ? "\nPaused at " : "\nCounting: ") + state.Length;
    return tip;
}

TrayPresence::TrayPresence(QWidget* window)
    : QObject(window), window_(window), menu_(std::make_unique<QMenu>()) {
    menu_->setObjectName(QStringLiteral("TrayMenu"));
    ActionBeginEnd = menu_->addAction(QStringLiteral("Begin new session"));
    projects_ = std::make_unique<QMenu>(QStringLiteral("Begin in"));
    projects_->setObjectName(QStringLiteral("TrayProjectsMenu"));
    // addMenu takes no ownership of a submenu passed to it, so projects_ has to keep it alive.
    ActionProjects = menu_->addMenu(projects_.get());
    ActionProjects->setVisible(false);  // until there is a project menu to show
    connect(projects_.get(), &QMenu::aboutToShow, this,
            [this] { Guarded([this] { FillProjects(); }, window_); });
    ActionPauseContinue = menu_->addAction(QStringLiteral("Pause"));
    ActionNote = menu_->addAction(QStringLiteral("Note for this session\u2026"));
    ActionNote->setVisible(false);
    menu_->addSeparator();
    ActionShowHide = menu_->addAction(QStringLiteral("Show"));
    ActionQuit = menu_->addAction(QStringLiteral("Quit"));
    // The slot numbers are a contract: SetCommands fills 0 to 3, SetNoteCommand fills 4, and
    // RefreshMenu reads 4 for the note's visibility. The third value makes an item wait while a
    // dialog does.
    items_[0] = {ActionBeginEnd, nullptr, true};
    items_[1] = {ActionPauseContinue, nullptr, true};
    items_[2] = {ActionShowHide, nullptr, false};
    items_[3] = {ActionQuit, nullptr, false};
    items_[4] = {ActionNote, nullptr, true};
    // Each passes the command on; the controller's guarded handlers do the work.
    for (const Item& item : items_) {
        // The slot is looked up again at the click, so a command bound after this constructor is
        // found.
        QAction* shown = item.Shown;
        connect(shown, &QAction::triggered, this, [this, shown] {
            for (const Item& each : items_) {
                if (each.Shown == shown) TriggerCommand(each);
            }
        });
    }
    connect(menu_.get(), &QMenu::aboutToShow, this,
            [this] { Guarded([this] { RefreshMenu(); }, window_); });
    // Needs items_ and the Action pointers set above. With no state source yet, it leaves the
    // plain tip in tip_ for Icon() to use.
    RefreshMenu();
    idleIcon_ = LoadPicture(AppPicture::Idle);
}

const QIcon& TrayPresence::ActiveIcon() const {
    if (activeIcon_.isNull()) activeIcon_ = LoadPicture(AppPicture::Active);
    return activeIcon_;
}

void TrayPresence::SetCommands(QAction* beginEnd, QAction* pauseContinue, QAction* showHide,
                               QAction* quit) {
    items_[0].Command = beginEnd;
    items_[1].Command = pauseContinue;
    items_[2].Command = showHide;
    items_[3].Command = quit;
    RefreshMenu();
}

void TrayPresence::SetNoteCommand(QAction* note) {
    items_[4].Command = note;
    RefreshMenu();
}

void TrayPresence::SetProjectMenu(ProjectMenu menu) {
    projectMenu_ = std::move(menu);
    // Without a Choices callback the submenu stays hidden, since FillProjects would have nothing
    // to ask.
    ActionProjects->setVisible(static_cast<bool>(projectMenu_.Choices));
    RefreshMenu();
}

void TrayPresence::FillProjects() {
    // Drops the entries of the last showing along with their connections; otherwise they would
    // pile up at each opening.
    projects_->clear();
    if (!projectMenu_.Choices) return;
    const auto [names, more] = projectMenu_.Choices();
    for (const std::string& name : names) {
        QAction* item = projects_->addAction(QString::fromStdString(name));
        // A name is shown as it is: an & in it is not a mnemonic.
        item->setText(item->text().replace(QLatin1Char('&'), QStringLiteral("&&")));
        connect(item, &QAction::triggered, this, [this, name] {
            if (state_ && state_().DialogWaits) return;
            if (projectMenu_.Choose) projectMenu_.Choose(name);
        });
    }
    if (more) {
        projects_->addSeparator();
        QAction* item = projects_->addAction(QStringLiteral("More\u2026"));
        item->setObjectName(QStringLiteral("TrayProjectsMore"));
        connect(item, &QAction::triggered, this, [this] {
            if (projectMenu_.More) projectMenu_.More();
        });
    }
    if (names.empty() && !more)
        projects_->addAction(QStringLiteral("(no project)"))->setEnabled(false);
}

void TrayPresence::TriggerCommand(const Item& item) {
    if (!item.Command) return;
    // A dialog may have opened since the menu was drawn.
    if (item.WaitsForDialog && state_ && state_().DialogWaits) return;
    item.Command->trigger();
}

void TrayPresence::RefreshMenu() {
    // Without a state source the defaults apply: nothing runs and no dialog waits.
    const TrayState state = state_ ? state_() : TrayState{};
    for (const Item& item : items_) {
        if (!item.Command) continue;
        item.Shown->setText(
            QString::fromStdString(WithoutMnemonic(item.Command->text().toStdString())));
        item.Shown->setEnabled(item.Command->isEnabled() &&
                               !(item.WaitsForDialog && state.DialogWaits));
    }
    // The menu stays as it was while nothing counts.
    ActionNote->setVisible(items_[4].Command && items_[4].Command->isEnabled());
    ActionProjects->setText(state.Running ? QStringLiteral("Switch to")
                                          : QStringLiteral("Begin in"));
    ActionProjects->setEnabled(!state.DialogWaits);
    RefreshTip();
}

void TrayPresence::RefreshTip() {
    // tip_ is updated even before the icon exists, so that Icon() starts with the current text.
    tip_ = QString::fromStdString(TrayTip(state_ ? state_() : TrayState{}));
    if (footer_) {
        const QString footer = footer_();
        if (!footer.isEmpty()) tip_ += QLatin1Char('\n') + footer;
    }
    // An unchanged tip is not handed to the icon again.
    if (icon_ && icon_->toolTip() != tip_) icon_->setToolTip(tip_);
}

QSystemTrayIcon& TrayPresence::Icon() {
    if (!icon_) {
        icon_ = std::make_unique<QSystemTrayIcon>();
        icon_->setObjectName(QStringLiteral("TrayIcon"));
        icon_->setContextMenu(menu_.get());
        icon_->setToolTip(tip_);
        icon_->setIcon(active_ ? ActiveIcon() : idleIcon_);
        ConnectGuarded(icon_.get(), &QSystemTrayIcon::activated, this, &TrayPresence::Activated,
                       window_);
    }
    return *icon_;
}

void TrayPresence::Add() {
    if (exposeWatched_) {
        // Comes before the added_ test, so a direct Add() or the fallback timer also ends the wait
        // for an exposure.
        exposeWatched_->removeEventFilter(this);
        exposeWatched_ = nullptr;
    }
    if (added_) return;
    added_ = true;
    // Registering asks the tray host (over the session bus or the X server) and
    // waits for its answers.
    Icon().show();
    // Where Qt draws the icon itself (an XEmbed tray) the tip is brought up to date
    // as the pointer rests on it, and never on a tick.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // That widget's class is private to Qt, so it is recognised by name. It exists only once
        // the icon is shown, hence the search after show().
        if (qstrcmp(top->metaObject()->className(), "QSystemTrayIconSys") == 0) {
            top->installEventFilter(this);
            tipOnHover_ = true;
        }
    }
}

void TrayPresence::AddAfterFirstExpose(int fallbackMs) {
    if (added_ || exposeWatched_) return;
    QWindow* native = window_ ? window_->windowHandle() : nullptr;
    if (!native) {
        Add();
        return;
    }
    exposeWatched_ = native;
    native->installEventFilter(this);
    // The timer is not cancelled when the exposure comes first; its Add() then finds added_ set
    // and returns.
    QTimer::singleShot(fallbackMs, this, [this] { Guarded([this] { Add(); }, window_); });
}

bool TrayPresence::eventFilter(QObject* watched, QEvent* event) {
    if (watched == exposeWatched_) {
        // Qt also sends Expose when a window stops being exposed, so the type alone is not enough.
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            // After this turn, in which the window draws itself.
            QMetaObject::invokeMethod(
                this, [this] { Guarded([this] { Add(); }, window_); }, Qt::QueuedConnection);
            // Unhooked at once, so further exposures queue no second Add().
            watched->removeEventFilter(this);
            exposeWatched_ = nullptr;
        }
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::ToolTip || event->type() == QEvent::Enter)
        Guarded([this] { RefreshTip(); }, window_);
    return QObject::eventFilter(watched, event);
}

TrayPresence::~TrayPresence() {
    // Hidden while menu_ still exists: members are destroyed in reverse order, menu_ before icon_.
    if (icon_) icon_->hide();
}

void TrayPresence::UpdateIcon(bool counting) {
    // Stored even when there is no icon, because Icon() picks its first picture from it.
    active_ = counting;
    const QIcon& icon = counting ? ActiveIcon() : idleIcon_;
    if (icon_) icon_->setIcon(icon);
    // After every clock command: a host that shows the menu without asking first
    // sees the new captions too.
    RefreshMenu();
    // RefreshMenu has just renewed the tip, so the count of ticks starts over.
    ticksSinceTip_ = 0;
    if (window_) window_->setWindowIcon(icon);
    QApplication::setWindowIcon(icon);
}

void TrayPresence::Ticked() {
    // A tray host elsewhere shows the tip it was last given, unseen by us.
    if (!active_ || tipOnHover_) return;
    // With the window visible, ticks 1 to 59 stop here and the 60th goes on. The increment stands
    // first so that it happens whatever the window's state; a hidden window lets each tick
    // through.
    if (++ticksSinceTip_ < 60 && window_ && window_->isVisible()) return;
    ticksSinceTip_ = 0;
    RefreshTip();
}

void TrayPresence::Activated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) emit toggleWindowRequested();
}

}  // namespace vel
