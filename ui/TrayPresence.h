#pragma once
// The one tray icon: its two pictures, its tip, its menu of the controller's
// commands, and what a click on it asks for. The window decides what to do about
// the click.

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace vel {

// What the menu and the tip show, asked only when they are about to be seen.
struct TrayState {
    bool ProjectOpen = false;
    bool Running = false;
    bool Paused = false;
    bool WindowShown = false;
    bool DialogWaits = false;  // the clock's commands wait until it is answered
    std::string Project;
    std::string Length;  // the running session's length; empty while none runs
};

// "Veltrum", then the open project and, while a session runs, its length.
std::string TrayTip(const TrayState& state);

class TrayPresence final : public QObject {
    Q_OBJECT

public:
    // Makes both pictures and the menu, and readies the icon (tip "Veltrum", the
    // idle picture); Add() or AddAfterFirstExpose() puts it in the tray.
    explicit TrayPresence(QWidget* window);
    // Removes the icon.
    ~TrayPresence() override;

    // Adds the icon to the tray now; nothing when it is there already.
    void Add();
    // Adds the icon in the event-loop turn after the window's first exposure, so its
    // first drawing waits on no tray host; after fallback at the latest (a window
    // mapped where it is not seen gets no exposure). A window not yet made native
    // (never shown) takes it at once.
    void AddAfterFirstExpose(int fallbackMs = 2000);
    bool Added() const { return added_; }

    // The counting picture while a session counts, the idle one otherwise; also
    // the window's and the application's icon.
    void UpdateIcon(bool counting);
    // Each tick of the clock. A tray host that keeps the tip itself (a
    // StatusNotifierItem host, the Windows shell) gets a new one every 60th tick
    // while counting, and at every tick while the window is hidden (the clock then
    // ticks only when something is due): in a wake-up the tick makes anyway.
    void Ticked();

    bool ShowsActive() const { return active_; }
    // The icon is in a tray host that shows the tip it was last given (a
    // StatusNotifierItem host, the Windows shell), not one drawn by Qt on hover.
    bool TipKeptByHost() const { return added_ && !tipOnHover_; }
    const QIcon& IdleIcon() const { return idleIcon_; }
    // Read when first asked for: a start that does not count does without it.
    const QIcon& ActiveIcon() const;
    // Made when first asked for or added, with the picture and tip of the moment:
    // making it asks the session bus for a StatusNotifierItem host and waits.
    QSystemTrayIcon& Icon();

    void SetStateSource(std::function<TrayState()> source) { state_ = std::move(source); }
    // A last line of the tip from elsewhere (the shared folder's state); empty for none.
    void SetTipFooter(std::function<QString()> footer) { footer_ = std::move(footer); }
    // The menu's items show these commands (captions without mnemonics, offered as
    // the command is) and trigger them; the clock's two also wait while a dialog
    // does. Until set, the items do nothing.
    void SetCommands(QAction* beginEnd, QAction* pauseContinue, QAction* showHide, QAction* quit);
    // The running session's note: shown only while its command is offered.
    void SetNoteCommand(QAction* note);
    // The projects to begin in: "Begin in" while idle, "Switch to" while a session
    // runs. choices is asked when the submenu is about to show; a project chosen
    // goes to choose, "More..." (when choices says there are more) to more.
    struct ProjectMenu {
        std::function<std::pair<std::vector<std::string>, bool>()> Choices;
        std::function<void(const std::string&)> Choose;
        std::function<void()> More;
    };
    void SetProjectMenu(ProjectMenu menu);
    QMenu& Projects() { return *projects_; }
    QAction* ActionProjects;
    // The menu's captions and states, and the tip, from the state now.
    void RefreshMenu();
    void RefreshTip();
    QMenu& Menu() { return *menu_; }
    QAction* ActionBeginEnd;
    QAction* ActionPauseContinue;
    QAction* ActionShowHide;
    QAction* ActionQuit;
    QAction* ActionNote;

signals:
    // A left click on the icon; double and middle clicks ask for nothing.
    void toggleWindowRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Activated(QSystemTrayIcon::ActivationReason reason);
    // What an item of the menu stands for.
    struct Item {
        QAction* Shown = nullptr;    // in the menu
        QAction* Command = nullptr;  // the controller's
        bool WaitsForDialog = false;
    };
    void TriggerCommand(const Item& item);

    QWidget* window_;
    QIcon idleIcon_;
    mutable QIcon activeIcon_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    QString tip_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QMenu> projects_;
    ProjectMenu projectMenu_;
    void FillProjects();
    std::function<TrayState()> state_;
    std::function<QString()> footer_;
    Item items_[5];
    int ticksSinceTip_ = 0;
    QPointer<QObject> exposeWatched_;  // the window's native window until its first exposure
    bool tipOnHover_ = false;          // Qt draws the icon itself: the tip follows the pointer
    bool active_ = false;
    bool added_ = false;
};

}  // namespace vel
