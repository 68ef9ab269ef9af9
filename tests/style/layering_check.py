#!/usr/bin/env python3
"""Checks what the build cannot see of the layering.

    layering_check.py SOURCE_DIR

The build refuses an include of a layer above (only the headers of the layers
linked are on a layer's include path) and a call upwards (each layer is linked
whole against the layers below it). What it cannot see, this checks:
- every C++ file in classlib/ lies in a layer's folder and is one of that
  layer's sources in classlib/CMakeLists.txt, so none escapes those checks;
- the program's code reaches the class library by its headers' names alone,
  never by a path (#include "../classlib/..."), which no include path limits;
- no private header (*_p.h) of the class library is included by the program
  (app/, Unit1/): such headers are the layers' own;
- the table of layers in docs/architecture.md names, for each layer, the
  layers that classlib/CMakeLists.txt has it use, and no others.
"""
import os
import re
import subprocess
import sys
from pathlib import Path

failures = []


def fail(message):
    failures.append(message)
    print(message)


def layers_in_cmake(text):
    """Each layer of add_classlib_layer(...) with its sources and the layers it uses."""
    layers = {}
    text = re.sub(r"#.*", "", text)
    for call in re.finditer(r"add_classlib_layer\((\w+)(.*?)\)", text, re.S):
        words = call.group(2).split()
        parts, key = {"SOURCES": [], "LAYERS": [], "LIBRARIES": []}, None
        for word in words:
            key = word if word in parts else key
            if key and word != key:
                parts[key].append(word)
        layers[call.group(1)] = (set(parts["SOURCES"]), set(parts["LAYERS"]))
    return layers


def layers_in_table(text):
    """Each row of the table of layers: | `Name` | `classlib/name/` | `Used`, ... | ... |"""
    rows = {}
    for row in re.finditer(r"^\|\s*`(\w+)`\s*\|\s*`classlib/\w+/`\s*\|([^|]*)\|", text, re.M):
        rows[row.group(1)] = set(re.findall(r"`(\w+)`", row.group(2)))
    return rows


def tracked(*folders):
    listed = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard", "--", *folders],
                            capture_output=True, text=True, check=True).stdout.split()
    return [Path(f) for f in listed if f.endswith((".h", ".cpp")) and Path(f).is_file()]


def main():
    root = Path(sys.argv[1])
    os.chdir(root)
    layers = layers_in_cmake(Path("classlib/CMakeLists.txt").read_text())
    by_folder = {name.lower(): sources for name, (sources, _) in layers.items()}
    for file in tracked("classlib"):
        if len(file.parts) == 2:
            continue  # the folder's own: the program each layer is linked into
        folder = file.parts[1]
        if folder not in by_folder:
            fail(f"{file} lies in no layer's folder")
        elif file.name not in by_folder[folder]:
            fail(f"{file} is none of the sources of its layer in classlib/CMakeLists.txt")

    for file in tracked("app", "Unit1", "classlib"):
        for included in re.findall(r'^\s*#\s*include\s*"([^"]+)"', file.read_text(encoding="utf-8"), re.M):
            if "/" in included:
                fail(f"{file} includes {included} by a path; the build finds headers by name")
            elif included.endswith("_p.h") and file.parts[0] != "classlib":
                fail(f"{file} includes the class library's private header {included}")

    table = layers_in_table(Path("docs/architecture.md").read_text(encoding="utf-8"))
    for name, (_, uses) in layers.items():
        if name not in table:
            fail(f"docs/architecture.md has no row for the layer {name}")
        elif table[name] != uses:
            fail(f"docs/architecture.md says {name} uses {sorted(table[name])}; the build, {sorted(uses)}")
    for name in sorted(set(table) - set(layers)):
        fail(f"docs/architecture.md has a row for {name}, which is no layer")

    if failures:
        print(f"failed: {len(failures)} findings")
        return 1
    print(f"passed: {len(layers)} layers, every file in one, as docs/architecture.md says")
    return 0


if __name__ == "__main__":
    sys.exit(main())
