"""Every message of the class library is in each shipped catalogue, translated.

    catalogue_check.py LUPDATE SOURCE_DIR

lupdate reads the class library's sources into a copy of each catalogue, as
the target update_translations would; then every message there must have a
finished translation that uses the same placeholders (%1 ... %9) as its
source text, in a context that the code translates in. A message raised in
words that lupdate cannot see, a string literal in an Exception outside
QCoreApplication::translate or tr, fails too.

Each language keeps one style, in the catalogues and in the translations of
the desktop entry and the software-centre metadata alike: the words that a
careful reader of the language found wanting stay out (each with the word
used instead), and in German every message and every reason after a colon
begins with a capital letter, as the system's reasons do.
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

# --- One style per language ---------------------------------------------------

# What stays out of each language (regular expressions), with what is said
# instead; "en" is the untranslated text of the desktop entry, the metadata
# and the package.
AVOIDED = {
    "en": {r"\btwo lists\b": "two memos"},
    "de": {
        r"lässt sich nicht lesen": "Kein wohlgeformtes XML, for a text that does not parse",
        r"\bder Leser\b": "der XML-Parser",
        r"\bToolkits?\b": "Qt",
        r"\bzwei Listen\b": "zwei mehrzeilige Textfelder, for the memos",
    },
    "zh_TW": {
        r"它是": "這是",
        r"這個": "此",
        r"連不上": "無法連線到",
        r"供應者": "廠商, for a vendor",
        r"未啟用": "不在作用中, for not active",
        r"編輯框": "文字方塊",
        r"工具組": "Qt",
        r"讀取器": "剖析器, for the XML parser",
        r"訊息框": "訊息方塊",
        r"兩個清單": "兩個多行文字方塊, for the memos",
    },
}


def shown_texts():
    """(language, where, text, is_message) for every text shown to users: the
    catalogues' translations (messages), the desktop entry's and the
    metadata's texts, and the package's description."""
    for catalogue in sorted((library / "translations").glob("*.ts")):
        root = tree.parse(catalogue).getroot()
        for message in root.iter("message"):
            where = "%s: \"%s\"" % (catalogue.name, message.findtext("source"))
            yield root.get("language"), where, message.findtext("translation") or "", True
    desktop = source / "app" / "desktop"
    for entry in sorted(desktop.glob("*.desktop*")):
        for line in entry.read_text(encoding="utf-8").splitlines():
            key = re.match(r"(Name|Comment|Keywords)(?:\[(\w+)\])?=(.*)", line)
            if key:
                yield key.group(2) or "en", "%s: %s" % (entry.name, key.group(1)), key.group(3), False
    lang = "{http://www.w3.org/XML/1998/namespace}lang"
    for metadata in sorted(desktop.glob("*.metainfo.xml*")):
        for element in tree.parse(metadata).getroot().iter():
            if element.tag in ("name", "summary", "p"):
                language = (element.get(lang) or "en").replace("-", "_")
                yield language, "%s: <%s>" % (metadata.name, element.tag), " ".join((element.text or "").split()), False
    control = source / "debian" / "control"
    if control.exists():
        for description in re.finditer(r"^Description: (.*(?:\n .*)*)", control.read_text(encoding="utf-8"), re.M):
            yield "en", "debian/control: Description", " ".join(description.group(1).split()), False


for language, where, text, is_message in shown_texts():
    for avoided, instead in AVOIDED.get(language, {}).items():
        if re.search(avoided, text):
            problems.append("%s (%s): \"%s\" says %s where this language says %s" %
                            (where, language, text, re.search(avoided, text).group(), instead))
    # Every German message, and so every reason, which follows a colon,
    # begins with a capital letter, or with a placeholder, a quotation or markup.
    if language == "de" and is_message and re.match(r"[a-zäöüß]", text):
        problems.append("%s (de): \"%s\" begins with a small letter" % (where, text))

print("\n".join(problems) if problems else "every message of the class library is translated in every catalogue, "
      "each language in one style")
sys.exit(1 if problems else 0)
