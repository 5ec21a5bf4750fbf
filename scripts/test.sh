#!/bin/sh
# Installs what is needed, builds and runs every test. Extra arguments go to
# cmake (scripts/build.sh).
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
sh scripts/build.sh "$@"
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
