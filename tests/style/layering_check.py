#!/usr/bin/env python3
"""Checks the code against the table of units in the README.

    layering_check.py SOURCE_DIR [BUILD_DIR]

The README's section "How the code is organised" has one row per unit (a
header with its source file, named by its path without the extension) and
the units it uses directly. From that table alone this check requires:
- every C++ source of classlib/, Unit1/ and app/ belongs to a unit of the
  table, and every unit of the table has a source;
- the table is true: each unit includes exactly the units its row names;
- dependencies point down: no unit uses a unit in a folder above its own
  (app/ over Unit1/ over classlib/), and none uses itself through others;
- calls, read from the object files in BUILD_DIR when given, go only to the
  units that a unit uses directly or through them.
"""
import os
import re
import subprocess
import sys
from pathlib import Path

FOLDERS = ("classlib", "Unit1", "app")  # from the bottom up
SECTION = "## How the code is organised"
# Where the build looks for a quoted include besides the including file's folder.
INCLUDE_DIRECTORIES = (".", "Unit1")

failures = []


def fail(message):
    failures.append(message)
    print(message)


def folder_rank(unit):
    return FOLDERS.index(unit.split("/")[0])


def read_table(readme):
    """Each unit of the table with the short names of the units it uses."""
    lines = readme.read_text(encoding="utf-8").splitlines()
    if SECTION not in lines:
        sys.exit(f"{readme} has no section \"{SECTION[3:]}\"")
    table = {}
    for line in lines[lines.index(SECTION) + 1:]:
        if line.startswith("## "):
            break
        row = re.match(r"\|\s*`([^`]+)`\s*\|([^|]*)\|", line)
        if row:
            table[row.group(1)] = re.findall(r"`([^`]+)`", row.group(2))
    return table


def resolve_short_names(table):
    """The table with each dependency as a unit's full name."""
    by_name = {}
    for unit in table:
        by_name.setdefault(Path(unit).name, []).append(unit)
    for name, units in by_name.items():
        if len(units) > 1:
            fail(f"the table names two units {name}: {', '.join(units)}")
    resolved = {}
    for unit, uses in table.items():
        resolved[unit] = set()
        for name in uses:
            if name not in by_name:
                fail(f"{unit} uses {name}, which is no unit of the table")
            else:
                resolved[unit].add(by_name[name][0])
    return resolved


def closures(uses):
    """Every unit with all that it uses directly or through others; a circle fails."""
    closed = {}

    def visit(unit, path):
        if unit in path:
            fail("units use each other in a circle: " + " -> ".join(path[path.index(unit):] + [unit]))
            return set()
        if unit not in closed:
            reached = set()
            for used in uses[unit]:
                reached |= {used} | visit(used, path + [unit])
            closed[unit] = reached
        return closed[unit]

    for unit in uses:
        visit(unit, [])
    return closed


def sources():
    listed = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard", "--", *FOLDERS],
                            capture_output=True, text=True, check=True).stdout.split()
    return sorted(f for f in listed if f.endswith((".h", ".cpp")) and os.path.isfile(f))


def unit_of(file):
    return os.path.splitext(file)[0]


def included_units(file):
    """The units whose headers File includes, found as the build finds them."""
    found = set()
    text = Path(file).read_text(encoding="utf-8")
    for included in re.findall(r'^\s*#\s*include\s*"([^"]+)"', text, re.MULTILINE):
        if not included.endswith(".h"):
            continue  # data compiled in, such as an image
        for directory in (os.path.dirname(file), *INCLUDE_DIRECTORIES):
            candidate = os.path.normpath(os.path.join(directory, included))
            if os.path.isfile(candidate):
                found.add(unit_of(candidate))
                break
    return found


def check_includes(files, uses):
    includes = {}
    for file in files:
        includes.setdefault(unit_of(file), set()).update(included_units(file))
    for unit in sorted(includes):
        if unit not in uses:
            fail(f"{unit} is no unit of the table: give it a row in the README")
            continue
        includes[unit].discard(unit)
        for used in sorted(includes[unit] - uses[unit]):
            fail(f"{unit} includes {used}, which its row does not name")
        for used in sorted(uses[unit] - includes[unit]):
            fail(f"{unit}'s row names {used}, which it does not include")
        for used in sorted(uses[unit]):
            if folder_rank(used) > folder_rank(unit):
                fail(f"{unit} uses {used}, which is in a folder above it")
    for unit in sorted(set(uses) - set(includes)):
        fail(f"the table's {unit} has no source file")


def object_files(build_dir, files):
    """Each object file that the build made from one of Files, with its unit:
    FOLDER/CMakeFiles/TARGET.dir/NAME.cpp.o is made from FOLDER/NAME.cpp."""
    known = set(files)
    for object_file in sorted(Path(build_dir).rglob("*.cpp.o")):
        parts = object_file.relative_to(build_dir).parts
        if "CMakeFiles" not in parts[:-2]:
            continue
        at = parts.index("CMakeFiles")
        source = str(Path(*parts[:at], *parts[at + 2:]).with_suffix(""))
        if source in known:
            yield str(object_file), unit_of(source)


def symbols(object_file, *options):
    """The symbols that nm lists with Options, as (kind, name)."""
    listed = subprocess.run(["nm", *options, object_file], capture_output=True, text=True, check=True).stdout
    return [tuple(line.split()[-2:]) for line in listed.splitlines()]


def check_calls(build_dir, files, closed):
    objects = list(object_files(build_dir, files))
    if not objects:
        print(f"note: no object files in {build_dir}; calls not checked")
        return
    defined_in = {}
    for object_file, unit in objects:
        for kind, symbol in symbols(object_file, "--defined-only", "--extern-only"):
            if kind in "TDBR":  # code and data, not the weak copies of inline functions
                defined_in[symbol] = unit
    for object_file, unit in objects:
        for _, symbol in symbols(object_file, "--undefined-only"):
            owner = defined_in.get(symbol)
            if owner is None or owner == unit or unit not in closed:
                continue  # not the project's, the unit's own, or a unit already reported
            if owner not in closed[unit]:
                name = subprocess.run(["c++filt", symbol], capture_output=True, text=True).stdout.strip()
                fail(f"{unit} calls {name}, defined in {owner}, which it does not use")


def main():
    build_dir = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    os.chdir(sys.argv[1])
    uses = resolve_short_names(read_table(Path("README.md")))
    closed = closures(uses)
    if failures:
        return 1  # the rest needs a true table without circles
    files = sources()
    check_includes(files, uses)
    if build_dir:
        check_calls(build_dir, files, closed)
    else:
        print("note: no build directory; calls not checked")
    if failures:
        print(f"failed: {len(failures)} dependencies differ from the README's table of units")
        return 1
    print(f"passed: {len(uses)} units use only what the README's table says")
    return 0


if __name__ == "__main__":
    sys.exit(main())
