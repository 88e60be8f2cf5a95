// A second start's request shows the running copy's window, restored and in front,
// and the waiting dialog in front of it.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSignalSpy>
#include <QTest>

#include "platform/ShowRequest.h"
#include "tests/support/WaitFor.h"
#include "tests/ui/mainwindow/MainFormFixture.h"
#include "ui/GuardedConnect.h"
#include "ui/ShowRequestWatch.h"

namespace vel::test {
namespace {

class SecondStartTest : public MainFormTest {
protected:
    void SetUp() override {
        WriteSettings(QuietSettings());
        Create();
        watch_ = std::make_unique<ShowRequestWatch>(form.get(), socketDir_.Path());
        ASSERT_TRUE(watch_->Listening());
        ConnectGuarded(watch_.get(), &ShowRequestWatch::showRequested, form.get(),
                       &TMainForm::BringToFront);
    }
    void TearDown() override { watch_.reset(); }

    TempDir socketDir_;
    std::unique_ptr<ShowRequestWatch> watch_;
};

TEST_F(SecondStartTest, AHiddenWindowIsShown) {
    ASSERT_FALSE(form->isVisible());
    QSignalSpy asked(watch_.get(), &ShowRequestWatch::showRequested);
    ASSERT_TRUE(SendShowRequest(socketDir_.Path()));
    ASSERT_SOON_EQ(asked.count(), 1);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isMinimized());
}

TEST_F(SecondStartTest, AMinimisedWindowIsRestoredAndAnythingElseOnTheSocketDoesNothing) {
    form->show();
    form->showMinimized();
    QSignalSpy asked(watch_.get(), &ShowRequestWatch::showRequested);
    ASSERT_TRUE(SendShowRequest(socketDir_.Path()));
    ASSERT_SOON_EQ(asked.count(), 1);
    EXPECT_FALSE(form->windowState() & Qt::WindowMinimized);

    form->hide();
    // A stranger's datagram: read and dropped.
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socketDir_.File("veltrum-show");
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(
        ::sendto(fd, "hello", 5, 0, reinterpret_cast<const sockaddr*>(&address), sizeof address),
        5);
    ::close(fd);
    // Given the time the request above took to show, and more.
    QTest::qWait(200);
    EXPECT_EQ(asked.count(), 1);
    EXPECT_FALSE(form->isVisible());
}

}  // namespace
}  // namespace vel::test
