#!/bin/sh
# Starts DataXML from its desktop entry. A menu starts programs in the home
# directory, where every click would write and delete ~/DataXML.xml; so the
# program works in a private directory of the user's instead: in the runtime
# directory where there is one, else in the cache directory. The class
# library's application object makes that directory (mode 0700) where it is
# missing and changes into it; where it cannot, it says why in a message box,
# in the user's language. The XDG variables count only as absolute paths.
set -eu

case "${XDG_RUNTIME_DIR:-}" in
/*) directory="$XDG_RUNTIME_DIR/dataxml" ;;
*)
    case "${XDG_CACHE_HOME:-}" in
    /*) directory="$XDG_CACHE_HOME/dataxml" ;;
    *) directory="$HOME/.cache/dataxml" ;;
    esac
    ;;
esac
CLASSLIB_WORKING_DIRECTORY="$directory"
export CLASSLIB_WORKING_DIRECTORY
exec dataxml
