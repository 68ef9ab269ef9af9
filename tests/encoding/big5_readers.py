"""The Big5 table that the program writes with, and the common readers of Big5
that Debian ships, for the checks beside this file.

The program converts its documents to Big5 with glibc's BIG5 converter (the
code page 950 variant of the table). The readers, each a table of its own:

  Python   the codecs big5, cp950 and big5hkscs (python3)
  glibc    BIG5, BIG5-HKSCS and CP950, through iconv (libc6); libxml2 reads
           Big5 with glibc's BIG5
  ICU      uconv's Big5 (windows-950-2000), Big5-HKSCS (ibm-1375) and
           MS950_HKSCS (ibm-5471) converters (icu-devtools)
  JDK      the charsets Big5, x-windows-950, Big5-HKSCS and x-MS950-HKSCS,
           through Big5Readers.java (openjdk-17-jdk-headless: a JDK runs a
           single source file, a runtime alone does not)

and the XML parsers: libxml2 (xmllint, libxml2-utils) and the JDK's own.

IBM's code page 950 (ICU's ibm-950, the JDK's x-IBM950) is no reader of Big5
here: it is a table of its own, which swaps the controls 0x1A, 0x1C and 0x7F
and reads the ETEN box drawings as private-use characters.

A reader that refuses a character's bytes disagrees as much as one that
reads them as another character: the document is refused, or the character
turned into U+FFFD.
"""
import ctypes
import ctypes.util
import errno
import os
import re
import shutil
import subprocess
import tempfile
from typing import Dict, List, Optional

JAVA_READERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "Big5Readers.java")

# What the checks need besides Python and the C library, and the Debian
# package of each.
TOOLS = {"uconv": "icu-devtools", "java": "openjdk-17-jdk-headless", "xmllint": "libxml2-utils"}


class MissingTool(Exception):
    pass


def require_tools():
    """Raises MissingTool, naming the package, where a reader is not installed."""
    for tool, package in TOOLS.items():
        if shutil.which(tool) is None:
            raise MissingTool(f"{tool} is not installed (Debian package {package})")
    probe = subprocess.run(["java", JAVA_READERS, "chars", "Big5"], input=b"41\n", capture_output=True)
    if probe.returncode != 0 or probe.stdout.strip() != b"0041":
        raise MissingTool(f"java cannot run {JAVA_READERS} from source (it needs a JDK, openjdk-17-jdk-headless): "
                          + probe.stderr.decode(errors="replace").strip())


def is_xml_char(code_point):
    """True for a character that XML 1.0 can hold, as itself or as a reference."""
    return (code_point in (0x9, 0xA, 0xD) or 0x20 <= code_point <= 0xD7FF or 0xE000 <= code_point <= 0xFFFD
            or 0x10000 <= code_point <= 0x10FFFF)


# --- glibc's iconv ------------------------------------------------------------

_libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
_libc.iconv_open.restype = ctypes.c_void_p
_libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
_libc.iconv.restype = ctypes.c_size_t
_libc.iconv.argtypes = [ctypes.c_void_p] * 5
_FAILED = ctypes.c_size_t(-1).value


class Iconv:
    """A glibc converter between two encodings; with //IGNORE in to_code it
    leaves out what it cannot convert, else it refuses it."""

    def __init__(self, to_code, from_code):
        self._converter = _libc.iconv_open(to_code.encode(), from_code.encode())
        if self._converter in (None, _FAILED):
            raise OSError(f"glibc has no converter from {from_code} to {to_code}")
        self._ignores = to_code.endswith("//IGNORE")

    def convert(self, data: bytes) -> Optional[bytes]:
        """data converted whole; None where the converter refuses any of it."""
        source = ctypes.create_string_buffer(data, len(data))
        # Four bytes of output for each byte of input hold any conversion here.
        target = ctypes.create_string_buffer(4 * len(data) + 16)
        in_pointer, in_left = ctypes.c_void_p(ctypes.addressof(source)), ctypes.c_size_t(len(data))
        out_pointer, out_left = ctypes.c_void_p(ctypes.addressof(target)), ctypes.c_size_t(len(target))
        arguments = [ctypes.byref(in_pointer), ctypes.byref(in_left), ctypes.byref(out_pointer), ctypes.byref(out_left)]
        while in_left.value > 0:
            if _libc.iconv(self._converter, *arguments) != _FAILED:
                break
            # Told to ignore, the converter reports each stretch it has left
            # something out of, and goes on where it is called again.
            if not (self._ignores and ctypes.get_errno() == errno.EILSEQ):
                _libc.iconv(self._converter, None, None, None, None)
                return None
        # The end of the input: a converter with a state writes what it holds back.
        _libc.iconv(self._converter, None, None, ctypes.byref(out_pointer), ctypes.byref(out_left))
        return target.raw[:len(target) - out_left.value]


