#!/usr/bin/env bash
# Dependencies point down: no include and no call goes from a lower unit to a
# higher one, and no units depend on each other in a circle.
#   layering_check.sh SOURCE_DIR [BUILD_DIR]
# Includes are read from the sources. Calls are read from the class library's
# object files in BUILD_DIR, when given: a symbol that one unit uses must be
# defined by a unit it may include.
set -euo pipefail
source_dir=$1
build_dir=${2:-}
cd "$source_dir"

# The class library's units, each with the units it may include. The
# text conversion (Utf8) sits under everything, the controls' helper
# (MemoLines) under the controls and the forms' helpers (Platforms,
# Resources) under the forms. The XML units sit beside the controls
# and forms; the form reader and its table of component classes are on top.
declare -A may_include=(
    [System]="Utf8"
    [Utf8]=""
    [Files]="System"
    [Components]="System Files"
    [MemoLines]="Utf8"
    [LineEditor]="Utf8"
    [Controls]="System Utf8 Files Components MemoLines LineEditor"
    [Platforms]="System"
    [Resources]=""
    [Forms]="System Utf8 Files Components MemoLines LineEditor Controls Platforms Resources"
    [XmlParsing]=""
    [XMLEncoding]="System"
    [XMLDoc]="System Files Components XmlParsing XMLEncoding"
    [ComponentClasses]="System Utf8 Files Components MemoLines LineEditor Controls Platforms Resources Forms XmlParsing
                        XMLEncoding XMLDoc"
    [FormReader]="System Utf8 Files Components MemoLines LineEditor Controls Platforms Resources Forms XmlParsing
                  XMLEncoding XMLDoc ComponentClasses"
)
# Above the class library: the main form, then the process entry.
tier() {
    case $1 in
        classlib/*) echo 0 ;;
        Unit1/*) echo 1 ;;
        app/*) echo 2 ;;
    esac
}

failures=0
fail() {
    echo "$1"
    failures=$((failures + 1))
}

# Unit of a file: its directory and its name without the extension.
unit_of() {
    local file=${1%.*}
    echo "$file"
}

edges=$(mktemp)
trap 'rm -f "$edges"' EXIT

# Each quoted include that names a file of the project, as "file included",
# found as the build finds it: from the top, beside the file, or in Unit1/.
includes() {
    local file included directory
    for file in $(git ls-files 'classlib/*.cpp' 'classlib/*.h' 'Unit1/*.cpp' 'Unit1/*.h' 'app/*.cpp' 'app/*.h'); do
        sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" | while read -r included; do
            for directory in . "$(dirname "$file")" Unit1; do
                if [[ -f $directory/$included ]]; then
                    echo "$file $(realpath --relative-to=. "$directory/$included")"
                    break
                fi
            done
        done
    done
}

while read -r file included; do
    from=$(unit_of "$file")
    to=$(unit_of "$included")
    [[ $from == "$to" ]] && continue
    echo "$from $to" >>"$edges"
    if (($(tier "$file") < $(tier "$included"))); then
        fail "$file includes $included, which is above it"
    elif [[ $file == classlib/* && $included == classlib/* ]]; then
        name=${from#classlib/}
        target=${to#classlib/}
        if [[ -v may_include[$name] && -v may_include[$target] && " ${may_include[$name]} " != *" $target "* ]]; then
            fail "$file includes $included: $name may include only: ${may_include[$name]:-nothing of the library}"
        fi
    fi
done < <(includes)

# A circle of includes, through whichever units, is a failure too.
if ! circle=$(tsort "$edges" 2>&1 >/dev/null) || [[ -n $circle ]]; then
    fail "units include each other in a circle: $(echo "$circle" | grep -v 'input contains a loop' | sed 's/^tsort: //' | tr '\n' ' ')"
fi

# Calls: each class-library object file uses only what the units it may include define.
objects=$build_dir/classlib/CMakeFiles/classlib.dir
if [[ -n $build_dir && -d $objects ]]; then
    declare -A defined_in=()
    for object in "$objects"/*.cpp.o; do
        name=$(basename "$object" .cpp.o)
        while read -r symbol; do
            defined_in[$symbol]=$name
        done < <(nm --defined-only --extern-only "$object" | awk '$2 ~ /^[TDBR]$/ { print $3 }')
    done
    for object in "$objects"/*.cpp.o; do
        name=$(basename "$object" .cpp.o)
        [[ -v may_include[$name] ]] || continue
        while read -r symbol; do
            owner=${defined_in[$symbol]:-}
            [[ -z $owner || $owner == "$name" || ! -v may_include[$owner] ]] && continue
            if [[ " ${may_include[$name]} " != *" $owner "* ]]; then
                fail "classlib/$name.cpp uses $(echo "$symbol" | c++filt), defined in classlib/$owner.cpp above it"
            fi
        done < <(nm --undefined-only "$object" | awk '{ print $2 }')
    done
else
    echo "note: no object files in ${build_dir:-(no build directory)}; calls not checked"
fi

if ((failures > 0)); then
    echo "failed: $failures dependencies point the wrong way"
    exit 1
fi
echo "passed: every include and call points down"
