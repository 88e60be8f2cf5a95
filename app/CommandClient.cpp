#include "app/CommandClient.h"

#include <chrono>
#include <ostream>
#include <thread>

#include "platform/CommandChannel.h"

namespace vel {

namespace {

bool StartsWhenNotRunning(RequestVerb verb) {
    return verb == RequestVerb::Begin || verb == RequestVerb::Toggle || verb == RequestVerb::Show ||
           verb == RequestVerb::Report;
}

// Sends, and once a copy has been started, keeps trying until it listens.
SendOutcome Send(const CommandLine& line, const CommandClientServices& services, std::string& reply,
                 std::ostream& err) {
    const std::string request = EncodeRequest(line.Request);
    SendOutcome outcome = SendCommandLine(request, reply, services.ReplyTimeoutMs, services.Dir);
    if (outcome != SendOutcome::NotRunning || !StartsWhenNotRunning(line.Request.Verb))
        return outcome;
    const bool inTray = line.Request.Verb != RequestVerb::Show;
    if (!services.StartProgram || !services.StartProgram(inTray)) {
        err << "veltrum: the program could not be started\n";
        return SendOutcome::NotRunning;
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(services.StartTimeoutMs);
    // The new copy reads its folder and builds its window before it listens.
    while (std::chrono::steady_clock::now() < deadline) {
        outcome = SendCommandLine(request, reply, services.ReplyTimeoutMs, services.Dir);
        if (outcome != SendOutcome::NotRunning) return outcome;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return SendOutcome::NotRunning;
}

}  // namespace

int RunCommandLine(const CommandLine& line, const CommandClientServices& services,
                   std::ostream& out, std::ostream& err) {
    switch (line.What) {
        case CommandLine::Kind::Help:
            out << UsageText();
            return kExitDone;
        case CommandLine::Kind::Version:
            out << "veltrum " VEL_VERSION "\n";
            return kExitDone;
        case CommandLine::Kind::Usage:
            err << "veltrum: " << line.Error << "\n" << UsageText();
            return kExitUsage;
        case CommandLine::Kind::Start:
            return kExitUsage;  // not a command: the caller starts the program instead
        case CommandLine::Kind::Command:
            break;
    }

    std::string replyLine;
    switch (Send(line, services, replyLine, err)) {
        case SendOutcome::NotRunning:
            if (line.Request.Verb == RequestVerb::Status && line.Json)
                out << "{\"state\":\"not running\"}\n";
            else if (line.Request.Verb == RequestVerb::Status)
                out << "Veltrum is not running.\n";
            else
                err << "veltrum: Veltrum is not running\n";
            return kExitNotRunning;
        case SendOutcome::NoAnswer:
            err << "veltrum: the running copy gave no answer\n";
            return kExitRefused;
        case SendOutcome::Replied:
            break;
    }
    const std::optional<CommandReply> reply = ParseReply(replyLine);
    if (!reply) {
        err << "veltrum: the running copy's answer was not understood\n";
        return kExitRefused;
    }
    if (reply->Kind != ReplyKind::Done) {
        err << "veltrum: " << reply->Text << "\n";
        return kExitRefused;
    }
    if (line.Request.Verb == RequestVerb::Status)
        out << (line.Json ? reply->Text + "\n" : StatusText(reply->Text));
    return kExitDone;
}

}  // namespace vel
