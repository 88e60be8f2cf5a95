#!/usr/bin/env python3
"""Writes the accessibility test's fixture, and walks the running program's
accessibility tree over AT-SPI as a screen reader does.

  accessibility_walk.py fixture APP_DIR
  accessibility_walk.py walk PID WINDOW TREE_FILE APP_DIR   (WINDOW: the main window's X id)

The walk checks every window it opens and prints each fault; it exits 1 when it
found any, 2 when the program could not be reached."""

import os
import struct
import subprocess
import sys
import time

# The fixture: (begin in days since 1899-12-30, length in seconds), and how the
# grid shows them (default formats: yyyy-mm-dd hh:nn:ss).
SESSIONS = [
    (46000.25, 3605, "2025-12-09 06:00:00", "1h 0m 5s"),
    (46001.5, 1800, "2025-12-10 12:00:00", "0h 30m 0s"),
    (46002.75, 7200, "2025-12-11 18:00:00", "2h 0m 0s"),
]
TOTAL = "3h 30m 5s"
PROJECT = "Alpha"
# The shared folder the fixture keeps a copy in, beside the program's folder.
SHARED = "shared"
MACHINE_ID = "0123456789abcdef"
MACHINE_LABEL = "office"

faults = []


def fault(text):
    faults.append(text)
    print("FAULT: " + text, flush=True)


def write_fixture(app_dir):
    with open(f"{app_dir}/{PROJECT}.velp", "wb") as f:
        for begin, seconds, _, _ in SESSIONS:
            f.write(struct.pack("<dd", begin, seconds / 86400.0))
    name = PROJECT.encode()
    record = bytes([len(name)]) + name.ljust(100, b"\0") + bytes(3)
    record += struct.pack("<ii", -1, -1) + bytes([1, 1, 0, 0])  # centred, widened, ask at close
    assert len(record) == 116
    with open(f"{app_dir}/settings", "wb") as f:
        f.write(record)
    shared = shared_folder(app_dir)
    os.makedirs(shared, exist_ok=True)
    with open(f"{app_dir}/options.ini", "w") as f:
        f.write(f"[Shared]\nFolder={shared}\nMachine={MACHINE_ID}\nLabel={MACHINE_LABEL}\n")


def shared_folder(app_dir):
    return os.path.join(os.path.dirname(os.path.abspath(app_dir)), SHARED)


def role_name(acc):
    try:
        return acc.getRoleName()
    except Exception:
        return "?"


def states(acc):
    import pyatspi
    try:
        return acc.getState()
    except Exception:
        return pyatspi.StateSet()


def children(acc):
    try:
        return [acc.getChildAtIndex(i) for i in range(acc.childCount)]
    except Exception:
        return []


def walk(acc, depth=0, lines=None, into_tables=True):
    """The tree below acc as lines of "role 'name'"; a table's cells are left out,
    its column headers kept."""
    import pyatspi
    if lines is None:
        lines = []
    if acc is None:
        return lines
    lines.append("  " * depth + f"{role_name(acc)} '{acc.name}'")
    if acc.getRole() == pyatspi.ROLE_TABLE:
        try:
            table = acc.queryTable()
            lines.append("  " * (depth + 1) + f"({table.nRows} rows, {table.nColumns} columns)")
            for c in range(table.nColumns):
                header = table.getColumnHeader(c)
                lines.append("  " * (depth + 1) +
                             f"{role_name(header) if header else 'no header'} "
                             f"'{header.name if header else table.getColumnDescription(c)}'")
        except NotImplementedError:
            lines.append("  " * (depth + 1) + "(no table interface)")
        return lines
    for child in children(acc):
        walk(child, depth + 1, lines)
    return lines


def descendants(acc):
    out = []
    for child in children(acc):
        if child is None:
            continue
        out.append(child)
        if child.getRole() not in (__import__("pyatspi").ROLE_TABLE,
                                   __import__("pyatspi").ROLE_LIST):
            out.extend(descendants(child))
    return out


