#include "app/CommandClient.h"

#include <chrono>
#include <ostream>
#include <thread>

#include "control/NoteCommand.h"
#include "platform/CommandChannel.h"

namespace vel {

namespace {

// More than any note takes, with its line ends as Windows writes them.
constexpr std::size_t kMostInputBytes = 2 * kMaxNoteBytes;

// "\r\n" and a lone "\r" as "\n", as the note dialog takes them.
std::string WithLineFeeds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
            continue;
        }
        out += '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return out;
}

// The note to send; empty with the reason in why when it is not sent.
std::optional<std::string> NoteToSend(const CommandLine& line,
                                      const CommandClientServices& services, std::string& why) {
    std::string text = *line.Request.Note;
    if (line.NoteFromInput && services.ReadInput) {
        // Read with a cap: a file piped in by mistake is not taken in whole.
        const std::optional<std::string> input = services.ReadInput(kMostInputBytes);
        // Nothing read is no empty note: that would clear the one there.
        if (!input) {
            why = "the note cannot be read from standard input";
            return std::nullopt;
        }
        text = *input;
        if (text.size() > kMostInputBytes) {
            why = NoteTooLong();
            return std::nullopt;
        }
    }
    text = WithLineFeeds(text);
    // What echo and a file's last line end add is no part of the note.
    if (line.NoteFromInput) {
        while (!text.empty() && text.back() == '\n') text.pop_back();
    }
    why = NoteRefusal(text);
    if (!why.empty()) return std::nullopt;
    return text;
}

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

    CommandLine sent = line;
    if (sent.Request.Verb == RequestVerb::Note && sent.Request.Note) {
        std::string why;
        sent.Request.Note = NoteToSend(line, services, why);
        if (!sent.Request.Note) {
            err << "veltrum: " << why << "\n";
            return kExitRefused;
        }
    }
    std::string replyLine;
    switch (Send(sent, services, replyLine, err)) {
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
    if (line.Request.Verb == RequestVerb::Note && !line.Request.Note) {
        const std::optional<std::string> note = UnescapeText(reply->Text);
        if (!note) {
            err << "veltrum: the running copy's answer was not understood\n";
            return kExitRefused;
        }
        if (!note->empty()) out << *note << (note->back() == '\n' ? "" : "\n");
    }
    return kExitDone;
}

int EndCommandLine(int status, ConsoleStreams& console) {
    const std::optional<std::string> failure = console.FinishOut();
    if (!failure) return status;
    console.Err() << "veltrum: cannot write the output"
                  << (failure->empty() ? "" : " (" + *failure + ")") << "\n";
    return status == kExitDone ? kExitRefused : status;
}

}  // namespace vel
