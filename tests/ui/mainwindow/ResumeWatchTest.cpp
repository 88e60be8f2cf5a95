// logind's word of a wake, on a bus of the test's own standing in for the system bus:
// heard only once listening, and only for the wake, not the sleep.
#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QTest>

#include "tests/support/WaitFor.h"
#include "tests/ui/mainwindow/PrivateSessionBus.h"
#include "ui/ResumeWatch.h"

namespace vel::test {
namespace {

class ResumeWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString daemon = PrivateSessionBus::Daemon();
        if (daemon.isEmpty()) GTEST_SKIP() << "no dbus-daemon (scripts/setup.sh installs it)";
        const QString address = bus_.Start(daemon);
        ASSERT_FALSE(address.isEmpty());
        QDBusConnection logind = QDBusConnection::connectToBus(address, QStringLiteral("logind"));
        ASSERT_TRUE(logind.isConnected());
        ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
        ASSERT_TRUE(QDBusConnection::connectToBus(address, QStringLiteral("client")).isConnected());
        watch_ = MakeLogindResumeWatch([] { return QDBusConnection(QStringLiteral("client")); },
                                       [this] { ++wakes_; });
    }
    void TearDown() override {
        watch_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
        bus_.Stop();
    }

    static void Announce(bool going) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
        signal << going;
        QDBusConnection(QStringLiteral("logind")).send(signal);
    }

    PrivateSessionBus bus_;
    std::unique_ptr<ResumeWatch> watch_;
    int wakes_ = 0;
};

TEST_F(ResumeWatchTest, TheWakeIsHeardOnceListeningAndTheSleepIsNot) {
    Announce(false);  // not listening yet: nothing is connected before it matters
    QTest::qWait(100);
    EXPECT_EQ(wakes_, 0);

    watch_->Listen();
    watch_->Listen();  // once is enough; twice hears each wake once
    Announce(true);
    Announce(false);
    ASSERT_SOON_EQ(wakes_, 1);
    Announce(true);
    Announce(false);
    ASSERT_SOON_EQ(wakes_, 2);
    QTest::qWait(100);
    EXPECT_EQ(wakes_, 2);
}

TEST(ResumeWatchNoBusTest, WithoutASystemBusItStaysSilent) {
    int wakes = 0;
    auto watch = MakeLogindResumeWatch(
        [] {
            return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                 QStringLiteral("nobus"));
        },
        [&] { ++wakes; });
    watch->Listen();  // a container has no system bus: no error, no wake
    QTest::qWait(50);
    EXPECT_EQ(wakes, 0);
    QDBusConnection::disconnectFromBus(QStringLiteral("nobus"));
}

}  // namespace
}  // namespace vel::test
