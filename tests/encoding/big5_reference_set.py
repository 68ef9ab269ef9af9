#!/usr/bin/env python3
"""The characters that the program writes as references in Big5 are exactly
those whose bytes the common Big5 readers do not all read back as them.

    big5_reference_set.py ENCODE_XML_TEXT [--verbose]

The set is derived again from the tables (see big5_readers.py): every scalar
value that glibc's BIG5, the program's converter, writes as bytes, its bytes
read alone by every reader; a character is taken where any reader refuses
them or reads another character. Left aside are those that the writer sends
around the converter whatever the tables say (the C1 controls and the
private-use characters, required as references too) and those that XML
cannot hold.

ENCODE_XML_TEXT is the program's writer as a filter from UTF-8 text to Big5;
each character of glibc's table goes through it on a line of its own, and the
lines that come out as a reference to the character give the writer's set.
Where the two sets differ, the check fails and prints the derived set as runs
for the writer's table; --verbose tells what each reader makes of each
character taken.

Exit status 1 where the sets differ, 77 (skipped) where a reader is missing.
"""
import subprocess
import sys

import big5_readers as b5

# The blocks that the writer sends around the converter in every encoding.
DIVERTED = ((0x80, 0x9F), (0xE000, 0xF8FF))


def disagreements(written):
    """{code point: {reader: what it reads (None: refuses)}} for every character
    written whose bytes some reader does not read back as it."""
    code_points = sorted(written)
    found = {}
    for reader, readings in b5.read_each([written[c] for c in code_points]).items():
        for code_point, read in zip(code_points, readings):
            if read != chr(code_point):
                found.setdefault(code_point, {})[reader] = read
    return found


def written_as_references(encoder, written):
    """The characters, of those written, that the program's writer writes as a
    character reference to them."""
    code_points = [c for c in sorted(written) if b5.is_xml_char(c) and c != 0x0A]
    # One character a line, so that a character written wrongly cannot shift the others.
    text = "\n".join(chr(c) for c in code_points)
    lines = subprocess.run([encoder], input=text.encode("utf-8"), capture_output=True, check=True).stdout.split(b"\n")
    if len(lines) != len(code_points):
        sys.exit(f"FAILED: {encoder} wrote {len(code_points)} characters as {len(lines)} lines")
    return {c for c, line in zip(code_points, lines) if line == f"&#x{c:X};".encode()}


def describe(read):
    return "refuses" if read is None else " ".join(f"U+{ord(c):04X}" for c in read) or "nothing"


def main():
    encoder, verbose = sys.argv[1], "--verbose" in sys.argv[2:]
    try:
        b5.require_tools()
    except b5.MissingTool as missing:
        print(f"skipped: {missing}")
        return 77
    written = b5.written_by_glibc()
    found = disagreements(written)
    diverted = {c for c in written if any(first <= c <= last for first, last in DIVERTED)}
    derived = {c for c in found if c not in diverted and b5.is_xml_char(c)}
    print(f"glibc's BIG5 writes {len(written)} characters; {len(found)} of them some reader reads otherwise, "
          f"{len(found) - len(derived)} in the blocks written as references anyway")
    print(f"derived: {len(derived)} characters: {b5.format_runs(derived)}")
    if verbose:
        for c in sorted(derived):
            readings = "; ".join(f"{reader} {describe(read)}" for reader, read in found[c].items())
            print(f"  U+{c:04X} ({written[c].hex().upper()}): {readings}")

    # The blocks go around the converter too, whether or not the readers agree on them.
    expected = derived | {c for c in diverted if b5.is_xml_char(c)}
    referenced = written_as_references(encoder, written)
    missing, extra = expected - referenced, referenced - expected
    if missing or extra:
        print(f"FAILED: the writer writes as bytes {len(missing)} of them: {b5.format_runs(missing)}")
        print(f"        and as references {len(extra)} others: {b5.format_runs(extra)}")
        print("The runs for the writer's table:")
        print("\n".join(f"    {{0x{first:04X}, 0x{last:04X}}}," for first, last in b5.runs(derived)))
        return 1
    print("passed: the writer writes exactly these as references")
    return 0


if __name__ == "__main__":
    sys.exit(main())
