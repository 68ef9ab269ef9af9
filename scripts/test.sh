#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite headless: once as built for
# use, once more built with AddressSanitizer and UndefinedBehaviorSanitizer
# (all but the style checks, the package checks, which build the package
# from the sources as Debian does, and the edit's minutes-long comparison with
# Qt's line edit, which the sanitizers would not change).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_missing "${PACKAGES[@]}" "${TEST_PACKAGES[@]}"
generate_locales "${TEST_LOCALES[@]}"
export QT_QPA_PLATFORM=offscreen

configure_and_build "$BUILD" -DDATAXML_TESTS=ON
(cd "$BUILD" && ctest --output-on-failure --parallel "$JOBS")

configure_and_build "$ROOT/build-sanitize" -DDATAXML_TESTS=ON -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="-O1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=all"
export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1
# The style checks read the sources, and the package checks build the package
# from them as Debian does; the first run has done both already. The edit's
# comparison with Qt's line edit takes minutes, and compares behaviour, which
# the sanitizers do not change.
(cd "$ROOT/build-sanitize" && ctest --output-on-failure --parallel "$JOBS" \
    --exclude-regex '^(Style\.|Package\.Reproducible$|Package\.Debian$|EndToEnd\.EditBesideQLineEdit$)')