def written_by_glibc() -> Dict[int, bytes]:
    """{code point: bytes} for every scalar value that glibc's BIG5 writes as
    bytes, as the program converts it. The tag characters, which glibc writes
    as nothing without an error, are not among them.

    All characters go through the converter in one call, each followed by a
    line feed, which no double-byte character of Big5 holds; the converter
    leaves out those it lacks, which leaves their lines empty."""
    code_points = [c for c in range(0x110000) if not 0xD800 <= c <= 0xDFFF and c != 0x0A]
    text = b"".join(c.to_bytes(4, "little") + b"\n\0\0\0" for c in code_points)
    lines = Iconv("BIG5//IGNORE", "UTF-32LE").convert(text).split(b"\n")[:-1]
    if len(lines) != len(code_points):
        raise RuntimeError(f"glibc's BIG5 wrote {len(code_points)} characters as {len(lines)} lines")
    written = {c: line for c, line in zip(code_points, lines) if line}
    written[0x0A] = b"\n"
    return written


# --- the readers ----------------------------------------------------------------
#
# Each kind of reader offers two ways of reading, for all its tables at once:
#   read_each(items)   each of a list of characters' bytes read alone, strictly:
#                      {reader: [the text read, or None where refused]}
#   read_whole(data)   a whole document read as a user of that reader reads a
#                      file: {reader: the text, or None where refused}


class PythonCodecs:
    names = ["Python big5", "Python cp950", "Python big5hkscs"]

    @staticmethod
    def _decode(codec, data):
        try:
            return data.decode(codec)
        except UnicodeDecodeError:
            return None

    def read_each(self, items):
        return {name: [self._decode(name.split()[1], d) for d in items] for name in self.names}

    def read_whole(self, data):
        return {name: self._decode(name.split()[1], data) for name in self.names}


class GlibcConverters:
    names = ["glibc BIG5", "glibc BIG5-HKSCS", "glibc CP950"]

    @staticmethod
    def _decode(converter, data):
        text = converter.convert(data)
        return None if text is None else text.decode("utf-8")

    def _converters(self):
        return {name: Iconv("UTF-8", name.split()[1]) for name in self.names}

    def read_each(self, items):
        return {name: [self._decode(c, d) for d in items] for name, c in self._converters().items()}

    def read_whole(self, data):
        return {name: self._decode(c, data) for name, c in self._converters().items()}


class IcuConverters:
    names = ["ICU Big5", "ICU Big5-HKSCS", "ICU MS950_HKSCS"]

    def read_each(self, items):
        # One character a line, all in one run of uconv; refused bytes come out
        # as escapes (%XA3%XE1), as no character read alone does. The line
        # feed, which separates them, is read alone.
        lines = [d for d in items if d != b"\n"]
        readings = {}
        for name in self.names:
            run = subprocess.run(["uconv", "-f", name.split()[1], "-t", "UTF-8", "--from-callback", "escape"],
                                 input=b"\n".join(lines) + b"\n", capture_output=True, check=True)
            read = run.stdout.decode("utf-8").split("\n")[:-1]
            if len(read) != len(lines):
                raise RuntimeError(f"uconv -f {name}: {len(lines)} lines in, {len(read)} out")
            by_bytes = {d: None if re.fullmatch(r"(%X[0-9A-F]{2})+", r) else r for d, r in zip(lines, read)}
            by_bytes[b"\n"] = "\n"
            readings[name] = [by_bytes[d] for d in items]
        return readings

    def read_whole(self, data):
        # uconv stops at bytes that it cannot read, with an error.
        readings = {}
        for name in self.names:
            run = subprocess.run(["uconv", "-f", name.split()[1], "-t", "UTF-8"], input=data, capture_output=True)
            readings[name] = run.stdout.decode("utf-8") if run.returncode == 0 else None
        return readings