def check_named(window, what):
    """Every control the keyboard can reach has a name and a role."""
    import pyatspi
    seen = 0
    for acc in [window] + descendants(window):
        st = states(acc)
        if not (st.contains(pyatspi.STATE_FOCUSABLE) and st.contains(pyatspi.STATE_SHOWING)):
            continue
        seen += 1
        role = acc.getRole()
        if role in (pyatspi.ROLE_INVALID, pyatspi.ROLE_UNKNOWN, pyatspi.ROLE_FILLER):
            fault(f"{what}: a focusable control without a role ({role_name(acc)} '{acc.name}')")
        if not acc.name.strip():
            fault(f"{what}: a focusable {role_name(acc)} without a name")
    if seen == 0:
        fault(f"{what}: no focusable control found")
    print(f"{what}: {seen} focusable controls checked", flush=True)


def find(acc, role, name=None):
    for d in descendants(acc):
        if d.getRole() == role and (name is None or d.name == name):
            return d
    return None


def press(acc, what):
    """The first action of a button, as a screen reader's activation does."""
    if acc is None:
        fault(f"no {what} to press")
        return
    action = acc.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click"):
            action.doAction(i)
            return
    action.doAction(0)


def window_of(app, title, seconds=10):
    deadline = time.time() + seconds
    while time.time() < deadline:
        for w in children(app):
            if w is not None and w.name == title and states(w).contains(
                    __import__("pyatspi").STATE_SHOWING):
                return w
        time.sleep(0.2)
    return None


def gone(app, title, seconds=10):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if not any(w is not None and w.name == title and
                   states(w).contains(__import__("pyatspi").STATE_SHOWING)
                   for w in children(app)):
            return True
        time.sleep(0.2)
    return False


def find_app(pid, seconds=20):
    import pyatspi
    deadline = time.time() + seconds
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in children(desktop):
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                pass
        time.sleep(0.3)
    return None


def text_of(acc):
    text = acc.queryText()
    return text.getText(0, text.characterCount)


def text_changes_during(acc, seconds):
    """The text-changed events the object sends over the given time."""
    import pyatspi
    from gi.repository import GLib
    heard = []

    def on_event(event):
        if event.source == acc:
            heard.append(event.type)

    pyatspi.Registry.registerEventListener(on_event, "object:text-changed")
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop() or False)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(on_event, "object:text-changed")
    return heard


def until(seconds, test):
    deadline = time.time() + seconds
    while not test():
        if time.time() >= deadline:
            return False
        time.sleep(0.2)
    return True


def walk_shared_folder(app, settings, shared, tree_lines):
    """The "Shared folder" window, opened from the settings: its controls' names and
    roles, and its status as a screen reader reads it, before and after the shared
    folder is moved away while the window is open."""
    import pyatspi
    press(find(settings, pyatspi.ROLE_PUSH_BUTTON, "Shared folder..."), "Shared folder... button")
    window = window_of(app, "Shared folder")
    if window is None:
        fault("the settings' Shared folder... button opened no 'Shared folder' window")
        return
    time.sleep(0.5)
    lines = walk(window)
    tree_lines.extend([""] + lines)
    print("\n".join(lines), flush=True)
    check_named(window, "Shared folder")
    for role, what, name in ((pyatspi.ROLE_CHECK_BOX, "check box", "Keep a copy in a shared folder"),
                             (pyatspi.ROLE_TEXT, "text", "Shared folder"),
                             (pyatspi.ROLE_PUSH_BUTTON, "push button", "Choose..."),
                             (pyatspi.ROLE_TEXT, "text", "This computer's name in reports:"),
                             (pyatspi.ROLE_PUSH_BUTTON, "push button", "OK"),
                             (pyatspi.ROLE_PUSH_BUTTON, "push button", "Cancel")):
        if find(window, role, name) is None:
            fault(f"the Shared folder window has no {what} named {name!r}")
    keep = find(window, pyatspi.ROLE_CHECK_BOX, "Keep a copy in a shared folder")
    if keep is not None and not states(keep).contains(pyatspi.STATE_CHECKED):
        fault("the shared folder's check box is not checked")
    folder = find(window, pyatspi.ROLE_TEXT, "Shared folder")
    if folder is not None and text_of(folder) != shared:
        fault(f"the shared folder's field reads {text_of(folder)!r}, not {shared!r}")
    name = find(window, pyatspi.ROLE_TEXT, "This computer's name in reports:")
    if name is not None and text_of(name) != MACHINE_LABEL:
        fault(f"the name field reads {text_of(name)!r}")

    def status():
        label = next((d for d in descendants(window) if d.getRole() == pyatspi.ROLE_LABEL and
                      d.name.startswith("Shared folder: ")), None)
        return label.name if label is not None else None

    def first_line():
        return (status() or "").split("\n")[0]

    if not until(10, lambda: first_line() == "Shared folder: up to date"):
        fault(f"the status label reads {status()!r}")
    elif f"This computer's folder there: {MACHINE_ID}" not in status():
        fault(f"the status label does not name this computer's folder: {status()!r}")
    # Moved away with no save: the open window tells it.
    moved = shared + "-moved"
    os.rename(shared, moved)
    if not until(10, lambda: first_line().startswith("Shared folder: not reachable since ")):
        fault(f"with the shared folder moved away the status reads {status()!r}")
    print(f"shared folder moved away: {first_line()!r}", flush=True)
    os.rename(moved, shared)
    if not until(10, lambda: first_line() == "Shared folder: up to date"):
        fault(f"with the shared folder back the status reads {status()!r}")
    press(find(window, pyatspi.ROLE_PUSH_BUTTON, "Cancel"), "Shared folder's Cancel button")
    if not gone(app, "Shared folder"):
        fault("the Shared folder window did not close")


