#!/usr/bin/env python3
"""Fails when a source file includes a layer above its own, or a door/ folder that comes
after its own in the door's order, or when the door calls the host itself rather than
through the run time and the machine's services, so the tree stays as DESIGN.md draws it.

Usage: include_order_test.py SOURCE_ROOT
"""
import pathlib
import re
import sys

# Each layer and the layers it may include besides itself.
LAYERS = {
    "machine": set(),
    "runtime": {"machine"},
    "common": {"runtime", "machine"},
    "door": {"common", "runtime", "machine"},
    "install": {"common", "runtime", "machine"},
    "host": {"machine"},
    # A Linux program beside the door: the door's shared formats and file services, and the
    # host's Linux file system; never the door or the install program.
    "vekads": {"common", "runtime", "machine", "host"},
}

# door/ folders in order; a folder may include its own and those of a lower rank. Folders of
# one rank stand beside each other and never include each other.
DOOR_RANKS = {
    "base": 0,
    "comm": 1,
    "console": 2,
    "dropfile": 3,
    "exit": 3,
    "setup": 4,
    "app": 5,
    "check": 6,
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# The host is the run time's and the machine's to call.
HOST_CALL = re.compile(r"\bTheHost\s*\(")


def top(path):
    return path.split("/", 1)[0]


def door_folder(path):
    parts = path.split("/")
    return parts[1] if len(parts) > 2 and parts[0] == "door" else None


def fault(source, included):
    """Why `source` may not include `included`, or None when it may."""
    layer, target = top(source), top(included)
    if layer not in LAYERS:
        return None  # tests, fuzz targets, benchmarks and program entries join the layers
    if target not in LAYERS:
        return f"{included} is outside the layers"
    if target != layer and target not in LAYERS[layer]:
        return f"{layer}/ may not include {target}/"
    if layer == "door" and target == "door":
        own, other = door_folder(source), door_folder(included)
        if own not in DOOR_RANKS:
            return f"door/{own}/ has no place in the door's order"
        if other not in DOOR_RANKS:
            return f"door/{other}/ has no place in the door's order"
        if other != own and DOOR_RANKS[other] >= DOOR_RANKS[own]:
            return f"door/{own}/ may not include door/{other}/, which comes after it or beside it"
    return None


def faults(files):
    """files: (path relative to the root, text) pairs; gives one line per bad include or
    call of the host."""
    found = []
    for path, text in files:
        for included in INCLUDE.findall(text):
            why = fault(path, included)
            if why:
                found.append(f"{path}: #include \"{included}\": {why}")
        if top(path) == "door":
            for match in HOST_CALL.finditer(text):
                line = text.count("\n", 0, match.start()) + 1
                found.append(f"{path}:{line}: TheHost(): the door asks the run time or the "
                             "machine's services, never the host")
    return found


def self_check():
    planted = [
        ("door/base/door_context.h", '#include "door/app/door_main.h"\n'),
        ("door/exit/exit_handlers.cpp", '#include "door/dropfile/drop_file.h"\n'),
        ("host/real_host.cpp", '#include "runtime/crt.h"\n'),
        ("machine/video.cpp", '#include "host/terminal_view.h"\n'),
        ("runtime/crt.cpp", '#include "door/console/output.h"\n'),
        ("vekads/list_command.cpp", '#include "door/app/advertisement.h"\n'),
        ("common/advertisement_blocks.cpp", '#include "vekads/options.h"\n'),
        ("door/app/advertisement.cpp", "  if (!TheHost().Files().Exists(name)) return;\n"),
    ]
    allowed = [
        ("door/app/door_main.cpp", '#include "door/base/door_context.h"\n#include "common/x.h"\n'),
        ("host/fd_wire.h", '#include "machine/com_wire.h"\n'),
        ("vekads/node_files.cpp", '#include "host/tool_host.h"\n#include "common/x.h"\n'),
        ("tests/door/app/door_main_test.cpp", '#include "host/test/test_host.h"\n'),
        ("runtime/directory.cpp", "  return TheHost().Files().Exists(name);\n"),
        ("machine/com_wiring.cpp", "  TheHost().OfferHandle(port, handle);\n"),
    ]
    caught = faults(planted)
    if len(caught) != len(planted) or faults(allowed):
        sys.exit("the include checker itself is broken: " + "; ".join(caught + faults(allowed)))


def main():
    self_check()
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    files = [
        (str(p.relative_to(root)), p.read_text(errors="replace"))
        for layer in LAYERS
        for p in sorted((root / layer).rglob("*"))
        if p.suffix in (".h", ".cpp")
    ]
    found = faults(files)
    for line in found:
        print(line)
    if found:
        sys.exit(f"{len(found)} include(s) or call(s) against the layer order")
    print(f"{len(files)} files follow the layer order")


if __name__ == "__main__":
    main()
