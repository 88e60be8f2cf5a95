// The command line's side of a note against a running channel: what is sent (words
// joined, the input's line ends), what is refused before anything is sent, and a
// note asked for printed back from its escaped reply. And the program's own exit
// status when its output cannot be written.
#include "app/CommandClient.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>
#include <atomic>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "control/CommandServer.h"
#include "platform/SystemReason.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

// A row of the table. Sent tells two empties apart: "" is a note that clears and does go out,
// while no value means either that nothing went out or, for a bare "note", that the request
// carried no note.
struct ClientCase {
    const char* What;
    std::vector<std::string> Arguments;  // after the program's own name
    std::string Input;                   // standard input
    CommandReply Reply;                  // the running copy's answer
    int Exit;
    std::optional<std::string> Sent{};  // the note that reached the copy; none: nothing sent
    std::string Out{};
    std::string ErrHas{};  // a part of standard error
};

// All one-byte characters and no line ends, so dropping trailing line breaks cannot bring it back
// under the cap.
const std::string kOverTheCap(2 * kMaxNoteBytes + 1, 'x');
// Defined above kCases because the table copies it, and objects in one source file are initialised
// in the order they are written.
const CommandReply kDone{ReplyKind::Done, ""};
// A marker, not input: Run compares the whole input with it and then reports a failed read.
const std::string kUnreadable = "<standard input cannot be read>";

// Each row goes through Run against the same server. A reply holds a backslash and an n where the
// note has a line break: "fixed it\nthen tested" on the wire prints as two lines plus a closing
// line break, but "done\n" already ends in one and gets no second.
const ClientCase kCases[] = {
    {"words joined",
     {"note", "fixed", "the", "login", "form"},
     "",
     kDone,
     0,
     "fixed the login form"},
    {"the input, its line ends as Windows writes them and the last ones dropped",
     {"note", "-"},
     "line one\r\nline two\r\n\n",
     kDone,
     0,
     "line one\nline two"},
    {"the input's lone carriage return a line break", {"note", "-"}, "a\rb", kDone, 0, "a\nb"},
    {"an input of line ends alone clears", {"note", "-"}, "\n\n", kDone, 0, ""},
    {"an empty argument clears", {"note", ""}, "", kDone, 0, ""},
    {"an input that cannot be read clears nothing",
     {"note", "-"},
     kUnreadable,
     kDone,
     1,
     std::nullopt,
     "",
     "veltrum: the note cannot be read from standard input"},
    {"an input over the cap",
     {"note", "-"},
     kOverTheCap,
     kDone,
     1,
     std::nullopt,
     "",
     "a note is at most 1000 characters"},
    {"a character too many",
     {"note", std::string(1001, 'x')},
     "",
     kDone,
     1,
     std::nullopt,
     "",
     "a note is at most 1000 characters"},
    {"not UTF-8", {"note", "caf\xE9"}, "", kDone, 1, std::nullopt, "", "valid UTF-8"},
    {"a control character",
     {"note", "\x1B[31mred"},
     "",
     kDone,
     1,
     std::nullopt,
     "",
     "no control characters"},
    {"refused by the copy",
     {"note", "x"},
     "",
     {ReplyKind::Refused, "no session is counting"},
     1,
     "x",
     "",
     "veltrum: no session is counting"},
    {"asked for",
     {"note"},
     "",
     {ReplyKind::Done, "fixed it\\nthen tested"},
     0,
     std::nullopt,
     "fixed it\nthen tested\n"},
    {"asked for, ending in a line break",
     {"note"},
     "",
     {ReplyKind::Done, "done\\n"},
     0,
     std::nullopt,
     "done\n"},
    {"asked for, none there", {"note"}, "", kDone, 0, std::nullopt, ""},
    {"asked for, an answer that is not escaped text",
     {"note"},
     "",
     {ReplyKind::Done, "a\\q"},
     1,
     std::nullopt,
     "",
     "not understood"},
};

