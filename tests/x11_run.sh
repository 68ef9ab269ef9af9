#!/usr/bin/env bash
# Runs a test program on an X display of its own (Xvfb with openbox), on Qt's
# xcb platform, which has the X11 keys and the X primary selection that Qt's
# offscreen platform lacks.
#   x11_run.sh PROGRAM [ARGUMENT...]
# Exit status 77 (skipped) when Xvfb or openbox is not installed.
set -euo pipefail

HERE="$(dirname "$(realpath "${BASH_SOURCE[0]}")")"
source "$HERE/e2e/x_session.sh"
require_tools Xvfb openbox xprop
start_x_session 640x480
QT_QPA_PLATFORM=xcb "$@"
