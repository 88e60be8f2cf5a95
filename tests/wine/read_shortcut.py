#!/usr/bin/env python3
"""Prints what a Windows shortcut (.lnk) holds, one "key: value" a line: the
target's path ("target"), the icon's file and index ("icon", "icon index"), the
description ("description") and the arguments ("arguments").

    read_shortcut.py FILE.lnk"""

import struct
import sys

data = open(sys.argv[1], "rb").read()
header_size, = struct.unpack_from("<I", data, 0)
if header_size != 0x4C:
    sys.exit(f"{sys.argv[1]}: not a shortcut")
flags, = struct.unpack_from("<I", data, 20)
icon_index, = struct.unpack_from("<i", data, 56)
at = header_size
if flags & 0x1:  # HasLinkTargetIDList
    size, = struct.unpack_from("<H", data, at)
    at += 2 + size
if flags & 0x2:  # HasLinkInfo
    info_size, info_header_size, info_flags, _, base_offset = struct.unpack_from("<IIIII", data, at)
    if info_flags & 0x1:  # VolumeIDAndLocalBasePath
        if info_header_size >= 0x24:
            wide_offset, = struct.unpack_from("<I", data, at + 28)
            end = data.index(b"\0\0", at + wide_offset)
            while (end - at - wide_offset) % 2:
                end = data.index(b"\0\0", end + 1)
            print("target:", data[at + wide_offset:end].decode("utf-16-le"))
        else:
            end = data.index(b"\0", at + base_offset)
            print("target:", data[at + base_offset:end].decode("mbcs" if sys.platform == "win32" else "cp1252"))
    at += info_size
unicode = bool(flags & 0x80)
for bit, name in ((0x4, "description"), (0x8, "relative path"), (0x10, "working folder"),
                  (0x20, "arguments"), (0x40, "icon")):
    if flags & bit:
        count, = struct.unpack_from("<H", data, at)
        at += 2
        width = 2 if unicode else 1
        text = data[at:at + count * width]
        at += count * width
        print(f"{name}:", text.decode("utf-16-le" if unicode else "cp1252").rstrip("\0"))
print("icon index:", icon_index)