class JdkCharsets:
    charsets = ["Big5", "x-windows-950", "Big5-HKSCS", "x-MS950-HKSCS"]
    names = ["JDK " + c for c in charsets]

    def read_each(self, items):
        run = subprocess.run(["java", JAVA_READERS, "chars"] + self.charsets,
                             input="".join(d.hex() + "\n" for d in items).encode(), capture_output=True, check=True)
        rows = run.stdout.decode("ascii").split("\n")[:-1]
        if len(rows) != len(items):
            raise RuntimeError(f"Big5Readers.java: {len(items)} lines in, {len(rows)} out")
        columns = zip(*(row.split("\t") for row in rows))
        return {name: [None if r == "!" else "".join(chr(int(c, 16)) for c in r.split()) for r in column]
                for name, column in zip(self.names, columns)}

    def read_whole(self, data):
        # As a Java program reads text by default: what it cannot read becomes
        # U+FFFD, without an error.
        with tempfile.NamedTemporaryFile(suffix=".xml") as file:
            file.write(data)
            file.flush()
            run = subprocess.run(["java", JAVA_READERS, "text", file.name] + self.charsets, capture_output=True,
                                 check=True)
        texts = run.stdout.decode("ascii").split("\n")[:-1]
        return {name: bytes.fromhex(text).decode("utf-8") for name, text in zip(self.names, texts)}


READERS = [PythonCodecs(), GlibcConverters(), IcuConverters(), JdkCharsets()]


def read_each(items: List[bytes]) -> Dict[str, List[Optional[str]]]:
    """Each item read alone by every reader: {reader: [text, or None where refused]}."""
    readings = {}
    for reader in READERS:
        readings.update(reader.read_each(items))
    return readings


def read_whole(data: bytes) -> Dict[str, Optional[str]]:
    """data read whole by every reader: {reader: text, or None where refused}."""
    readings = {}
    for reader in READERS:
        readings.update(reader.read_whole(data))
    return readings


# --- the XML parsers ------------------------------------------------------------

def parse(data: bytes) -> Dict[str, Optional[List[str]]]:
    """The document data parsed by each XML parser, in the encoding that it
    declares: {parser: the text of each child of the root element, or None
    where the parser refuses the document}."""
    with tempfile.NamedTemporaryFile(suffix=".xml") as file:
        file.write(data)
        file.flush()
        parsed = {}
        # xmllint writes a line feed after the string.
        count = subprocess.run(["xmllint", "--nonet", "--xpath", "count(/*/*)", file.name], capture_output=True)
        if count.returncode == 0:
            texts = [subprocess.run(["xmllint", "--nonet", "--xpath", f"string(/*/*[{i}])", file.name],
                                    capture_output=True, check=True).stdout.decode("utf-8")[:-1]
                     for i in range(1, int(count.stdout) + 1)]
            parsed["libxml2 (xmllint)"] = texts
        else:
            parsed["libxml2 (xmllint)"] = None
        run = subprocess.run(["java", JAVA_READERS, "xml", file.name], capture_output=True)
        parsed["JDK XML parser"] = ([bytes.fromhex(t).decode("utf-8") for t in run.stdout.decode("ascii").split("\n")[:-1]]
                                    if run.returncode == 0 else None)
    return parsed


# --- sets of code points ----------------------------------------------------------

def runs(code_points):
    """Code points as a sorted list of runs, (first, last)."""
    found = []
    for c in sorted(code_points):
        if found and found[-1][1] == c - 1:
            found[-1][1] = c
        else:
            found.append([c, c])
    return [tuple(r) for r in found]


def format_runs(code_points):
    return ", ".join(f"U+{a:04X}" if a == b else f"U+{a:04X}-U+{b:04X}" for a, b in runs(code_points)) or "none"
