#!/usr/bin/python3
"""veltrum-report end to end: the real program on a temporary folder, its CSV read
back with Python's csv module and its iCalendar with python3-icalendar.

Usage: tool_readers.py VELTRUM_REPORT_BINARY [PDF_MODULE]
"""
import csv
import datetime as dt
import io
import os
import shutil
import struct
import subprocess
import sys
import tempfile

import icalendar

EPOCH = dt.datetime(1899, 12, 30)
failures = []


def check(what, ok, detail=""):
    print(("ok: " if ok else "FAIL: ") + what + ("" if ok else f"  ({detail})"))
    if not ok:
        failures.append(what)


def days(y, mo, d, h=0, mi=0, s=0):
    return (dt.datetime(y, mo, d, h, mi, s) - EPOCH) / dt.timedelta(days=1)


def write_project(folder, name, sessions):
    with open(os.path.join(folder, name + ".velp"), "wb") as f:
        for begin, hours in sessions:
            f.write(struct.pack("<dd", begin, hours / 24))


def write_notes(folder, name, notes):
    """The notes file as the README describes it: begin bits, ordinal, byte count, note."""
    out = b"velnotes 1\n"
    for begin, text in notes:
        data = text.encode("utf-8")
        bits = struct.unpack("<Q", struct.pack("<d", begin))[0]
        out += b"%016x 0 %d\n" % (bits, len(data)) + data + b"\n"
    with open(os.path.join(folder, name + ".velnotes"), "wb") as f:
        f.write(out)


# Notes that need quoting in CSV and escaping and folding in iCalendar.
NOTES = {
    (2026, 6, 1, 9, 0): 'Fixed the login form, "again";\nthen the report\\ ' + "Überlänge 東京 😀 " * 4,
    (2026, 12, 22, 8, 0): "short",
}


# Names that a CSV or calendar writer gets wrong when it does not quote, escape and
# fold properly; long enough to fold, with sequences of several bytes at the folds.
NAMES = [
    'Comma, and "quotes"',
    "semi;colon back\\slash",
    "two\nlines",
    "Zürich 東京 😀 " + "Überlänge-東京-" * 6,
    "Plain",
]

# Central European rules without a zone file: +1 h in winter, +2 h in summer.
ZONE = "CET-1CEST,M3.5.0,M10.5.0/3"

SESSIONS = {
    # local begin, hours; the UTC begin and end expected in the calendar
    NAMES[0]: [((2026, 6, 1, 9, 0), 1.5, "20260601T070000Z", "20260601T083000Z")],
    NAMES[1]: [((2026, 12, 21, 23, 0), 2, "20261221T220000Z", "20261222T000000Z")],
    NAMES[2]: [((2026, 3, 29, 1, 30), 2, "20260329T003000Z", "20260329T023000Z")],
    NAMES[3]: [((2026, 10, 25, 1, 30), 2, "20261024T233000Z", "20261025T013000Z"),
               ((2026, 12, 22, 8, 0), 0.25, "20261222T070000Z", "20261222T071500Z")],
    NAMES[4]: [((2026, 12, 23, 10, 0), 0, "20261223T090000Z", None)],
}


def run(binary, *args, cwd=None, stdout=subprocess.PIPE):
    env = dict(os.environ, TZ=ZONE)
    return subprocess.run([binary, *args], cwd=cwd, env=env, stdout=stdout,
                          stderr=subprocess.PIPE)


