#!/usr/bin/env python3
"""Fails when a source folder includes a project header of a folder above it.

The source folders form layers, bottom to top (LAYERS below, the one place
that names their order; docs/architecture.md explains it).  A file may
include headers of its own folder and of the layers below it.  Folders on
the same line are siblings: neither may include the other.  System and
library headers (#include <...>) and headers that no source folder holds
(generated moc files, test fixtures) are not judged.

Usage: check-layers.py [SOURCE_ROOT]   (default: the folder above scripts/)
       check-layers.py --self-test      (the check on a small made-up tree)
Prints one line per upward include and exits 1 if there is any.
"""

import os
import re
import sys

# Bottom to top.  Each line is one layer; its folders are siblings.
LAYERS = [
    ["crc"],          # the CRC used by the wire protocol and the caches
    ["core"],         # Qt Core only: data folder, settings store and table, languages
    ["vynapi"],       # C: the device protocol client
    ["vynindex"],     # C: the catalogue's word index and search
    ["device"],       # Qt adapter over vynapi
    ["catalogue"],    # Qt adapter over vynindex: the song catalogue
    ["models"],       # item models of songs and the queue
    ["guests"],       # the guests' web page and its server
    ["evening"],      # history of the evening, songbook, popularity
    ["favourites"],   # carrying favourites over from older releases
    ["bga"],          # background audio served to the device
    ["settings"],     # the settings dialog (Widgets)
    ["controller"],   # KarCtrl and its parts
    ["qml"],          # the scene and its resources
    ["desktop"],      # the program's desktop integration
    ["app", "tools"], # the program's main and wiring; vynctl, vyn-devsim
]

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".h", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(folder):
    for level, folders in enumerate(LAYERS):
        if folder in folders:
            return level
    return None


def source_files(root, folder):
    for base, dirs, files in os.walk(os.path.join(root, folder)):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(base, name)


def header_owners(root):
    """Maps each header's name, and its path below its folder, to the folder."""
    owners = {}
    for folders in LAYERS:
        for folder in folders:
            top = os.path.join(root, folder)
            for path in source_files(root, folder):
                if path.endswith((".h", ".hpp")):
                    owners.setdefault(os.path.basename(path), set()).add(folder)
                    owners.setdefault(os.path.relpath(path, top), set()).add(folder)
    return owners


def check(root):
    owners = header_owners(root)
    faults = []
    for folders in LAYERS:
        for folder in folders:
            level = layer_of(folder)
            for path in source_files(root, folder):
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        name = match.group(1)
                        # Beside the including file: its own folder.
                        if os.path.exists(os.path.join(os.path.dirname(path), name)):
                            continue
                        found = owners.get(name) or owners.get(os.path.basename(name))
                        if not found or folder in found:
                            continue
                        above = sorted(f for f in found if layer_of(f) >= level)
                        if len(above) == len(found):
                            faults.append("%s:%d: %s includes \"%s\" of %s, which is not below it"
                                          % (os.path.relpath(path, root), number, folder, name,
                                             "/".join(above)))
    return faults


def self_test():
    """Builds a tree of empty folders with a few includes and checks the verdicts."""
    import tempfile
    cases = [
        # (file, its text, expected to be caught)
        ("controller/part.cpp", '#include "store.h"\n#include "part.h"\n', False),
        ("device/adapter.cpp", '#include "part.h"\n', True),
        ("tools/tool.cpp", '#include "wiring.h"\n', True),
        ("app/main.cpp", '#include "tool.h"\n', True),
        ("app/wiring.cpp", '#include "wiring.h"\n#include "window.h"\n#include <vector>\n', False),
        ("core/store.cpp", '#  include "window.h"\n', True),
        ("tools/sub/x.cpp", '#include "sub/y.h"\n#include "moc_x.cpp"\n', False),
    ]
    headers = ["core/store.h", "controller/part.h", "desktop/window.h", "app/wiring.h",
               "tools/tool.h", "tools/sub/y.h"]
    with tempfile.TemporaryDirectory() as root:
        for folders in LAYERS:
            for folder in folders:
                os.makedirs(os.path.join(root, folder))
        for path in headers:
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            open(os.path.join(root, path), "w").close()
        for path, text, _ in cases:
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as source:
                source.write(text)
        faults = check(root)
    wrong = []
    for path, _, caught in cases:
        if any(f.startswith(path + ":") for f in faults) != caught:
            wrong.append("%s: expected %s" % (path, "a fault" if caught else "none"))
    for line in wrong:
        print("check-layers self-test: " + line)
    if wrong:
        return 1
    print("check-layers self-test: %d cases as expected" % len(cases))
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), os.pardir)
    root = os.path.abspath(root)
    missing = [f for folders in LAYERS for f in folders
               if not os.path.isdir(os.path.join(root, f))]
    if missing:
        print("check-layers: no such source folder: " + ", ".join(missing))
        return 1
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print("check-layers: %d include(s) run up the layers" % len(faults))
        return 1
    print("check-layers: every include runs down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
