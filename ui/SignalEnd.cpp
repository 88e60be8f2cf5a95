#include "ui/SignalEnd.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <exception>
#include <string>

#include "platform/SignalWatch.h"
#include "ui/ErrorBox.h"
#include "ui/VelMainForm.h"

namespace vel {

int WriteForQuit(TMainForm& form) {
    try {
        // The last second counted too, not only up to the last tick.
        if (form.Counter().Counting()) form.Counter().Tick();
        form.SaveProjectAndSettings();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "veltrum: %s\n", ExceptionMessage(e).c_str());
    } catch (...) {
        std::fprintf(stderr, "veltrum: Unknown error\n");
    }
    return 1;
}

void ConnectEndOnSignal(SignalWatch& watch, TMainForm& form, std::function<void(int)> quit) {
    if (watch.ReadFd() < 0) return;
    if (!quit) quit = [](int status) { QCoreApplication::exit(status); };
    auto* notifier = new QSocketNotifier(watch.ReadFd(), QSocketNotifier::Read, &form);
    QObject::connect(notifier, &QSocketNotifier::activated, &form, [&watch, &form, notifier, quit] {
        // Once: a second signal from now on ends the process at once.
        notifier->setEnabled(false);
        watch.Take();
        const int status = WriteForQuit(form);
        quit(status);
    });
}

}  // namespace vel
