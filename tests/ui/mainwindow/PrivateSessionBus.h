#pragma once
// A D-Bus daemon of the test's own, so a test can play a desktop service (logind,
// the idle monitor) without touching the machine's buses.

#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace vel::test {

class PrivateSessionBus {
public:
    ~PrivateSessionBus() { Stop(); }

    // The daemon's path; empty where it is not installed (the test then skips).
    static QString Daemon() {
        return QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    }

    // Starts daemon and returns its address; empty when it did not start or say it.
    QString Start(const QString& daemon) {
        process_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                QStringLiteral("--print-address")});
        if (!process_.waitForStarted(5000) || !process_.waitForReadyRead(5000)) return {};
        return QString::fromUtf8(process_.readLine()).trimmed();
    }

    void Stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(5000);
    }

private:
    QProcess process_;
};

}  // namespace vel::test
