/*
 * Turns the program's arguments into a CommandLine value, and a status reply's JSON into lines for
 * a person to read. The parser sends nothing and prints nothing: its caller looks at What, starts
 * the program on Start and hands the other kinds to RunCommandLine. That function prints UsageText
 * for help and after a usage error, and passes a status reply through StatusText unless --json was
 * given. No state is kept between calls.
 */
#include "app/CommandLine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <string_view>

namespace vel {

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    // What is still Start here, so a bare call starts the program. The null checks come before the
    // string_view below, which must not be built from a null pointer.
    if (argc < 2 || !argv || !argv[1]) return line;
    const std::string_view first = argv[1];
    // Fills in the shared line and returns a copy of it, so a branch can report its error and
    // leave in one statement. It overrides the Command kind set further down.
    const auto usage = [&line](std::string error) {
        line.What = CommandLine::Kind::Usage;
        line.Error = std::move(error);
        return line;
    };
    if (first == "--help" || first == "-h") {
        line.What = argc == 2 ? CommandLine::Kind::Help : CommandLine::Kind::Usage;
        if (argc != 2) line.Error = "--help takes no arguments";
        return line;
    }
    if (first == "--version") {
        if (argc != 2) return usage("--version takes no arguments");
        line.What = CommandLine::Kind::Version;
        return line;
    }
    const std::optional<RequestVerb> verb = VerbFromName(first);
    // An unknown word is no usage error: the line stays Start, which is how "tray" gets through.
    if (!verb) return line;

    line.What = CommandLine::Kind::Command;
    line.Request.Verb = *verb;
    const std::string name(first);
    if (*verb == RequestVerb::Begin) {
        if (argc > 3) return usage("begin takes one project name at most");
        if (argc == 3) {
            line.Request.Project = argv[2];
            if (line.Request.Project.empty()) return usage("the project name is empty");
            // An empty encoding means the request cannot be sent. Tested here, it ends as bad
            // usage before any copy is contacted or started.
            if (EncodeRequest(line.Request).empty())
                return usage("the project name cannot be sent (too long or a control character)");
        }
        return line;
    }
    if (*verb == RequestVerb::Note) {
        if (argc == 2) return line;  // the note is asked for
        // A Note that is present but empty clears the note, while an absent one asks for it, so
        // this must come after the return above. For "-" it stays empty until the input is read.
        line.Request.Note.emplace();
        // Only a lone "-" means standard input; "note - milk" sets the text "- milk".
        if (argc == 3 && std::string_view(argv[2]) == "-") {
            line.NoteFromInput = true;
            return line;
        }
        // Unquoted words come as arguments of their own: one blank between them, as
        // they were typed.
        for (int i = 2; i < argc; ++i) {
            if (i > 2) *line.Request.Note += ' ';
            *line.Request.Note += argv[i];
        }
        return line;
    }
    if (*verb == RequestVerb::Status) {
        if (argc == 3 && std::string_view(argv[2]) == "--json") {
            line.Json = true;
            return line;
        }
        // Also catches "status --json x", where argc is 4 and the test above fails.
        if (argc > 2) return usage("status takes --json or nothing");
        return line;
    }
    if (argc > 2) return usage(name + " takes no arguments");
    return line;
}

std::string UsageText() {
    return "Usage: veltrum [tray]\n"
           "       veltrum COMMAND\n"
           "\n"
           "Without a command the program starts (hidden in the tray with \"tray\").\n"
           "Commands go to the copy that runs:\n"
           "  begin [PROJECT]  begin a session in PROJECT (or the open project), ending\n"
           "                   a session that runs in another one first\n"
           "  end              end the running session\n"
           "  pause            pause the running session\n"
           "  continue         continue the paused session\n"
           "  toggle           begin when idle, pause while counting, continue when paused\n"
           "  show             show the main window\n"
           "  report           open the report window\n"
           "  quit             save and end the program, without asking\n"
           "  status [--json]  the open project, the state, the session and the total\n"
           "  note [TEXT]      set the counting session's note to TEXT (\"\" clears it), or\n"
           "                   print it; with - the note is read from standard input\n"
           "  --help, --version\n"
           "\n"
           "begin, toggle, show and report start the program when no copy runs.\n"
           "Exit status: 0 done, 1 refused (the reason on standard error), 2 bad usage,\n"
           "3 not running.\n";
}

namespace {

// A note under its label: each further line indented to where the first began, a
// lone carriage return taken as a line break (printed, it would write over the
// label), the breaks at its end dropped.
std::string NoteLines(const std::string& note, std::size_t indent) {
    std::string lines;
    // Holding breaks back drops those at the end and keeps blank lines free of indent. With indent
    // 6, "a\r\n\nb" counts two breaks, then writes both and six blanks before "b". A note of
    // breaks alone gives an empty string.
    std::size_t breaks = 0;  // seen, written only when more text follows
    for (std::size_t i = 0; i < note.size(); ++i) {
        const char c = note[i];
        if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < note.size() && note[i + 1] == '\n') ++i;
            ++breaks;
            continue;
        }
        if (breaks > 0) {
            lines.append(breaks, '\n');
            lines.append(indent, ' ');
            breaks = 0;
        }
        lines += c;
    }
    return lines;
}

}  // namespace

std::string StatusText(const std::string& json) {
    // Text that does not parse gives an empty object, so the labels are still printed with nothing
    // after them.
    const QJsonObject status = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    const auto field = [&status](const char* key) {
        const QJsonValue value = status.value(QLatin1String(key));
        // A missing key or a value that is not a string reads as empty.
        return value.isString() ? value.toString().toStdString() : std::string();
    };
    std::string text;
    text += "Project: " + field("project") + "\n";
    text += "State: " + field("state") + "\n";
    text += "Session begin: " + field("begin") + "\n";
    text += "Session length: " + field("length") + "\n";
    text += "Project total: " + field("total") + "\n";
    constexpr char kNoteLabel[] = "Note: ";
    // sizeof counts the closing null, so 7 - 1 = 6 columns, the label's printed width.
    const std::string note = NoteLines(field("note"), sizeof kNoteLabel - 1);
    if (!note.empty()) text += kNoteLabel + note + "\n";
    return text;
}

}  // namespace vel
