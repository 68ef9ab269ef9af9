#!/usr/bin/env python3
"""Every common Big5 reader reads the document that a click saves as typed.

    big5_saved_document.py SAVE_RECORD [--keep DIR]

SAVE_RECORD saves a record document as a click does (save_record.cpp), with
these values in the two edits: in Edit1 every character of the Basic
Multilingual Plane that XML can hold, each followed by an ASCII letter, so
that a reader that loses its step after a character it cannot read (the JDK
reads the bytes of a€b as a, U+FFFD, 墎) shows; in Edit2 all of them next to
each other, so that one that takes the next lead byte along shows, and
characters beyond the plane.

Each reader of big5_readers.py then reads the saved document:

  a decoder (Python's codecs, glibc's, ICU's and the JDK's converters) the
  whole document as a user of that decoder reads a file, which must then
  parse (as a text, in Python) into the values typed; it fails where it
  refuses the document or reads any character as another
  an XML parser (libxml2, the JDK's) the document in the encoding that it
  declares, whose elements must hold the values typed

--keep saves the document in DIR. Exit status 1 where any reader reads
another text, 77 (skipped) where a reader is missing.
"""
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as tree

import big5_readers as b5

BMP = "".join(chr(c) for c in range(0x10000) if b5.is_xml_char(c))
BEYOND = "\U00020000\U0002A6D6\U0001F600\U000E0041\U0010FFFD"
VALUES = ["".join(c + "b" for c in BMP), BMP + BEYOND]


def first_difference(read, typed):
    at = next((i for i, (a, b) in enumerate(zip(read, typed)) if a != b), min(len(read), len(typed)))
    show = lambda text: " ".join(f"U+{ord(c):04X}" for c in text[at:at + 4]) or "the end"
    return f"character {at}: {show(read)} where {show(typed)} was typed"


def compare(values):
    """Why the values read differ from those typed; nothing when they do not."""
    for field, (read, typed) in enumerate(zip(values, VALUES), 1):
        if read != typed:
            return f"Edit{field}, {first_difference(read, typed)}"
    return None if len(values) == len(VALUES) else f"{len(values)} values, not {len(VALUES)}"


def decoded_problem(text):
    """Why a decoder's text of the document is not the document typed; nothing when it is."""
    if text is None:
        return "refuses the document"
    try:
        return compare([element.text or "" for element in tree.fromstring(text)])
    except tree.ParseError as error:
        return f"reads a text that is no longer XML ({error})"


def check(document):
    """The readers that do not read document as typed, with what they read."""
    problems = {reader: decoded_problem(text) for reader, text in b5.read_whole(document).items()}
    problems.update({parser: "refuses the document" if values is None else compare(values)
                     for parser, values in b5.parse(document).items()})
    for reader, problem in problems.items():
        if not problem:
            print(f"  {reader}: as typed")
    return [f"{reader}: {problem}" for reader, problem in problems.items() if problem]


def main():
    save_record = os.path.abspath(sys.argv[1])
    keep = sys.argv[sys.argv.index("--keep") + 1] if "--keep" in sys.argv else None
    try:
        b5.require_tools()
    except b5.MissingTool as missing:
        print(f"skipped: {missing}")
        return 77
    with tempfile.TemporaryDirectory() as directory:
        # The click writes its scratch file in the working directory, and deletes it.
        document = subprocess.run([save_record], input="\0".join(VALUES).encode("utf-8"), cwd=directory,
                                  capture_output=True, check=True).stdout
    if keep:
        os.makedirs(keep, exist_ok=True)
        with open(os.path.join(keep, "DataXML.xml"), "wb") as file:
            file.write(document)
    failures = check(document)
    if failures:
        print(f"FAILED: {len(failures)} readers do not read the saved document as typed:")
        print("\n".join("  " + f for f in failures))
        return 1
    print(f"passed: every reader reads the saved document ({len(document)} bytes) as typed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
