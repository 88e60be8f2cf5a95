#!/usr/bin/env python3
"""Two Syncthing instances on loopback that carry one folder between them, for the tests.

    syncthing_pair.py DIR up FOLDER_A FOLDER_B   make both homes, start both, wait until in sync
    syncthing_pair.py DIR stop a|b               end one instance (both of its processes)
    syncthing_pair.py DIR start a|b              start it again, wait until in sync
    syncthing_pair.py DIR scan a|b               ask it to scan its folder now
    syncthing_pair.py DIR synced                 wait until both sides have everything
    syncthing_pair.py DIR down                   end both

Everything stays on 127.0.0.1: discovery, relays, NAT, usage and crash reporting are off,
each device knows the other's static address. The state (ports, keys, PIDs) is kept in DIR.
"""
import json
import os
import signal
import socket
import subprocess
import sys
import time
import urllib.request
import xml.etree.ElementTree as ET

FOLDER_ID = "veltrum-shared"
READY_TIMEOUT = 60


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def load(state_dir):
    with open(os.path.join(state_dir, "state.json")) as f:
        return json.load(f)


def save(state_dir, state):
    with open(os.path.join(state_dir, "state.json"), "w") as f:
        json.dump(state, f)


def rest(side, path, method="GET"):
    req = urllib.request.Request(
        f"http://127.0.0.1:{side['gui']}{path}", method=method,
        headers={"X-API-Key": side["apikey"]})
    with urllib.request.urlopen(req, timeout=10) as r:
        body = r.read()
        return json.loads(body) if body.strip() else None


def set_text(parent, tag, value):
    node = parent.find(tag)
    if node is None:
        node = ET.SubElement(parent, tag)
    node.text = str(value)


def configure(side, peer, folder):
    path = os.path.join(side["home"], "config.xml")
    tree = ET.parse(path)
    root = tree.getroot()
    gui = root.find("gui")
    gui.set("tls", "false")
    set_text(gui, "address", f"127.0.0.1:{side['gui']}")
    set_text(gui, "apikey", side["apikey"])
    options = root.find("options")
    for tag in options.findall("listenAddress"):
        options.remove(tag)
    ET.SubElement(options, "listenAddress").text = f"tcp://127.0.0.1:{side['listen']}"
    for tag, value in [("globalAnnounceEnabled", "false"), ("localAnnounceEnabled", "false"),
                       ("relaysEnabled", "false"), ("natEnabled", "false"),
                       ("urAccepted", "-1"), ("urSeen", "3"),
                       ("crashReportingEnabled", "false"), ("startBrowser", "false"),
                       ("announceLANAddresses", "false"), ("restartOnWakeup", "false"),
                       ("setLowPriority", "false"), ("autoUpgradeIntervalH", "0"),
                       ("reconnectionIntervalS", "5")]:
        set_text(options, tag, value)
    # The peer, at its static address.
    device = ET.SubElement(root, "device", id=peer["id"], name=peer["name"],
                           compression="metadata", introducer="false")
    ET.SubElement(device, "address").text = f"tcp://127.0.0.1:{peer['listen']}"
    ET.SubElement(device, "autoAcceptFolders").text = "false"
    # One folder, the same id on both sides, both devices in it.
    node = ET.Element("folder", id=FOLDER_ID, label=FOLDER_ID, path=folder, type="sendreceive",
                      rescanIntervalS="10", fsWatcherEnabled="true", fsWatcherDelayS="1",
                      ignorePerms="false", autoNormalize="true")
    ET.SubElement(node, "device", id=side["id"])
    ET.SubElement(node, "device", id=peer["id"])
    # Missing, it reads as 0: no conflict copies at all, the later write simply wins.
    ET.SubElement(node, "maxConflicts").text = "10"
    root.insert(0, node)
    defaults = root.find("defaults")
    if defaults is not None:
        default_folder = defaults.find("folder")
        if default_folder is not None:
            default_folder.set("path", os.path.join(side["home"], "default"))
    tree.write(path)