// Client and server share this process: the client blocks on its own thread, and the test's thread
// runs the event loop that lets server_ answer.
class CommandClientTest : public testing::Test {
protected:
    // Runs the command line on a thread while the loop serves the channel.
    int Run(const std::vector<std::string>& arguments, const std::string& input, std::string& out,
            std::string& err) {
        // The pointers refer to the strings in arguments, which outlive the call. The program's
        // name comes first, as in a real argv.
        std::vector<const char*> argv = {"veltrum"};
        for (const std::string& a : arguments) argv.push_back(a.c_str());
        const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        std::ostringstream outStream;
        std::ostringstream errStream;
        CommandClientServices services;
        services.Dir = dir_.Path();
        // No value means the read failed, which differs from an empty input. Up to one byte more
        // than asked for is returned, so that too long an input shows: with most at 5, "abcdefgh"
        // gives "abcdef".
        services.ReadInput = [&input](std::size_t most) -> std::optional<std::string> {
            if (input == kUnreadable) return std::nullopt;
            return input.substr(0, most + 1);
        };
        // Atomic because the waiting loop reads it while the client's thread writes it. The plain
        // int exit is read only after the join.
        std::atomic<bool> done{false};
        int exit = -1;
        std::thread client([&] {
            exit = RunCommandLine(line, services, outStream, errStream);
            done = true;
        });
        // Joining straight away would block the event loop, and the client would wait for an
        // answer that could not come. A timeout is recorded without leaving, since destroying a
        // thread that was not joined ends the process.
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 30000));
        client.join();
        out = outStream.str();
        err = errStream.str();
        return exit;
    }

    test::TempDir dir_;
    CommandReply reply_;
    std::vector<CommandRequest> requests_;
    // Declared last, so it is destroyed first: its handler uses reply_ and requests_, and its
    // channel lies in dir_.
    CommandServer server_{[this](const CommandRequest& r) {
                              requests_.push_back(r);
                              return reply_;
                          },
                          nullptr, dir_.Path()};
};

TEST_F(CommandClientTest, ANoteIsSentAsTypedOrRefusedBeforeAndPrintedAsItWas) {
    ASSERT_TRUE(server_.Listening());
    for (const ClientCase& c : kCases) {
        SCOPED_TRACE(c.What);
        // One server serves all the rows, so what the row before sent must be cleared before
        // requests are counted.
        requests_.clear();
        reply_ = c.Reply;
        std::string out;
        std::string err;
        EXPECT_EQ(Run(c.Arguments, c.Input, out, err), c.Exit) << err;
        EXPECT_EQ(out, c.Out);
        // An empty ErrHas is found in any text, so rows without one do not check that standard
        // error stayed empty.
        EXPECT_NE(err.find(c.ErrHas), std::string::npos) << err;
        // A bare "note" asks for the note, which takes a request even though Sent has no value.
        const bool asked = c.Arguments.size() == 1;
        if (c.Sent || asked) {
            ASSERT_EQ(requests_.size(), 1u);
            EXPECT_EQ(requests_[0].Verb, RequestVerb::Note);
            // Compares optionals: an input of "\n\n" must arrive as "", and a bare "note" as no
            // value.
            EXPECT_EQ(requests_[0].Note, c.Sent);
        } else {
            EXPECT_TRUE(requests_.empty());
        }
    }
}

TEST(CommandClientNotRunningTest, ANoteWithNoCopyRunningStartsNoneAndSaysSo) {
    test::TempDir empty;
    bool started = false;
    CommandClientServices services;
    services.Dir = empty.Path();
    // Records the call and reports success, so an attempt to start a copy would show in started.
    services.StartProgram = [&started](bool) { return started = true; };
    for (std::vector<const char*> argv : {std::vector<const char*>{"veltrum", "note", "x"},
                                          std::vector<const char*>{"veltrum", "note"}}) {
        std::ostringstream out;
        std::ostringstream err;
        const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(RunCommandLine(line, services, out, err), kExitNotRunning);
        EXPECT_NE(err.str().find("not running"), std::string::npos) << err.str();
    }
    EXPECT_FALSE(started);
}

// Where the program's standard output goes.
enum class Output { File, FullDisk, ClosedPipe };

// Out is compared only when the output goes to a file. Unlike in ClientCase, an empty ErrHas
// demands an empty standard error.
struct OutputCase {
    const char* What;
    std::vector<std::string> Arguments;
    Output To;
    bool Running;  // a copy answers on the channel
    int Exit;
    std::string Out{};     // what the file holds
    std::string ErrHas{};  // a part of standard error; empty: none written
};