def main_walk(pid, window_id, tree_file, shared):
    import pyatspi
    app = find_app(pid)
    if app is None:
        print("the program did not show on the accessibility bus", flush=True)
        return 2
    main = window_of(app, "Veltrum")
    if main is None:
        print("no main window on the accessibility bus", flush=True)
        return 2

    # --- the main window ---------------------------------------------------
    lines = walk(main)
    print("\n".join(lines), flush=True)
    check_named(main, "main window")

    grid = find(main, pyatspi.ROLE_TABLE, "Previous sessions")
    if grid is None:
        fault("no table named 'Previous sessions'")
        return 1
    table = grid.queryTable()
    if table.nRows != len(SESSIONS) or table.nColumns != 2:
        fault(f"the grid has {table.nRows} rows and {table.nColumns} columns")
    for c, header in enumerate(("Session begin", "Session length")):
        got = table.getColumnHeader(c)
        if got is None or got.name != header:
            fault(f"column {c}'s header reads {got.name if got else None!r}")
        if table.getColumnDescription(c) != header:
            fault(f"column {c}'s description reads {table.getColumnDescription(c)!r}")
    for r, (_, _, begin, length) in enumerate(SESSIONS):
        for c, shown in enumerate((begin, length)):
            cell = table.getAccessibleAt(r, c)
            name = cell.name if cell else None
            if name != shown:
                fault(f"cell ({r}, {c}) reads {name!r}, the grid shows {shown!r}")
            elif cell.getRole() != pyatspi.ROLE_TABLE_CELL:
                fault(f"cell ({r}, {c}) is a {role_name(cell)}")

    # A cell's index among the table's children, and back: the last row's too.
    last = len(SESSIONS) - 1
    index = table.getIndexAt(last, 1)
    extents = table.getRowColumnExtentsAtIndex(index)
    print(f"cell ({last}, 1): index {index}, extents {extents}", flush=True)
    if table.getRowAtIndex(index) != last or table.getColumnAtIndex(index) != 1:
        fault(f"index {index} is row {table.getRowAtIndex(index)}, "
              f"column {table.getColumnAtIndex(index)}")
    if not extents[0] or extents[1] != last or extents[2] != 1:
        fault(f"the extents at index {index} read {extents}")

    panel = find(main, pyatspi.ROLE_TEXT, "Status")
    if panel is None:
        fault("no text named 'Status'")
        return 1
    shown = text_of(panel)
    print(f"status panel: {shown!r}", flush=True)
    if f"Project: {PROJECT}" not in shown or f"Project total work time: {TOTAL}" not in shown:
        fault(f"the panel reads {shown!r}")
    if not states(panel).contains(pyatspi.STATE_READ_ONLY):
        fault("the panel is not read-only")

    # --- the session dialog (Add) ------------------------------------------
    press(find(main, pyatspi.ROLE_PUSH_BUTTON, "Add"), "Add button")
    dialog = window_of(app, "Session")
    if dialog is None:
        fault("Add opened no 'Session' dialog")
    else:
        check_named(dialog, "session dialog")
        for field in ("Session begin", "Session length"):
            if find(dialog, pyatspi.ROLE_TEXT, field) is None:
                fault(f"the session dialog has no text field named {field!r}")
        subprocess.run(["wmctrl", "-c", "Session"], check=False)  # the close box: Cancel
        if not gone(app, "Session"):
            fault("the session dialog did not close")

    # --- the settings (menu bar, Alt+S) and the report window (Alt+R) ------
    for key, title, close in (("alt+s", "Settings", "Cancel"), ("alt+r", "Report", "Close")):
        subprocess.run(["xdotool", "windowactivate", "--sync", window_id], check=False,
                       timeout=10)
        subprocess.run(["xdotool", "key", key], check=False)
        window = window_of(app, title)
        if window is None:
            fault(f"{key} opened no {title!r} window")
            continue
        time.sleep(0.5)
        check_named(window, title)
        if title == "Settings":
            walk_shared_folder(app, window, shared, lines)
        if title == "Report":
            totals = find(window, pyatspi.ROLE_TABLE)
            if totals is None or not totals.name:
                fault("the report's totals are no named table")
            else:
                t = totals.queryTable()
                if t.nRows > 0:  # the last cell found by its index, as above
                    index = t.getIndexAt(t.nRows - 1, t.nColumns - 1)
                    extents = t.getRowColumnExtentsAtIndex(index)
                    if not extents[0] or extents[1] != t.nRows - 1:
                        fault(f"the totals' extents at index {index} read {extents}")
                else:
                    fault("the report's totals have no rows")
        press(find(window, pyatspi.ROLE_PUSH_BUTTON, close), f"{close} button")
        if not gone(app, title):
            fault(f"the {title} window did not close")

    # --- Begin: the counting cell changes; the panel speaks seldom ----------
    with open(tree_file, "w") as f:
        f.write("\n".join(lines) + "\n")

    press(find(main, pyatspi.ROLE_PUSH_BUTTON, "Begin new session"), "Begin button")
    deadline = time.time() + 10
    while time.time() < deadline and grid.queryTable().nRows != len(SESSIONS) + 1:
        time.sleep(0.2)
    table = grid.queryTable()
    if table.nRows != len(SESSIONS) + 1:
        fault(f"after Begin the grid has {table.nRows} rows")
        return 1
    counting = len(SESSIONS)  # begun now, after every session of the fixture
    first = table.getAccessibleAt(counting, 1).name
    changes = text_changes_during(panel, 3.5)
    later = grid.queryTable().getAccessibleAt(counting, 1).name
    print(f"counting cell: {first!r}, then {later!r}; panel text events: {changes}", flush=True)
    if first == later:
        fault(f"the counting cell still reads {later!r}")
    if not later.endswith("s") or "h " not in later:
        fault(f"the counting cell reads {later!r}")
    # Three ticks within the first minute of the session: none is announced. Begin's
    # own announcement (one delete and one insert) may come late on a loaded machine;
    # a tick told of would add two events for each of its two runs.
    if len(changes) > 2:
        fault(f"the panel sent {len(changes)} text changes in 3.5 s of counting")
    if "Current session length: 0h 0m" not in text_of(panel):
        fault(f"while counting the panel reads {text_of(panel)!r}")
    press(find(main, pyatspi.ROLE_PUSH_BUTTON, "End session"), "End button")
    return 1 if faults else 0


if __name__ == "__main__":
    if sys.argv[1] == "fixture":
        write_fixture(sys.argv[2])
        sys.exit(0)
    sys.exit(main_walk(int(sys.argv[2]), sys.argv[3], sys.argv[4], shared_folder(sys.argv[5])))