def start(side):
    log = open(os.path.join(side["home"], "serve.out"), "ab")
    proc = subprocess.Popen(
        ["syncthing", "serve", f"--home={side['home']}", "--no-browser", "--no-restart",
         "--no-upgrade", "--no-default-folder",
         f"--logfile={os.path.join(side['home'], 'syncthing.log')}"],
        stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True,
        env=dict(os.environ, STNOUPGRADE="1", STNODEFAULTFOLDER="1"))
    side["pid"] = proc.pid


def stop(side):
    pid = side.get("pid")
    if not pid:
        return
    try:
        rest(side, "/rest/system/shutdown", "POST")
    except Exception:
        pass
    # The monitor and its child are one process group (a session of their own).
    deadline = time.time() + 10
    while time.time() < deadline:
        try:
            os.killpg(pid, 0)
        except ProcessLookupError:
            break
        time.sleep(0.1)
    else:
        try:
            os.killpg(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    side["pid"] = None


def in_sync(a, b):
    try:
        connections = rest(a, "/rest/system/connections")["connections"]
        if not connections.get(b["id"], {}).get("connected"):
            return False
        status = rest(a, f"/rest/db/status?folder={FOLDER_ID}")
        if status["state"] != "idle" or status["needTotalItems"] != 0:
            return False
        completion = rest(a, f"/rest/db/completion?folder={FOLDER_ID}&device={b['id']}")
        return completion["completion"] == 100
    except Exception:
        return False


def wait_synced(state):
    a, b = state["a"], state["b"]
    deadline = time.time() + READY_TIMEOUT
    good = 0
    while time.time() < deadline:
        # Right after a start "idle" can show before the first index exchange: a few in a row.
        good = good + 1 if in_sync(a, b) and in_sync(b, a) else 0
        if good >= 3:
            return
        time.sleep(0.2)
    sys.exit("syncthing_pair: the two instances are not in sync after %d s" % READY_TIMEOUT)


def main():
    state_dir, command = sys.argv[1], sys.argv[2]
    if command == "up":
        os.makedirs(state_dir, exist_ok=True)
        state = {}
        for name, folder in (("a", sys.argv[3]), ("b", sys.argv[4])):
            home = os.path.join(state_dir, name)
            subprocess.run(["syncthing", "generate", f"--home={home}", "--no-default-folder",
                            "--skip-port-probing"], check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            device = subprocess.run(["syncthing", "serve", f"--home={home}", "--device-id"],
                                    check=True, capture_output=True, text=True).stdout.strip()
            state[name] = {"home": home, "id": device, "name": "veltrum-test-" + name,
                           "gui": free_port(), "listen": free_port(),
                           "apikey": "veltrum-test-key-" + name, "folder": os.path.abspath(folder)}
        for name in ("a", "b"):
            # As the README tells users: a save's temporary file is never carried.
            with open(os.path.join(state[name]["folder"], ".stignore"), "w") as f:
                f.write("(?d).vel-*\n")
        configure(state["a"], state["b"], state["a"]["folder"])
        configure(state["b"], state["a"], state["b"]["folder"])
        for name in ("a", "b"):
            start(state[name])
        save(state_dir, state)
        wait_synced(state)
    elif command in ("stop", "start", "scan"):
        state = load(state_dir)
        side = state[sys.argv[3]]
        if command == "stop":
            stop(side)
        elif command == "start":
            start(side)
        else:
            rest(side, f"/rest/db/scan?folder={FOLDER_ID}", "POST")
        save(state_dir, state)
        if command == "start":
            wait_synced(state)
    elif command == "synced":
        wait_synced(load(state_dir))
    elif command == "down":
        state = load(state_dir)
        for name in ("a", "b"):
            stop(state[name])
        save(state_dir, state)
    else:
        sys.exit("syncthing_pair: unknown command " + command)


if __name__ == "__main__":
    main()
