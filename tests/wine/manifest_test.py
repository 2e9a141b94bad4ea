#!/usr/bin/env python3
"""manifest_test.py PROGRAM.exe gui|console

The application manifest compiled into a Windows program (resource type RT_MANIFEST, id 1),
read from the program's resource section and checked: both kinds run as the invoker and name
Windows 7 to 11 as supported and long paths as handled; the calculator (gui) is per-monitor
DPI aware (v2, with the per-monitor and system-aware fallbacks of older systems) and takes the
common controls of version 6; the probe (console) has neither.
"""

import struct
import sys
import xml.etree.ElementTree as ElementTree

RT_MANIFEST = 24
WINDOWS_7_TO_11 = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # 10 and 11
}


def Manifest(path):
    """The bytes of the RT_MANIFEST resource of id 1 (any language), or None."""
    with open(path, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]  # the resource directory
    base = None
    for i in range(sections):
        header = optional + optional_size + 40 * i
        size, address, _, offset = struct.unpack_from("<IIII", data, header + 8)
        if address <= rva < address + size:
            base, delta = offset + rva - address, address - offset
    if base is None:
        return None

    def Entries(table):
        names, ids = struct.unpack_from("<HH", data, base + table + 12)
        for i in range(names + ids):
            name, target = struct.unpack_from("<II", data, base + table + 16 + 8 * i)
            yield name, target

    for kind, types in Entries(0):
        if kind != RT_MANIFEST:
            continue
        for name, languages in Entries(types & 0x7FFFFFFF):
            if name != 1:
                continue
            for _, leaf in Entries(languages & 0x7FFFFFFF):
                at, length = struct.unpack_from("<II", data, base + leaf)
                return data[at - delta : at - delta + length]
    return None


def Local(element):
    return element.tag.rsplit("}", 1)[-1]


def Check(path, kind):
    failures = []
    manifest = Manifest(path)
    if manifest is None:
        return ["no application manifest (RT_MANIFEST 1)"]
    root = ElementTree.fromstring(manifest)
    elements = list(root.iter())

    def Texts(name):
        return [(e.text or "").strip() for e in elements if Local(e) == name]

    levels = [e.get("level") for e in elements if Local(e) == "requestedExecutionLevel"]
    if levels != ["asInvoker"]:
        failures.append("execution level %s, not asInvoker" % levels)
    systems = {e.get("Id") for e in elements if Local(e) == "supportedOS"}
    if systems != WINDOWS_7_TO_11:
        failures.append("supported systems %s" % sorted(systems))
    if Texts("longPathAware") != ["true"]:
        failures.append("long paths: %s" % Texts("longPathAware"))
    controls = [
        e.get("version")
        for e in elements
        if Local(e) == "assemblyIdentity" and e.get("name") == "Microsoft.Windows.Common-Controls"
    ]
    awareness = Texts("dpiAwareness")
    if kind == "gui":
        if controls != ["6.0.0.0"]:
            failures.append("common controls %s, not 6.0.0.0" % controls)
        if not awareness or [a.strip() for a in awareness[0].split(",")] != [
            "PerMonitorV2",
            "PerMonitor",
        ]:
            failures.append("DPI awareness %s, not PerMonitorV2 then PerMonitor" % awareness)
        if Texts("dpiAware") != ["true/pm"]:
            failures.append("dpiAware %s, not true/pm" % Texts("dpiAware"))
    elif controls or awareness or Texts("dpiAware"):
        failures.append("a console program with common controls or DPI awareness")
    return failures


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in ("gui", "console"):
        sys.exit("usage: manifest_test.py PROGRAM.exe gui|console")
    failures = Check(sys.argv[1], sys.argv[2])
    for failure in failures:
        print("FAIL: %s: %s" % (sys.argv[1], failure))
    if not failures:
        print("ok: %s" % sys.argv[1])
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
