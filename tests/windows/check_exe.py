#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What pelorin.exe carries and needs: one executable with no DLL of Qt's or the compiler's
beside it, the program's icon at every size, its version information and a manifest that keeps
it at the user's rights and aware of each monitor's scale.
Usage: check_exe.py path/to/pelorin.exe <version>"""
import struct
import sys

import pefile

# What every Windows has; anything else would have to be shipped beside the executable.
SYSTEM_DLLS = {
    "advapi32.dll", "comdlg32.dll", "d3d9.dll", "d3d11.dll", "dwmapi.dll", "dxgi.dll",
    "gdi32.dll", "imm32.dll", "kernel32.dll", "msvcrt.dll", "netapi32.dll", "ole32.dll",
    "oleaut32.dll", "opengl32.dll", "setupapi.dll", "shell32.dll", "shlwapi.dll", "user32.dll",
    "userenv.dll", "uxtheme.dll", "version.dll", "winmm.dll", "ws2_32.dll", "wtsapi32.dll",
    "authz.dll", "mpr.dll", "iphlpapi.dll", "dnsapi.dll", "bcrypt.dll", "crypt32.dll",
    "secur32.dll", "ncrypt.dll", "shcore.dll", "comctl32.dll", "rpcrt4.dll", "winspool.drv",
    "dwrite.dll", "normaliz.dll", "d2d1.dll",
}
# Windows' API sets, which every Windows 8 and later resolves itself.
API_SET_PREFIX = "api-ms-win-core-"
ICON_SIZES = {16, 20, 24, 32, 40, 48, 64, 256}


def fail(message):
    print(f"pelorin.exe: FAILED: {message}", file=sys.stderr)
    sys.exit(1)


def imports(pe):
    return {entry.dll.decode().lower() for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])}


def resources(pe, type_id):
    for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if entry.id == type_id:
            for name in entry.directory.entries:
                for language in name.directory.entries:
                    data = language.data.struct
                    yield name.id, pe.get_data(data.OffsetToData, data.Size)


def version_strings(pe):
    strings = {}
    for info in getattr(pe, "FileInfo", []):
        for entry in info:
            for table in getattr(entry, "StringTable", []):
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    return strings


def icon_sizes(pe):
    groups = list(resources(pe, pefile.RESOURCE_TYPE["RT_GROUP_ICON"]))
    if not groups:
        fail("no icon")
    _, data = groups[0]
    _, _, count = struct.unpack_from("<HHH", data)
    sizes = set()
    for i in range(count):
        width = data[6 + 14 * i]
        sizes.add(width or 256)
    return sizes


def main():
    path, version = sys.argv[1], sys.argv[2]
    pe = pefile.PE(path)
    foreign = sorted(dll for dll in imports(pe) - SYSTEM_DLLS if not dll.startswith(API_SET_PREFIX))
    if foreign:
        fail(f"needs DLLs that Windows does not have: {', '.join(foreign)}")
    if pe.OPTIONAL_HEADER.Subsystem != pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"]:
        fail("is not a windowed program (it would open a console)")

    strings = version_strings(pe)
    expected = {"FileVersion": version, "ProductVersion": version, "ProductName": "Pelorin",
                "CompanyName": "Tumbleroot Studio", "OriginalFilename": "pelorin.exe"}
    for key, value in expected.items():
        if strings.get(key) != value:
            fail(f"version information {key} is {strings.get(key)!r}, not {value!r}")
    fixed = pe.VS_FIXEDFILEINFO[0]
    major, minor = (int(part) for part in version.split(".")[:2])
    if (fixed.FileVersionMS, fixed.ProductVersionMS) != ((major << 16) | minor,) * 2:
        fail("the numeric file or product version is not " + version)

    missing = ICON_SIZES - icon_sizes(pe)
    if missing:
        fail(f"the icon lacks the sizes {sorted(missing)}")

    manifests = [data for rid, data in resources(pe, pefile.RESOURCE_TYPE["RT_MANIFEST"])
                 if rid == 1]
    if not manifests:
        fail("no application manifest")
    manifest = manifests[0].decode("utf-8")
    for needed in ('level="asInvoker"', ">PerMonitorV2<"):
        if needed not in manifest:
            fail(f"the manifest lacks {needed}")

    print(f"pelorin.exe: {pe.OPTIONAL_HEADER.SizeOfImage // 1024} KiB in memory, "
          f"imports {', '.join(sorted(imports(pe)))}; version {version}, icon, manifest: passed")


if __name__ == "__main__":
    main()
