#!/usr/bin/env python3
"""Every character of the BMP that XML character data can hold, written as the
program writes it in Big5, reads back as itself through code page 950 (as
Python's cp950 codec has it) once character references are resolved.

    cp950_check.py ENCODE_XML_TEXT
"""
import re
import subprocess
import sys


def xml_characters():
    for code in range(0x20, 0x10000):
        if 0xD800 <= code <= 0xDFFF or code in (0xFFFE, 0xFFFF) or chr(code) in "<&":
            continue
        yield chr(code)


def main():
    characters = list(xml_characters())
    # One character a line, so that a misread byte cannot shift the others.
    text = "\n".join(characters)
    written = subprocess.run([sys.argv[1]], input=text.encode("utf-8"), capture_output=True, check=True).stdout
    lines = written.split(b"\n")
    if len(lines) != len(characters):
        print(f"FAILED: {len(characters)} characters written as {len(lines)} lines")
        return 1
    wrong = []
    for character, line in zip(characters, lines):
        try:
            read = line.decode("cp950")
        except UnicodeDecodeError:
            read = None
        if read is not None:
            read = re.sub(r"&#x([0-9A-F]+);", lambda m: chr(int(m.group(1), 16)), read)
        if read != character:
            wrong.append(f"U+{ord(character):04X} written as {line.hex()} reads as {read!r}")
    if wrong:
        print(f"FAILED: {len(wrong)} characters do not read back through code page 950:")
        print("\n".join(wrong[:20]))
        return 1
    print(f"passed: {len(characters)} characters read back through code page 950")
    return 0


if __name__ == "__main__":
    sys.exit(main())
