#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite headless.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_missing "${PACKAGES[@]}"
configure_and_build "$BUILD" -DDATAXML_TESTS=ON
cd "$BUILD"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$JOBS"
