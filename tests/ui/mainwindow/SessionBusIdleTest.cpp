// GNOME's idle monitor on a session bus of the test's own: asked without waiting,
// answered from the last reply, and given up when the service is not there.
#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTest>

#include <atomic>
#include <vector>

#include "tests/support/WaitFor.h"
#include "tests/ui/mainwindow/PrivateSessionBus.h"
#include "ui/DesktopIdle.h"

namespace vel::test {
namespace {

// The idle monitor's methods, answering what the test sets: the idle time, and
// watches for the user's return that the test fires.
class FakeIdleMonitor final : public QDBusVirtualObject {
public:
    std::atomic<qulonglong> IdleMs{5000};
    int Questions = 0;
    std::vector<uint> Watches;            // ids given out
    std::vector<qulonglong> IdleWatchMs;  // AddIdleWatch's intervals, by watch
    std::vector<uint> Removed;
    bool RefuseWatches = false;
    bool HoldWatchReplies = false;  // a watch's id comes back only at Release()
    std::vector<QDBusMessage> Held;

    void Release() {
        std::vector<QDBusMessage> held;
        held.swap(Held);
        for (const QDBusMessage& reply : held)
            QDBusConnection(QStringLiteral("monitor")).send(reply);
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String("org.gnome.Mutter.IdleMonitor")) return false;
        const bool idleWatch = message.member() == QLatin1String("AddIdleWatch");
        if (message.member() == QLatin1String("AddUserActiveWatch") || idleWatch) {
            IdleWatchMs.push_back(idleWatch ? message.arguments().value(0).toULongLong() : 0);
            if (RefuseWatches) {
                connection.send(message.createErrorReply(QDBusError::UnknownMethod, "no watches"));
                return true;
            }
            Watches.push_back(static_cast<uint>(Watches.size() + 7));
            const QDBusMessage reply = message.createReply(QVariant::fromValue(Watches.back()));
            if (HoldWatchReplies)
                Held.push_back(reply);
            else
                connection.send(reply);
            return true;
        }
        if (message.member() == QLatin1String("RemoveWatch")) {
            Removed.push_back(message.arguments().value(0).toUInt());
            connection.send(message.createReply());
            return true;
        }
        if (message.member() != QLatin1String("GetIdletime")) return false;
        ++Questions;
        connection.send(message.createReply(QVariant::fromValue(IdleMs.load())));
        return true;
    }
};

class SessionBusIdleTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString daemon = PrivateSessionBus::Daemon();
        if (daemon.isEmpty()) GTEST_SKIP() << "no dbus-daemon (scripts/setup.sh installs it)";
        address_ = bus_.Start(daemon);
        ASSERT_FALSE(address_.isEmpty());
        QDBusConnection service =
            QDBusConnection::connectToBus(address_, QStringLiteral("monitor"));
        ASSERT_TRUE(service.isConnected());
        ASSERT_TRUE(service.registerVirtualObject(
            QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), &monitor_));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.gnome.Mutter.IdleMonitor")));
        ASSERT_TRUE(
            QDBusConnection::connectToBus(address_, QStringLiteral("client")).isConnected());
        source_ =
            MakeSessionBusIdleSource([] { return QDBusConnection(QStringLiteral("client")); });
    }
    void TearDown() override {
        source_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        // Calls already handed to the monitor's thread must reach it while it and its
        // connection live: destroyed undelivered, they touch the gone connection.
        QDBusConnection(QStringLiteral("monitor"))
            .unregisterObject(QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"));
        QCoreApplication::sendPostedEvents();
        QDBusConnection::disconnectFromBus(QStringLiteral("monitor"));
        bus_.Stop();
    }

    PrivateSessionBus bus_;
    QString address_;
    FakeIdleMonitor monitor_;
    std::unique_ptr<IdleSource> source_;
};

