#!/usr/bin/env python3
"""Reads a Windows executable's resources back with wrestool (icoutils) and checks
them: the icon group's sizes, the version information, the manifest's settings.

    check_resources.py EXE VERSION DESCRIPTION

Prints one line per check and exits 1 when any fails."""

import struct
import subprocess
import sys
import xml.etree.ElementTree as ET

exe, version, description = sys.argv[1:4]
failures = 0


def check(what, ok, seen=""):
    global failures
    print(("ok   " if ok else "FAIL ") + what + (f" (is {seen})" if not ok and seen else ""))
    if not ok:
        failures += 1


def resource(kind, name=None):
    args = ["wrestool", "-x", "--raw", "-t", str(kind)]
    if name is not None:
        args += ["-n", str(name)]
    return subprocess.run(args + [exe], check=True, capture_output=True).stdout


# --- the icon group (RT_GROUP_ICON 14) and its pictures (RT_ICON 3) -------------
listing = subprocess.run(["wrestool", "-l", exe], check=True, capture_output=True, text=True).stdout
check("one icon group, named IDI_ICON1", listing.count("type=group_icon") == 1
      and "--name='IDI_ICON1'" in listing, listing.strip())
group = resource(14, "IDI_ICON1")
reserved, kind, count = struct.unpack_from("<HHH", group, 0)
entries = [struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i) for i in range(count)]
sizes = sorted((e[0] or 256) for e in entries)
check("icon sizes 16, 24, 32, 48, 256", sizes == [16, 24, 32, 48, 256], sizes)
for width, height, _, _, _, bits, size, ident in entries:
    picture = resource(3, ident)
    side = width or 256
    check(f"{side} px picture present, {size} bytes", len(picture) == size, len(picture))
    if side == 256:
        check("256 px picture stored as PNG", picture[:8] == b"\x89PNG\r\n\x1a\n")
    else:
        header_width, header_height = struct.unpack_from("<ii", picture, 4)
        # A bitmap's height counts its mask too.
        check(f"{side} px bitmap is {side}x{side}",
              (header_width, header_height) == (side, 2 * side), (header_width, header_height))

# --- version information (RT_VERSION 16) -----------------------------------------
info = resource(16)
fixed = info.find(struct.pack("<I", 0xFEEF04BD))
check("fixed version block present", fixed >= 0)
ms, ls = struct.unpack_from("<II", info, fixed + 8)
numbers = [int(n) for n in version.split(".")] + [0, 0, 0, 0]
want = ((numbers[0] << 16) | numbers[1], (numbers[2] << 16) | numbers[3])
check(f"file version {version}", (ms, ls) == want, (hex(ms), hex(ls)))


def strings(block):
    """The StringFileInfo's key/value pairs: each a String structure of
    wLength, wValueLength, wType, a UTF-16 key, padding, a UTF-16 value."""
    found = {}
    text = block.decode("utf-16-le", errors="replace")
    for key in ("CompanyName", "FileDescription", "FileVersion", "InternalName",
                "LegalCopyright", "OriginalFilename", "ProductName", "ProductVersion"):
        at = text.find(key + "\0")
        if at < 0:
            continue
        start = (at * 2 - 6)  # the structure begins three words before its key
        length, value_length, _ = struct.unpack_from("<HHH", block, start)
        value_end = start + length
        value = block[value_end - 2 * value_length:value_end].decode("utf-16-le").rstrip("\0")
        found[key] = value
    return found


values = strings(info)
name = exe.replace("\\", "/").rsplit("/", 1)[-1]
for key, expected in (("ProductName", "Veltrum"), ("FileDescription", description),
                      ("FileVersion", version), ("ProductVersion", version),
                      ("OriginalFilename", name), ("InternalName", name.rsplit(".", 1)[0])):
    check(f"{key} is \"{expected}\"", values.get(key) == expected, values.get(key))
check("LegalCopyright names the developers",
      "Veltrum developers" in values.get("LegalCopyright", ""), values.get("LegalCopyright"))

# --- the manifest (RT_MANIFEST 24, id 1: the process's own) ----------------------
manifest = ET.fromstring(resource(24, 1))
ns = {
    "asm1": "urn:schemas-microsoft-com:asm.v1",
    "asm3": "urn:schemas-microsoft-com:asm.v3",
    "compat": "urn:schemas-microsoft-com:compatibility.v1",
    "ws2005": "http://schemas.microsoft.com/SMI/2005/WindowsSettings",
    "ws2016": "http://schemas.microsoft.com/SMI/2016/WindowsSettings",
    "ws2019": "http://schemas.microsoft.com/SMI/2019/WindowsSettings",
}
oses = [e.get("Id") for e in manifest.findall(".//compat:supportedOS", ns)]
check("supported OS: Windows 10 and 11", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}" in oses, oses)
settings = manifest.find("asm3:application/asm3:windowsSettings", ns)


def setting(path):
    element = settings.find(path, ns) if settings is not None else None
    return element.text.strip() if element is not None and element.text else None


check("longPathAware true", setting("ws2016:longPathAware") == "true", setting("ws2016:longPathAware"))
check("activeCodePage UTF-8", setting("ws2019:activeCodePage") == "UTF-8",
      setting("ws2019:activeCodePage"))
check("dpiAwareness PerMonitorV2", setting("ws2016:dpiAwareness") == "PerMonitorV2",
      setting("ws2016:dpiAwareness"))
check("dpiAware true/pm", setting("ws2005:dpiAware") == "true/pm", setting("ws2005:dpiAware"))
controls = [e for e in manifest.findall(".//asm1:dependentAssembly/asm1:assemblyIdentity", ns)
            if e.get("name") == "Microsoft.Windows.Common-Controls"]
check("common controls 6.0.0.0",
      len(controls) == 1 and controls[0].get("version") == "6.0.0.0"
      and controls[0].get("publicKeyToken") == "6595b64144ccf1df")
level = manifest.find(".//asm3:requestedExecutionLevel", ns)
check("runs as the invoker, no elevation", level is not None and level.get("level") == "asInvoker")

print(f"{exe}: {'all resources as expected' if failures == 0 else f'{failures} failed'}")
sys.exit(1 if failures else 0)
