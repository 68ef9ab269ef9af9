#!/usr/bin/env bash
# Sets up, builds and starts the program.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_missing "${PACKAGES[@]}"
configure_and_build "$BUILD" -DDATAXML_TESTS=OFF
exec "$BUILD/app/dataxml"