// The full disk and the closed pipe exist only off Windows. A failed write gives status 1, except
// in the last row, where 3 for not running outranks it.
const OutputCase kOutputCases[] = {
    {"the version to a file", {"--version"}, Output::File, false, 0, "veltrum " VEL_VERSION "\n"},
#ifndef _WIN32
    {"the status to a file", {"status", "--json"}, Output::File, true, 0, "{\"state\":\"idle\"}\n"},
    {"the status to a full disk",
     {"status", "--json"},
     Output::FullDisk,
     true,
     1,
     "",
     std::string("veltrum: cannot write the output (") + kReasonDiskFull + ")"},
    {"the status to a closed pipe",
     {"status"},
     Output::ClosedPipe,
     true,
     1,
     "",
     "veltrum: cannot write the output (" + SystemReason(EPIPE) + ")"},
    {"a note asked for to a closed pipe",
     {"note"},
     Output::ClosedPipe,
     true,
     1,
     "",
     "cannot write the output"},
    {"the version to a full disk", {"--version"}, Output::FullDisk, false, 1, "", "cannot write"},
    {"the help to a closed pipe", {"--help"}, Output::ClosedPipe, false, 1, "", "cannot write"},
    {"not running, told to a full disk, still says not running",
     {"status"},
     Output::FullDisk,
     false,
     3,
     "",
     "cannot write the output"},
#endif
};

class CommandOutputTest : public CommandClientTest {};

// Runs the built program as a child process, since its real standard output and exit status are
// what is tested. The server stays in this process.
TEST_F(CommandOutputTest, OutputThatCannotBeWrittenEndsTheProgramWithAStatusThatSaysSo) {
    ASSERT_TRUE(server_.Listening());
    // An empty directory where no server listens, for the rows with no running copy.
    test::TempDir nobody;
    for (const OutputCase& c : kOutputCases) {
        SCOPED_TRACE(c.What);
        reply_ = c.Arguments[0] == "note" ? CommandReply{ReplyKind::Done, "some words"}
                                          : CommandReply{ReplyKind::Done, "{\"state\":\"idle\"}"};
        const std::string outFile = dir_.File("out.txt");
        QProcess program;
        QStringList arguments;
        for (const std::string& a : c.Arguments) arguments << QString::fromStdString(a);
        program.setProgram(QStringLiteral(VEL_PROGRAM));
        program.setArguments(arguments);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Decides whether the program finds a copy: the directory of server_ or the empty one. The
        // rest of the environment is passed on unchanged.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                           QString::fromStdString(c.Running ? dir_.Path() : nobody.Path()));
        program.setProcessEnvironment(environment);
        program.setStandardInputFile(QProcess::nullDevice());
#ifndef _WIN32
        int pipeEnds[2] = {-1, -1};
        if (c.To == Output::ClosedPipe) {
            // Nobody reads it from the start: the first write meets a closed pipe.
            ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
            ::close(pipeEnds[0]);
            const int writeEnd = pipeEnds[1];
            // Runs in the child before the program starts. The duplicate on descriptor 1 does not
            // inherit close-on-exec, so it survives as standard output while the original pipe end
            // closes.
            program.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, 1); });
        }
#endif
        if (c.To == Output::File) program.setStandardOutputFile(QString::fromStdString(outFile));
        // On Linux, writes to this device fail as if the disk had no space left.
        if (c.To == Output::FullDisk) program.setStandardOutputFile(QStringLiteral("/dev/full"));
        program.start();
        ASSERT_TRUE(program.waitForStarted(30000)) << program.errorString().toStdString();
        // The loop serves the channel while the program asks.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 30000));
#ifndef _WIN32
        // The child has its own copy, so this process must close its end or each such row would
        // leave a descriptor open.
        if (pipeEnds[1] >= 0) ::close(pipeEnds[1]);
#endif
        const std::string err = program.readAllStandardError().toStdString();
        // A signal would end it without a word.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.Exit) << err;
        if (c.ErrHas.empty()) {
            EXPECT_EQ(err, "");
        } else {
            EXPECT_NE(err.find(c.ErrHas), std::string::npos) << err;
        }
        if (c.To == Output::File) {
            EXPECT_EQ(dir_.Read("out.txt"), c.Out);
        }
    }
}

}  // namespace
}  // namespace vel