TEST_F(SessionBusIdleTest, AnswersFromTheLastReplyWithoutWaiting) {
    // The first question has no answer yet: nothing is waited for.
    EXPECT_FALSE(source_->IdleSeconds().has_value());
    ASSERT_SOON(source_->IdleSeconds().has_value());
    const double first = *source_->IdleSeconds();
    EXPECT_GE(first, 5.0);
    EXPECT_LT(first, 6.0);

    monitor_.IdleMs = 250;  // input came
    ASSERT_SOON(*source_->IdleSeconds() < 1.0);
    EXPECT_GE(monitor_.Questions, 2);
}

TEST_F(SessionBusIdleTest, NoServiceMeansNoIdleTimeForGood) {
    // Only the name is given up; the object and its connection stay, so the service can return
    // below.
    QDBusConnection(QStringLiteral("monitor"))
        .unregisterService(QStringLiteral("org.gnome.Mutter.IdleMonitor"));
    // At least 400 ms of event loop in which the failure can reach the source.
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(source_->IdleSeconds().has_value());
        QTest::qWait(20);
    }
    const int asked = monitor_.Questions;
    QDBusConnection(QStringLiteral("monitor"))
        .registerService(QStringLiteral("org.gnome.Mutter.IdleMonitor"));
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(source_->IdleSeconds().has_value());
        QTest::qWait(20);
    }
    // The service is back by now, yet the count stands still: after the failure the source must
    // not ask again.
    EXPECT_EQ(monitor_.Questions, asked);
}

void Fire(uint id) {
    QDBusMessage fired = QDBusMessage::createSignal(
        QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
        QStringLiteral("org.gnome.Mutter.IdleMonitor"), QStringLiteral("WatchFired"));
    fired << id;
    QDBusConnection(QStringLiteral("monitor")).send(fired);
}

TEST_F(SessionBusIdleTest, AWatchForTheReturnRingsOnceWhenItsOwnWatchFires) {
    int rang = 0;
    ASSERT_TRUE(source_->WatchForReturn([&] { ++rang; }));
    ASSERT_SOON(monitor_.Watches.size() == 1u);
    Fire(monitor_.Watches[0] + 1);  // another program's watch
    Fire(monitor_.Watches[0]);
    ASSERT_SOON(rang == 1);
    Fire(monitor_.Watches[0]);  // fired once: no second ring
    QTest::qWait(50);
    EXPECT_EQ(rang, 1);

    // A new watch replaces the old; ended, it is removed from the monitor.
    ASSERT_TRUE(source_->WatchForReturn([&] { rang += 10; }));
    ASSERT_SOON(monitor_.Watches.size() == 2u);
    source_->WatchForReturn({});
    ASSERT_SOON(monitor_.Removed == std::vector<uint>{monitor_.Watches[1]});
    Fire(monitor_.Watches[1]);
    QTest::qWait(50);
    EXPECT_EQ(rang, 1);
}

TEST_F(SessionBusIdleTest, AMonitorWithoutWatchesRingsOnceSoTheIdleTimeIsAskedThenSaysItCannot) {
    monitor_.RefuseWatches = true;
    int rang = 0;
    ASSERT_TRUE(source_->WatchForReturn([&] { ++rang; }));
    ASSERT_SOON(rang == 1);
    ASSERT_TRUE(source_->WatchForIdle(60, [&] { rang += 10; }));
    ASSERT_SOON(rang == 11);
    // Asked again, it would ring again at once, and the caller would ask for ever.
    EXPECT_FALSE(source_->WatchForReturn([&] { ++rang; }));
    EXPECT_FALSE(source_->WatchForIdle(60, [&] { ++rang; }));
    QTest::qWait(50);
    EXPECT_EQ(rang, 11);
    EXPECT_EQ(monitor_.IdleWatchMs.size(), 2u);
}

