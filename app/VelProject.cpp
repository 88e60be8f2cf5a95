// The program start: one copy per user, the "tray" argument, the windows in
// their order, the message loop.

#include <QApplication>
#include <QEvent>
#include <QProcess>
#include <QTimer>
#include <memory>
#include <string>

#include "app/CommandClient.h"
#include "app/CommandLine.h"
#include "app/StartOptions.h"
#include "control/CommandServer.h"
#include "platform/Autostart.h"
#include "platform/Console.h"
#include "platform/ConsoleInput.h"
#include "platform/ConsoleStreams.h"
#include "platform/DataFolderLock.h"
#include "platform/DateTime.h"
#include "platform/FileSystem.h"
#include "platform/FormatSettings.h"
#include "platform/InstanceMarker.h"
#include "platform/Paths.h"
#include "platform/ShowRequest.h"
#include "platform/SignalWatch.h"
#include "platform/UserFolder.h"
#include "storage/DataFolder.h"
#include "storage/MirroredFileSystem.h"
#include "storage/Settings.h"
#include "storage/StartupRead.h"
#include "ui/AwayPresence.h"
#include "ui/DesktopIdle.h"
#include "ui/DesktopSessionEnd.h"
#include "ui/DisplaySocket.h"
#include "ui/GuardedConnect.h"
#include "ui/MessageBoxes.h"
#include "ui/SharedFolderPresence.h"
#include "ui/ShowRequestWatch.h"
#include "ui/SignalEnd.h"
#include "ui/StartupStyle.h"
#include "ui/TrayPresence.h"
#include "ui/VelFormAbout.h"
#include "ui/VelFormProjectName.h"
#include "ui/VelFormSession.h"
#include "ui/VelFormSharedFolder.h"
#include "ui/VelMainForm.h"
#include "ui/VelSettings.h"

namespace {

// A quit that comes from outside (the session manager's end of the desktop
// session, a quit the system hands Qt) ends the loop without closing the windows.
// What the close step writes is written first, without a question and without a box:
// after the end of the session's answer that writes the files once more, up to date,
// and any other such quit loses nothing. The program's own ways out call exit() directly.
class QuitWithoutClosing final : public QObject {
public:
    void WriteFirst(vel::TMainForm* form) { form_ = form; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
            int status = 0;
            if (form_) status = vel::WriteForQuit(*form_);
            QCoreApplication::exit(status);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    vel::TMainForm* form_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    // Looked at before Qt takes its own options out of the command line.
    const vel::CommandLine commandLine = vel::ParseCommandLine(argc, argv);
    if (commandLine.What != vel::CommandLine::Kind::Start) {
        // A command for the running copy: this process makes no window of its own.
        vel::UseParentConsole();
        // Not std::cout: a Windows console would show the UTF-8 of names and notes
        // in its own code page.
        vel::ConsoleStreams console;
        vel::CommandClientServices client;
        client.StartProgram = [](bool inTray) {
            // Detached, and holding none of this command's standard streams: a shell
            // that reads its output would otherwise wait for the program's end.
            QProcess program;
            program.setProgram(QString::fromStdString(vel::ExecutablePath()));
            if (inTray) program.setArguments({QStringLiteral("tray")});
            program.setStandardInputFile(QProcess::nullDevice());
            program.setStandardOutputFile(QProcess::nullDevice());
            program.setStandardErrorFile(QProcess::nullDevice());
            return program.startDetached();
        };
        // Not std::cin: a Windows console gives typed text in its own code page.
        client.ReadInput = vel::ReadStandardInput;
        return vel::EndCommandLine(
            vel::RunCommandLine(commandLine, client, console.Out(), console.Err()), console);
    }
    const bool startHidden = vel::StartsInTray(argc, argv);

    vel::InstanceMarker marker;

    vel::PrepareDisplayConnection();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(vel::kApplicationTitle));
    // Hidden in the tray the program has no visible window; it ends with the main window.
    QApplication::setQuitOnLastWindowClosed(false);
    QuitWithoutClosing quitFilter;
    app.installEventFilter(&quitFilter);

    if (marker.AlreadyExisted()) {
        // Another copy runs: this one ends before it makes any window, so it opens,
        // locks and writes none of the files that copy is saving. Unless started for
        // the tray, it asks that copy to show its window.
        if (!startHidden) vel::SendShowRequest();
        return 0;
    }
    const std::string executable = vel::ExecutablePath();
    const std::string programDir = vel::ExtractFilePath(executable);
    // Beside the executable, unless no file can be made there (Program Files, /opt):
    // then the user's own data folder.
    const vel::DataFolder dataFolder =
        vel::ChooseDataFolder(vel::DefaultFileSystem(), programDir, vel::UserDataFolder(), true);
    const std::string& appDir = dataFolder.Dir;
    // The data folder's own lock decides too: a copy with another runtime folder
    // (or none it can trust) sees no marker but meets this. Such a copy ends writing
    // nothing and asks for no showing: a request would go to its own runtime folder,
    // not to the copy that holds the lock.
    vel::DataFolderLock folderLock(appDir);
    if (folderLock.HeldByAnother()) return 0;

