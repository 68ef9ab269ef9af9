"""Every message of the class library is in each shipped catalogue, translated.

    catalogue_check.py LUPDATE SOURCE_DIR

lupdate reads the class library's sources into a copy of each catalogue, as
the target update_translations would; then every message there must have a
finished translation that uses the same placeholders (%1 ... %9) as its
source text, in a context that the code translates in. A message raised in
words that lupdate cannot see, a string literal in an Exception outside
QCoreApplication::translate or tr, fails too.
"""
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as tree

lupdate, source = sys.argv[1], pathlib.Path(sys.argv[2])
library = source / "classlib"
problems = []


def placeholders(text):
    return sorted(set(re.findall(r"%[1-9]", text or "")))


# The contexts that the sources translate in: those named in
# QCoreApplication::translate and by Q_DECLARE_TR_FUNCTIONS, for tr().
code = "".join(file.read_text() for file in sorted(library.glob("*/*.cpp")) + sorted(library.glob("*/*.h")))
contexts = set(re.findall(r"QCoreApplication::translate\(\s*\"(\w+)\"", code))
contexts |= set(re.findall(r"Q_DECLARE_TR_FUNCTIONS\((\w+)\)", code))

with tempfile.TemporaryDirectory() as work:
    for catalogue in sorted((library / "translations").glob("*.ts")):
        copy = pathlib.Path(work) / catalogue.name
        shutil.copy(catalogue, copy)
        subprocess.run([lupdate, "-silent", "-no-obsolete", "-locations", "none", str(library), "-ts", str(copy)],
                       check=True)
        for context in tree.parse(copy).getroot().iter("context"):
            name = context.findtext("name")
            if name not in contexts:
                # lupdate took the context from code it misread; tr() looks elsewhere and finds nothing.
                problems.append("%s: lupdate files messages under the context %s, which no code translates in" % (catalogue.name, name))
            for message in context.iter("message"):
                text = message.findtext("source")
                translation = message.find("translation")
                where = "%s: %s: \"%s\"" % (catalogue.name, name, text)
                if translation is None or not (translation.text or "").strip():
                    problems.append(where + " is not translated")
                elif translation.get("type") == "unfinished":
                    problems.append(where + " is unfinished")
                elif placeholders(translation.text) != placeholders(text):
                    problems.append(where + " is translated with the placeholders %s" % placeholders(translation.text))


LITERAL = r"\"(?:\\.|[^\"\\])*\""


def arguments_of_exceptions(code):
    """The text between the parentheses of each Exception( ... ) in code."""
    for start in re.finditer(r"\bException\(", code):
        depth = 1
        for token in re.finditer(LITERAL + r"|.", code[start.end():], re.S):
            depth += {"(": 1, ")": -1}.get(token.group(), 0)
            if depth == 0:
                yield code[start.end():start.end() + token.start()]
                break


for file in sorted(library.glob("*/*.cpp")) + sorted(library.glob("*/*.h")):
    code = file.read_text()
    for argument in arguments_of_exceptions(code):
        words = re.sub(r"(?:QCoreApplication::translate|\btr)\((?:" + LITERAL + r"|[^()\"])*\)", "", argument)
        if re.search(r"\"(?:\\.|[^\"\\])+\"", words):
            problems.append("%s: a message that no catalogue holds: Exception(%s)" % (file.name, " ".join(argument.split())))

print("\n".join(problems) if problems else "every message of the class library is translated in every catalogue")
sys.exit(1 if problems else 0)
