#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints a Windows shortcut's (.lnk) target and working folder, one a line, as Windows paths.
Usage: shortcut.py file.lnk"""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR = 1, 2, 4, 8, 16
IS_UNICODE = 0x80


def c_string(data, offset, wide):
    if wide:
        end = offset
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[offset:end].decode("utf-16-le")
    return data[offset:data.index(b"\0", offset)].decode("latin-1")


def parse(data):
    if struct.unpack_from("<I", data)[0] != 0x4C:
        raise ValueError("not a shortcut")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    offset = 0x4C
    if flags & HAS_ID_LIST:
        offset += 2 + struct.unpack_from("<H", data, offset)[0]
    target = ""
    if flags & HAS_LINK_INFO:
        size, header_size, _, _, base_offset = struct.unpack_from("<IIIII", data, offset)
        if header_size >= 0x24:
            unicode_offset = struct.unpack_from("<I", data, offset + 0x1C)[0]
            target = c_string(data, offset + unicode_offset, True)
        else:
            target = c_string(data, offset + base_offset, False)
        offset += size
    strings = {}
    wide = bool(flags & IS_UNICODE)
    for flag in (HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR):
        if flags & flag:
            count = struct.unpack_from("<H", data, offset)[0]
            width = 2 if wide else 1
            raw = data[offset + 2:offset + 2 + count * width]
            strings[flag] = raw.decode("utf-16-le" if wide else "latin-1").rstrip("\0")
            offset += 2 + count * width
    return target or strings.get(HAS_RELATIVE_PATH, ""), strings.get(HAS_WORKING_DIR, "")


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as link:
        for line in parse(link.read()):
            print(line)
