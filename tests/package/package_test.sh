#!/usr/bin/env bash
# Builds the Debian packages from the sources as Debian builds them
# (dpkg-buildpackage, debhelper) and checks them: lintian's verdict, the
# hardening of the packaged binary and where it finds its libraries, its
# files, its dependencies, the desktop entry, the software-centre metadata,
# the icons and the documents that the README links, that apt can install it
# here, and that the packaged program starts and closes on a real display,
# also from its desktop entry.
#   package_test.sh SOURCE_DIR ICON_CHECK REFERENCE_ICON
# The sources are those of SOURCE_DIR's git work tree as they stand, committed or not.
set -euo pipefail

SOURCE="$(realpath "$1")"
ICON_CHECK="$(realpath "$2")"
REFERENCE_ICON="$(realpath "$3")"
HERE="$(dirname "$(realpath "${BASH_SOURCE[0]}")")"
for tool in git dpkg-buildpackage dh dpkg-deb dpkg-shlibdeps dpkg-parsechangelog dpkg-query desktop-file-validate \
    apt-get lintian hardening-check appstreamcli rsvg-convert; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
git -C "$SOURCE" rev-parse --git-dir >/dev/null 2>&1 || { echo "skipped: $SOURCE is no git work tree"; exit 77; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

# dpkg-buildpackage builds in the source tree and writes the packages beside
# it, so it builds a copy: the files that git tracks or would track.
mkdir "$WORK/dataxml"
(cd "$SOURCE" && git ls-files --cached --others --exclude-standard -z | xargs -0 cp --parents -t "$WORK/dataxml")
(cd "$WORK/dataxml" && DEB_BUILD_OPTIONS="parallel=${JOBS:-4}" dpkg-buildpackage -us -uc -b >"$WORK/build.log" 2>&1) ||
    fail "dpkg-buildpackage failed: $(tail -n 30 "$WORK/build.log")"
PACKAGE="$(ls "$WORK"/dataxml_*.deb)"
DEBUG_PACKAGE="$(ls "$WORK"/dataxml-dbgsym_*.deb)"

# Debian's checks, of both packages and the upload: any error or warning fails.
lintian --fail-on error,warning --display-level ">=warning" "$WORK"/dataxml_*.changes ||
    fail "lintian finds errors or warnings"

dpkg-deb -x "$PACKAGE" "$WORK/root"
PROGRAM="$WORK/root/usr/bin/dataxml"
# Debian 12's C start-up files carry no control-flow protection, so no
# program linked there has it.
hardening-check --nocfprotection "$PROGRAM" || fail "the packaged program lacks a hardening feature"
bash "$HERE/run_path_test.sh" "$PROGRAM"

# Its files.
CONTENTS="$(dpkg-deb -c "$PACKAGE" | awk '{print $6}')"
ID=io.github.dataxml.DataXML
# Menus and panels ask for 16, 22 and 24 pixels first.
ICON_SIZES=(16 22 24 32 48 64 128 256)
FILES=(./usr/bin/dataxml ./usr/libexec/dataxml/launch ./usr/share/applications/$ID.desktop
    ./usr/share/metainfo/$ID.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/$ID.svg
    ./usr/share/man/man1/dataxml.1.gz ./usr/share/doc/dataxml/copyright ./usr/share/doc/dataxml/changelog.gz
    ./usr/share/doc/dataxml/README.md)
for size in "${ICON_SIZES[@]}"; do FILES+=("./usr/share/icons/hicolor/${size}x$size/apps/$ID.png"); done
for file in "${FILES[@]}"; do
    grep -qx "$file" <<<"$CONTENTS" || fail "the package lacks $file"
done

# Every document and picture that the installed README links is installed beside it.
DOCS="$WORK/root/usr/share/doc/dataxml"
while read -r link; do
    [ -e "$DOCS/$link" ] || fail "the installed README links $link, which the package lacks"
done < <(grep -o '](\([^)#:]*\))' "$DOCS/README.md" | sed 's/^](//; s/)$//' | sort -u)

# The changelog's latest entry is this version; lintian does not compare them.
zcat "$WORK/root/usr/share/doc/dataxml/changelog.gz" >"$WORK/changelog"
CHANGELOG_VERSION="$(dpkg-parsechangelog -l "$WORK/changelog" -S Version)"
[ "$CHANGELOG_VERSION" = "$(dpkg-deb -f "$PACKAGE" Version)" ] ||
    fail "the changelog's latest entry is $CHANGELOG_VERSION, the package $(dpkg-deb -f "$PACKAGE" Version)"

# One version throughout: the package's is the project's, and so are those of
# the metadata's release and the manual page.
VERSION="$(dpkg-deb -f "$PACKAGE" Version)"
grep -q "<release version=\"$VERSION\"" "$WORK/root/usr/share/metainfo/$ID.metainfo.xml" ||
    fail "the metadata's release is not version $VERSION"
zcat "$WORK/root/usr/share/man/man1/dataxml.1.gz" | head -n 1 | grep -q "\"DataXML $VERSION\"" ||
    fail "the manual page is not of version $VERSION: $(zcat "$WORK/root/usr/share/man/man1/dataxml.1.gz" | head -n 1)"

# Stripped as Debian strips programs, its debug information in the debug
# package as a file that is readable, not executable.
! readelf -S "$PROGRAM" | grep -q '\.comment' || fail "the packaged program keeps its .comment section"
DEBUG_FILES="$(dpkg-deb -c "$DEBUG_PACKAGE" | awk '$6 ~ /\.debug$/ {print $1, $6}')"
[ -n "$DEBUG_FILES" ] || fail "the debug package holds no debug file"
! grep -v '^-rw-r--r-- ' <<<"$DEBUG_FILES" || fail "a debug file is not of mode 0644"

# Its dependencies: the package of every library the program loads, each as
# dpkg-shlibdeps reads it off the binary (with the least version that the
# library's symbols need) and named only so, and the platform plugins that Qt
# loads at run time.
# dpkg knows a library by one of its names: /lib or /usr/lib, link or file.
owner() {
    local candidate found
    for candidate in "$1" "/usr$1" "$(realpath "$1")"; do
        found="$(dpkg-query -S "$candidate" 2>/dev/null)" && { echo "${found%%:*}"; return 0; }
    done
    fail "no package holds $1"
}
# Each alternative of a dependency field on a line of its own: "package (version)" or "package".
alternatives() { sed 's/[,|]/\n/g' <<<"$1" | sed 's/^ *//; s/ *$//'; }
DEPENDS="$(alternatives "$(dpkg-deb -f "$PACKAGE" Depends)")"
mkdir -p "$WORK/shlibdeps/debian" && touch "$WORK/shlibdeps/debian/control"
SHLIBDEPS="$(cd "$WORK/shlibdeps" && dpkg-shlibdeps -O "$PROGRAM" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')"
grep -qx qt6-qpa-plugins <<<"$DEPENDS" || fail "Depends lacks qt6-qpa-plugins: $(tr '\n' ' ' <<<"$DEPENDS")"
while read -r dependency; do
    grep -qxF "$dependency" <<<"$DEPENDS" || fail "Depends lacks $dependency: $(tr '\n' ' ' <<<"$DEPENDS")"
    [ "$(grep -c "^${dependency%% *}\( \|$\)" <<<"$DEPENDS")" = 1 ] ||
        fail "Depends names ${dependency%% *} more than once: $(tr '\n' ' ' <<<"$DEPENDS")"
done < <(alternatives "$SHLIBDEPS")
NEEDED="$(readelf -d "$PROGRAM" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
# libxml2 is linked, so that its package and version are read off the binary too.
grep -qx 'libxml2\.so\.2' <<<"$NEEDED" || fail "the program is not linked with libxml2: $(tr '\n' ' ' <<<"$NEEDED")"
for library in $NEEDED; do
    dependency="$(owner "$(LD_TRACE_LOADED_OBJECTS=1 "$PROGRAM" | awk -v lib="$library" '$1 == lib {print $3}')")"
    grep -q "^${dependency%:*}\( \|$\)" <<<"$DEPENDS" || fail "Depends lacks $dependency: $(tr '\n' ' ' <<<"$DEPENDS")"
done

# The desktop entry and the metadata, and that the metadata's launchable is the entry.
desktop-file-validate "$WORK/root/usr/share/applications/$ID.desktop" || fail "the desktop entry is not valid"
appstreamcli validate-tree --no-net --strict "$WORK/root" || fail "the software-centre metadata is not valid"

# In each shipped language, the entry's name and comment as a desktop shell
# reads them (GLib, in that locale), and the metadata's name and summary.
# GLib takes the entry only where its TryExec program is on the PATH and its
# command is there, which lies under the unpacked root here.
sed "s|^Exec=/|Exec=$WORK/root/|" "$WORK/root/usr/share/applications/$ID.desktop" >"$WORK/$ID.desktop"
while IFS='|' read -r locale language name comment; do
    shown="$(PATH="$WORK/root/usr/bin:$PATH" LC_ALL="$locale" LANGUAGE= /usr/bin/python3 -c '
import sys
from gi.repository import Gio
entry = Gio.DesktopAppInfo.new_from_filename(sys.argv[1])
print("%s|%s" % (entry.get_name(), entry.get_description()))' "$WORK/$ID.desktop")"
    [ "$shown" = "$name|$comment" ] || fail "in $locale the menu shows \"$shown\", not \"$name|$comment\""
    described="$(/usr/bin/python3 -c '
import sys, xml.etree.ElementTree as tree
lang = "{http://www.w3.org/XML/1998/namespace}lang"
component = tree.parse(sys.argv[1]).getroot()
print("|".join(next(e.text for e in component.findall(tag) if e.get(lang) == sys.argv[2]) for tag in ("name", "summary")))
' "$WORK/root/usr/share/metainfo/$ID.metainfo.xml" "$language")" || fail "the metadata lacks a name or summary in $language"
    [ "$described" = "$name|$comment" ] || fail "in $language the metadata says \"$described\", not \"$name|$comment\""
done <<'LANGUAGES'
de_DE.UTF-8|de|DataXML|Aus zwei Werten einen kleinen XML-Datensatz bilden, speichern und zurücklesen
zh_TW.UTF-8|zh-TW|DataXML|以兩個值組成一筆小型 XML 記錄，存檔後再讀回
LANGUAGES

# The icons, each the picture of the program's own icon.
for size in "${ICON_SIZES[@]}"; do
    "$ICON_CHECK" "$REFERENCE_ICON" "$WORK/root/usr/share/icons/hicolor/${size}x$size/apps/$ID.png" "$size" ||
        fail "the ${size}x$size icon is not the program's icon"
done
rsvg-convert -w 128 -h 128 "$WORK/root/usr/share/icons/hicolor/scalable/apps/$ID.svg" -o "$WORK/svg.png"
"$ICON_CHECK" "$REFERENCE_ICON" "$WORK/svg.png" 128 || fail "the scalable icon is not the program's icon"

# apt can resolve everything it needs on this system.
apt-get install --simulate --no-install-recommends "$PACKAGE" >"$WORK/apt.log" 2>&1 || fail "apt cannot install it: $(cat "$WORK/apt.log")"

# The packaged program starts and closes, from a shell and from its desktop entry.
bash "$HERE/../e2e/end_to_end.sh" "$PROGRAM" --start-only
bash "$HERE/desktop_entry_test.sh" "$WORK/root"
echo "passed: package $(basename "$PACKAGE")"