def main():
    built = sys.argv[1]
    tmp = tempfile.mkdtemp(prefix="veltrum-report-e2e.")
    try:
        folder = os.path.join(tmp, "app")
        os.mkdir(folder)
        binary = os.path.join(folder, "veltrum-report")
        shutil.copy2(built, binary)
        module = sys.argv[2] if len(sys.argv) > 2 else None
        if module:
            shutil.copy2(module, os.path.join(folder, os.path.basename(module)))
        for name, sessions in SESSIONS.items():
            write_project(folder, name, [(days(*b), h) for b, h, _, _ in sessions])
            write_notes(folder, name, [(days(*b), NOTES[b]) for b, _, _, _ in sessions if b in NOTES])
        with open(os.path.join(folder, "settings"), "wb") as f:
            f.write(b"\0" * 116)
        before = sorted(os.listdir(folder))
        stamps = {n: os.stat(os.path.join(folder, n)).st_mtime_ns for n in before}

        # --- sessions as CSV, read by the csv module; run from elsewhere, so the
        # folder is the executable's own.
        r = run(binary, "--sessions", "--format", "csv", cwd=tmp)
        check("sessions as CSV: exit 0", r.returncode == 0, r.stderr)
        check("CRLF after every record", r.stdout.count(b"\r\n") == 1 + sum(map(len, SESSIONS.values())))
        rows = list(csv.reader(io.StringIO(r.stdout.decode("utf-8"), newline="")))
        check("header", rows[0] == ["Project", "Begin", "End", "Seconds", "Seconds exact", "Length", "Note"],
              rows[0])
        expected = []
        csv_begins = {}  # (name, UTC start as the calendar writes it) from the CSV's own offset
        for name in sorted(SESSIONS, key=lambda n: n.encode()):
            for b, h, utc, _ in SESSIONS[name]:
                begin = dt.datetime(*b)
                expected.append([name, begin.isoformat(), None, f"{round(h * 3600)}",
                                 f"{h * 3600:.3f}", None, NOTES.get(b, ""), utc])
        got = rows[1:]
        check("one record per session", len(got) == len(expected), got)
        for g, e in zip(got, expected):
            check(f"name {e[0]!r} comes through exactly", g[0] == e[0], g[0])
            begin = dt.datetime.fromisoformat(g[1])
            check(f"begin {e[1]} with its UTC offset", g[1][:19] == e[1] and begin.utcoffset() is not None, g[1])
            check(f"begin {e[1]} is the UTC instant {e[7]}",
                  begin.astimezone(dt.timezone.utc).strftime("%Y%m%dT%H%M%SZ") == e[7], g[1])
            check(f"end {g[2]} has an offset", dt.datetime.fromisoformat(g[2]).utcoffset() is not None)
            check(f"seconds {e[3]}", g[3] == e[3], g[3])
            check(f"seconds exact {e[4]}", g[4] == e[4], g[4])
            check(f"note of {e[1]} comes through exactly", g[6] == e[6], g[6])
            csv_begins[(g[0], begin.astimezone(dt.timezone.utc).strftime("%Y%m%dT%H%M%SZ"))] = g[6]
        # Wall-clock ends: two hours over the spring jump end at 04:30, over the autumn
        # one at the second 02:30 (the later one, +01:00).
        ends = {(g[0], g[1][:19]): g[2] for g in got}
        check("end across the spring jump", ends[(NAMES[2], "2026-03-29T01:30:00")] == "2026-03-29T04:30:00+02:00")
        check("end across the autumn jump", ends[(NAMES[3], "2026-10-25T01:30:00")] == "2026-10-25T02:30:00+01:00")
        check("duration text", ends and got[0][5].endswith("s") and " " in got[0][5], got[0])

        # --- totals per ISO week as CSV
        r = run(binary, "--format", "csv", "--by", "week", "--from", "2026-12-21", "--to", "2027-01-03")
        rows = list(csv.reader(io.StringIO(r.stdout.decode("utf-8"), newline="")))
        check("totals CSV: exit 0", r.returncode == 0, r.stderr)
        check("totals header",
              rows[0] == ["Period", "First day", "Last day", "Project", "Seconds", "Seconds exact", "Length"])
        by = {(row[0], row[3]): row for row in rows[1:]}
        check("a record per week and project", len(rows) - 1 == 2 * len(NAMES), len(rows))
        check("week 52 of the semicolon project: 2 h", by[("2026-W52", NAMES[1])][4] == "7200")
        check("week 52 of the long name: 15 min", by[("2026-W52", NAMES[3])][4] == "900")
        check("week 53 spans the year's end", by[("2026-W53", NAMES[0])][1:3] == ["2026-12-28", "2027-01-03"])

        # --- calendar, read by icalendar
        r = run(binary, "--format", "ics")
        check("calendar: exit 0", r.returncode == 0, r.stderr)
        raw = r.stdout
        lines = raw.split(b"\r\n")
        check("ends with CRLF", raw.endswith(b"\r\n"))
        check("no bare LF", b"\n" not in raw.replace(b"\r\n", b""))
        check("no line over 75 octets", max(len(l) for l in lines) <= 75, max(len(l) for l in lines))
        check("folded somewhere", any(l.startswith(b" ") for l in lines))
        for l in lines:
            l.decode("utf-8")  # raises when a fold cut a sequence
        cal = icalendar.Calendar.from_ical(raw)
        events = [c for c in cal.walk() if c.name == "VEVENT"]
        check("one VEVENT per session", len(events) == sum(map(len, SESSIONS.values())), len(events))
        wanted = {(n, s[2]): s for n, ss in SESSIONS.items() for s in ss}
        uids = set()
        for e in events:
            summary = str(e["SUMMARY"])
            start = e["DTSTART"].dt
            key = (summary, start.strftime("%Y%m%dT%H%M%SZ"))
            check(f"summary {summary!r} and start {key[1]} as written", key in wanted, key)
            check("start in UTC", start.utcoffset() == dt.timedelta(0))
            if key in wanted:
                end = wanted[key][3]
                if end is None:
                    check("no length, no DTEND", "DTEND" not in e)
                else:
                    check(f"end {end}", e["DTEND"].dt.strftime("%Y%m%dT%H%M%SZ") == end)
            if key in wanted:
                begin = wanted[key]
                note = next((NOTES[b] for b, _, u, _ in SESSIONS[summary] if u == key[1] and b in NOTES), "")
                description = str(e["DESCRIPTION"])
                length = description.split("\n", 1)[0]
                check(f"description of {key[1]} starts with the length", length.endswith("s") and "h " in length,
                      description)
                check(f"description of {key[1]} holds the note", description == (length + "\n" + note if note else length),
                      description)
                check(f"CSV and calendar agree on the begin of {key[1]}", key in csv_begins, key)
            uids.add(str(e["UID"]))
            check("DTSTAMP in UTC", e["DTSTAMP"].dt.utcoffset() == dt.timedelta(0))
        check("UIDs distinct", len(uids) == len(events))
        again = icalendar.Calendar.from_ical(run(binary, "--format", "ics").stdout)
        check("UIDs stable from one export to the next",
              {str(e["UID"]) for e in again.walk() if e.name == "VEVENT"} == uids)

        # --- text, and the errors with their statuses
        r = run(binary, "--project", "Plain", "--dir", folder)
        check("text: exit 0", r.returncode == 0 and b"Total 0h 0m 0s  Plain" in r.stdout, r.stdout)
        r = run(binary, "--help")
        check("--help: exit 0 and usage", r.returncode == 0 and r.stdout.startswith(b"Usage: veltrum-report"))
        for args, status, says in [
            (["--by", "year"], 2, b"--by wants day, week or month"),
            (["--nonsense"], 2, b"unknown option"),
            (["--project", "Missing"], 3, b"no project 'Missing'"),
            (["--dir", os.path.join(tmp, "nowhere")], 4, b"cannot read the folder"),
        ]:
            r = run(binary, *args)
            check(f"{' '.join(args)}: exit {status}", r.returncode == status and says in r.stderr
                  and not r.stdout, (r.returncode, r.stderr))
        if os.path.exists("/dev/full"):
            with open("/dev/full", "wb") as full:
                r = run(binary, "--sessions", stdout=full)
            check("a full output: exit 4", r.returncode == 4 and b"cannot write" in r.stderr,
                  (r.returncode, r.stderr))
        if os.geteuid() != 0:
            locked = os.path.join(folder, "Plain.velp")
            os.chmod(locked, 0)
            r = run(binary)
            os.chmod(locked, 0o644)
            check("an unreadable project file: exit 4", r.returncode == 4 and b"Cannot open file" in r.stderr,
                  (r.returncode, r.stderr))

        # --- a timesheet as PDF, read back by poppler's pdftotext and pdfinfo
        if module and shutil.which("pdftotext") and shutil.which("pdfinfo"):
            sheet = os.path.join(tmp, "sheet.pdf")
            r = run(binary, "--format", "pdf", "--by", "month", "--output", sheet)
            check("timesheet PDF: exit 0", r.returncode == 0 and os.path.exists(sheet), r.stderr)
            info = subprocess.run(["pdfinfo", sheet], stdout=subprocess.PIPE).stdout.decode()
            check("a PDF a reader opens, on A4 without a locale", "(A4)" in info, info)
            text = subprocess.run(["pdftotext", "-layout", sheet, "-"], stdout=subprocess.PIPE).stdout.decode()
            flat = " ".join(text.split())
            for name in NAMES:
                first = name.split("\n")[0][:9]  # before any emoji, which the fonts may lack
                check(f"project {first!r} in the timesheet", first in text, first)
            for b, note in NOTES.items():
                words = " ".join(note.split())[:24]
                check(f"note of {dt.datetime(*b)} in the timesheet", words in flat, words)
            check("numbered pages", "Page 1 of" in text)
            check("a grand total", "Grand total:" in text)
            r = run(binary, "--format", "pdf", "--output", sheet, stdout=subprocess.PIPE)
            env_letter = dict(os.environ, TZ=ZONE, LANG="en_US.UTF-8", LC_ALL="")
            r = subprocess.run([binary, "--format", "pdf", "--output", sheet], env=env_letter,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            info = subprocess.run(["pdfinfo", sheet], stdout=subprocess.PIPE).stdout.decode()
            check("Letter in the United States", "(letter)" in info, info)
            os.remove(sheet)
        else:
            print("skip: the timesheet PDF (no module given, or poppler-utils missing: scripts/setup.sh test)")

        # --- it only reads
        check("no file added or removed", sorted(os.listdir(folder)) == before)
        check("no file changed",
              all(os.stat(os.path.join(folder, n)).st_mtime_ns == stamps[n] for n in before))
    finally:
        if failures:
            print(f"files kept in {tmp}")
        else:
            shutil.rmtree(tmp)
    if failures:
        print(f"{len(failures)} check(s) failed")
        sys.exit(1)


if __name__ == "__main__":
    main()