// A watch ended before the monitor gave its id must not stay in the monitor's
// process: the id that comes late is removed at once, and its firing rings nothing.
TEST_F(SessionBusIdleTest, AWatchEndedBeforeItsIdCameIsRemovedWhenTheIdComes) {
    using Add = bool (*)(IdleSource&, std::function<void()>);
    const struct {
        const char* Name;
        Add Watch;
        bool Replaced;  // by a new watch, else ended by an empty rang
    } cases[] = {
        {"return, ended", [](IdleSource& s, auto r) { return s.WatchForReturn(std::move(r)); },
         false},
        {"return, replaced", [](IdleSource& s, auto r) { return s.WatchForReturn(std::move(r)); },
         true},
        {"idle, ended", [](IdleSource& s, auto r) { return s.WatchForIdle(60, std::move(r)); },
         false},
        {"idle, replaced", [](IdleSource& s, auto r) { return s.WatchForIdle(60, std::move(r)); },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const size_t before = monitor_.Watches.size();  // ids stay unique across cases
        monitor_.Removed.clear();
        monitor_.HoldWatchReplies = true;
        int rang = 0;
        ASSERT_TRUE(c.Watch(*source_, [&] { ++rang; }));
        ASSERT_SOON(monitor_.Held.size() == 1u);
        const uint late = monitor_.Watches[before];
        const auto second = [&] { return c.Watch(*source_, [&] { rang += 10; }); };
        if (c.Replaced) {
            ASSERT_TRUE(second());
            ASSERT_SOON(monitor_.Held.size() == 2u);
        } else {
            ASSERT_TRUE(c.Watch(*source_, {}));
        }
        monitor_.HoldWatchReplies = false;
        monitor_.Release();
        ASSERT_SOON(monitor_.Removed == std::vector<uint>{late});
        if (!c.Replaced) {
            ASSERT_TRUE(second());
            ASSERT_SOON(monitor_.Watches.size() == before + 2);
        }
        // The late watch's firing reaches us before the live one's: once the live one
        // has rung, the late one would have rung too.
        Fire(late);
        Fire(monitor_.Watches[before + 1]);
        ASSERT_SOON(rang == 10);
        ASSERT_TRUE(c.Watch(*source_, {}));
    }
}

// The look a ring brings must see the idle time of the ring's moment, not the last
// reply's grown by the time since: input since that reply would be missed.
TEST_F(SessionBusIdleTest, AWatchRingsOnceAFreshIdleTimeHasCome) {
    ASSERT_SOON(source_->IdleSeconds().has_value());  // 5 s, long before the watch fires
    ASSERT_TRUE(source_->WatchForIdle(60, [] {}));
    ASSERT_SOON(monitor_.Watches.size() == 1u);
    EXPECT_EQ(monitor_.IdleWatchMs, std::vector<qulonglong>{60'000});
    const uint first = monitor_.Watches[0];

    std::optional<double> seen;
    ASSERT_TRUE(source_->WatchForIdle(60, [&] { seen = source_->IdleSeconds(); }));
    ASSERT_SOON(monitor_.Watches.size() == 2u);
    ASSERT_SOON(monitor_.Removed == std::vector<uint>{first});  // replaced
    QTest::qWait(50);
    monitor_.IdleMs = 60'000;
    Fire(monitor_.Watches[1]);
    ASSERT_SOON(seen.has_value());
    EXPECT_GE(*seen, 60.0);
    EXPECT_LT(*seen, 61.0);
    // An idle watch would fire again at the next such stretch: it is removed.
    ASSERT_SOON(monitor_.Removed == std::vector<uint>{first, monitor_.Watches[1]});

    seen.reset();
    ASSERT_TRUE(source_->WatchForReturn([&] { seen = source_->IdleSeconds(); }));
    ASSERT_SOON(monitor_.Watches.size() == 3u);
    QTest::qWait(50);
    monitor_.IdleMs = 20;  // the user is back
    Fire(monitor_.Watches[2]);
    ASSERT_SOON(seen.has_value());
    EXPECT_LT(*seen, 1.0);
}

}  // namespace
}  // namespace vel::test