    vel::WidenDisplaySocket();
    // The one copy that runs reads its folder on a thread of its own while the window
    // is built. Not earlier: beside the display connection's loading of plug-ins the
    // two threads slowed each other by more than the read takes.
    vel::StartupRead readAhead(vel::DefaultFileSystem(), appDir);
    vel::PrepareStartupStyle();
    // The one copy that runs, before its first save: what saves cut short by a crash
    // left behind goes now.
    vel::DefaultFileSystem().RemoveLeftoverTemporaries(appDir);
    vel::SystemClock clock;
    std::unique_ptr<vel::AutostartStore> autostart = vel::MakeUserAutostartStore();

    // What the window saves goes through this layer: with a shared folder set, each
    // saved project is copied there after its local save.
    vel::MirroredFileSystem files(vel::DefaultFileSystem(), appDir);
    vel::TMainForm mainForm(vel::MainFormServices{
        files,
        clock,
        *autostart,
        appDir,
        executable,
        vel::DefaultFormatSettings(),
        [] { return QSystemTrayIcon::isSystemTrayAvailable(); },
        &readAhead,
    });
    vel::AwayPresence away(mainForm, clock, vel::DefaultFileSystem(), appDir,
                           vel::DefaultFormatSettings(), vel::MakeDesktopIdleSource());
    vel::ShowRequestWatch showRequests(&mainForm);
    // The command line's commands, each carried out by the window's controller.
    vel::CommandServer commands(
        [&mainForm](const vel::CommandRequest& request) {
            return mainForm.Control().Execute(request);
        },
        &mainForm);
    vel::ConnectGuarded(&showRequests, &vel::ShowRequestWatch::showRequested, &mainForm,
                        &vel::TMainForm::BringToFront);

    QObject::connect(&mainForm, &vel::TMainForm::formClosed, &app,
                     [] { QCoreApplication::exit(0); });
    // The end of the desktop session asks the close question and writes what the
    // close step writes; the loop then ends without the close step.
    vel::ConnectEndOfDesktopSession(app, mainForm);
    // A signal that asks the program to end (SIGTERM, SIGINT, SIGHUP) writes the same.
    vel::SignalWatch endSignals;
    vel::ConnectEndOnSignal(endSignals, mainForm);
    quitFilter.WriteFirst(&mainForm);

    if (!startHidden) {
        mainForm.show();
        // Its first drawing waits on no tray host.
        mainForm.Tray().AddAfterFirstExpose();
    } else {
        // Started for the tray: the icon is all there is to see, at once.
        mainForm.Tray().Add();
#ifdef Q_OS_WIN
        // A native window even while hidden, so that a setup's close request (the
        // close box's WM_CLOSE) reaches this copy too and its session is saved.
        mainForm.winId();
#endif
        if (!mainForm.TrayAvailable()) {
            // No tray to come back by: the window waits minimised on the taskbar. Shown
            // first: a window manager takes no minimise request for a window it does
            // not manage yet, and a window minimised before its first showing came up
            // in its normal state.
            mainForm.show();
            mainForm.showMinimized();
        }
    }

    // Made after the window's showing, which they do not take part in, and before
    // the loop takes any input that could ask for one. The main window is their
    // parent, so they are modal to it alone and the tray icon still shows or hides it
    // while one of them waits.
    vel::TFormProjectName projectName(
        [&mainForm](const std::string& name) { return mainForm.ProjectExists(name); },
        [&mainForm](const std::string& name) { return mainForm.ProjectNameRefusal(name); },
        &mainForm);
    vel::TFormSession session(clock, vel::DefaultFormatSettings(), &mainForm);
    vel::TFormAbout about(&mainForm);
    vel::TFormSettings settings(
        mainForm.Settings(), [&mainForm] { mainForm.SaveSettings(); }, &mainForm);
    mainForm.SetDialogs(projectName, session, about, settings);
    settings.SetAwayOptions(away.Options(), [&away] { away.SaveOptions(); });

    if (!dataFolder.Refusal.empty() && dataFolder.FirstUse) {
        // Said once, when the loop runs, over the window.
        QTimer::singleShot(0, &mainForm, [&] {
            vel::WarningBox(vel::DataFolderNotice(programDir, dataFolder), &mainForm);
        });
    }
    vel::SharedFolderPresence shared(
        files, vel::DefaultFileSystem(), clock, away.Options(), [&away] { away.SaveOptions(); },
        VEL_VERSION);
    vel::TFormSharedFolder sharedFolder(shared, &settings);
    settings.SetSharedFolderWindow([&sharedFolder] { sharedFolder.ShowModal(); });
    QObject::connect(&shared, &vel::SharedFolderPresence::identityConflict, &mainForm,
                     [&shared, &mainForm] {
                         vel::Guarded(
                             [&] {
                                 if (vel::ConfirmBox(vel::kIdentityConflictQuestion, &mainForm) ==
                                     vel::kModalYes) {
                                     shared.TakeNewIdentity();
                                 }
                             },
                             &mainForm);
                     });
    mainForm.Tray().SetTipFooter([&shared] { return shared.StatusText(); });
    QObject::connect(&shared, &vel::SharedFolderPresence::statusChanged, &mainForm,
                     [&mainForm] { mainForm.Tray().RefreshTip(); });
    vel::Guarded([&shared] { shared.Apply(); }, &mainForm);

    const int result = app.exec();
    marker.Release();
    folderLock.Release();
    return result;
}
