// The command channel's named pipe: a request gets its reply, the name cannot be
// taken by a second listener nor served beside a pipe someone else made first,
// every instance admits this user alone, nobody listening is "not running".
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <ostream>
#include <vector>

#include "platform/CommandChannel.h"
#include "platform/CommandProtocol.h"
#include "tests/support/CommandExchange.h"

namespace vel {
namespace {

// A channel of each test's own: tests run side by side under one user.
std::string OwnChannel(const char* test) {
    return std::string(test) + "-" + std::to_string(::GetCurrentProcessId());
}

TEST(CommandPipeTest, NobodyListeningIsNotRunning) {
    std::string reply;
    EXPECT_EQ(SendCommandLine("status\n", reply, 1000, OwnChannel("nobody")),
              SendOutcome::NotRunning);
}

TEST(CommandPipeTest, ARequestGetsItsReplyAndTheNameIsTheFirstListenersAlone) {
    const std::string channel = OwnChannel("reply");
    CommandListener listener(channel);
    ASSERT_TRUE(listener.Listening());
    CommandListener second(channel);
    EXPECT_FALSE(second.Listening());

    // Short exchanges, and the longest request with the longest reply, each whole.
    const std::pair<std::string, std::string> exchanges[] = {
        {"begin Alpha\n", "ok fine"},
        {"status\n", "ok fine"},
        {"note set " + std::string(kMaxNoteBytes, 'x') + "\n",
         "ok " + std::string(kMaxReplyBytes - 4, 'y')},
    };
    for (const auto& [request, answer] : exchanges) {
        test::ExpectExchange(listener, channel, request, answer);
    }
}

std::wstring PipeNameOf(const std::string& channel) {
    const std::string name = CommandChannelAddress(channel);
    return std::wstring(name.begin(), name.end());  // the test channels' names are ASCII
}

HANDLE OpenClient(const std::string& channel, DWORD access) {
    return ::CreateFileW(PipeNameOf(channel).c_str(), access, 0, nullptr, OPEN_EXISTING, 0,
                         nullptr);
}

TEST(CommandPipeTest, AConnectionHasHungUpOnceItsClientClosedItsHandle) {
    const std::string channel = OwnChannel("hungup");
    CommandListener listener(channel);
    ASSERT_TRUE(listener.Listening());
    const struct {
        const char* Name;
        std::string Sent;
        bool Closes;
    } cases[] = {
        {"open and silent", "", false},
        {"half a line, open", "sta", false},
        {"closed", "", true},
        {"half a line, closed", "sta", true},
    };
    for (const auto& c : cases) {
        const HANDLE client = OpenClient(channel, GENERIC_READ | GENERIC_WRITE);
        ASSERT_NE(client, INVALID_HANDLE_VALUE) << c.Name << ": " << ::GetLastError();
        std::unique_ptr<CommandConnection> connection = test::AcceptOne(listener);
        ASSERT_TRUE(connection) << c.Name;
        DWORD written = 0;
        if (!c.Sent.empty()) {
            ASSERT_TRUE(::WriteFile(client, c.Sent.data(), static_cast<DWORD>(c.Sent.size()),
                                    &written, nullptr));
        }
        if (c.Closes) ::CloseHandle(client);
        EXPECT_EQ(connection->HungUp(), c.Closes) << c.Name;
        if (!c.Closes) ::CloseHandle(client);
    }
}

// Ways someone else may hold the name first: an instance waiting for its client, one
// busy with its client, a pipe of a single instance.
struct Squatter {
    const char* Name;
    DWORD Instances;
    bool Busy;
};

void PrintTo(const Squatter& s, std::ostream* os) {
    *os << s.Name;
}

class CommandPipeSquatterTest : public testing::TestWithParam<Squatter> {};

TEST_P(CommandPipeSquatterTest, APipeOfThatNameMadeFirstLeavesUsNotListening) {
    const std::string channel = OwnChannel(GetParam().Name);
    // The default security of this process: whoever made it, it is not ours.
    const HANDLE squatter = ::CreateNamedPipeW(PipeNameOf(channel).c_str(), PIPE_ACCESS_DUPLEX,
                                               PIPE_TYPE_BYTE | PIPE_WAIT, GetParam().Instances,
                                               4096, 4096, 0, nullptr);
    ASSERT_NE(squatter, INVALID_HANDLE_VALUE) << ::GetLastError();
    HANDLE client = INVALID_HANDLE_VALUE;
    if (GetParam().Busy) {
        client = OpenClient(channel, GENERIC_READ | GENERIC_WRITE);
        ASSERT_NE(client, INVALID_HANDLE_VALUE) << ::GetLastError();
    }
    {
        CommandListener listener(channel);
        EXPECT_FALSE(listener.Listening());
        EXPECT_EQ(listener.Accept(), nullptr);
    }
    if (client != INVALID_HANDLE_VALUE) ::CloseHandle(client);
    ::CloseHandle(squatter);
    // Gone with its last handle: the name is free for us again.
    CommandListener listener(channel);
    EXPECT_TRUE(listener.Listening());
}

INSTANTIATE_TEST_SUITE_P(Squatters, CommandPipeSquatterTest,
                         testing::Values(Squatter{"Waiting", PIPE_UNLIMITED_INSTANCES, false},
                                         Squatter{"Busy", PIPE_UNLIMITED_INSTANCES, true},
                                         Squatter{"SingleInstance", 1, false}),
                         [](const testing::TestParamInfo<Squatter>& info) {
                             return std::string(info.param.Name);
                         });

std::vector<unsigned char> CurrentUser() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    if (size == 0 || !::GetTokenInformation(token, TokenUser, user.data(), size, &size)) user = {};
    ::CloseHandle(token);
    return user;
}

TEST(CommandPipeTest, EveryInstanceAdmitsThisUserAlone) {
    const std::string channel = OwnChannel("security");
    CommandListener listener(channel);
    ASSERT_TRUE(listener.Listening());
    std::vector<unsigned char> user = CurrentUser();
    ASSERT_FALSE(user.empty());
    const PSID self = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;

    // The first instance, then the one made when the first was taken.
    std::vector<std::unique_ptr<CommandConnection>> taken;
    for (const char* instance : {"first", "next"}) {
        const HANDLE client = OpenClient(channel, GENERIC_READ | GENERIC_WRITE | READ_CONTROL);
        ASSERT_NE(client, INVALID_HANDLE_VALUE) << instance << ": " << ::GetLastError();
        PACL dacl = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_EQ(::GetSecurityInfo(client, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                    nullptr, &dacl, nullptr, &descriptor),
                  static_cast<DWORD>(ERROR_SUCCESS))
            << instance;
        ASSERT_NE(dacl, nullptr) << instance << ": a null DACL admits everyone";
        ASSERT_EQ(dacl->AceCount, 1) << instance;
        void* ace = nullptr;
        ASSERT_TRUE(::GetAce(dacl, 0, &ace));
        const auto* header = static_cast<ACE_HEADER*>(ace);
        EXPECT_EQ(header->AceType, ACCESS_ALLOWED_ACE_TYPE) << instance;
        // Not inherited from anywhere, nor handed on.
        EXPECT_EQ(header->AceFlags & (INHERITED_ACE | OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE),
                  0)
            << instance;
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        EXPECT_TRUE(::EqualSid(const_cast<DWORD*>(&allowed->SidStart), self)) << instance;
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        ASSERT_TRUE(::GetSecurityDescriptorControl(descriptor, &control, &revision));
        EXPECT_NE(control & SE_DACL_PROTECTED, 0) << instance << ": entries may be inherited";
        ::LocalFree(descriptor);
        ::CloseHandle(client);
        taken.push_back(test::AcceptOne(listener));
        ASSERT_TRUE(taken.back()) << instance;
    }
}

}  // namespace
}  // namespace vel
