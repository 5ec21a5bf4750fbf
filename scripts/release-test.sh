#!/bin/sh
# Runs the tests of the release artefacts in DIST_DIR (default: dist), made
# by scripts/release.sh, through CTest in BUILD_DIR (default:
# build-release-test). VERSION (default: the version LINUX_BUILD_DIR, default
# build-release, was configured with) is the version they must all show. The
# Windows programs run under wine in WINDOWS_BUILD_DIR's wine prefix (default
# build-windows) when there is one.
set -e
cd "$(dirname "$0")/.."
DIST=${DIST_DIR:-dist}
BUILD_DIR=${BUILD_DIR:-build-release-test}
LINUX_BUILD=${LINUX_BUILD_DIR:-build-release}
WINDOWS_BUILD=${WINDOWS_BUILD_DIR:-build-windows}
if [ -z "${VERSION:-}" ]; then
  VERSION=$(cat "$LINUX_BUILD/version.txt" 2>/dev/null || true)
fi
[ -n "$VERSION" ] || { echo "release-test: no VERSION and no configured build in $LINUX_BUILD" >&2; exit 1; }
if [ -z "${WINEPREFIX:-}" ] && [ -d "$WINDOWS_BUILD/wineprefix" ]; then
  WINEPREFIX=$(cd "$WINDOWS_BUILD/wineprefix" && pwd)
  export WINEPREFIX
fi
cmake -S tests/release -B "$BUILD_DIR" -DDIST_DIR="$DIST" -DVERSION="$VERSION" >/dev/null
ctest --test-dir "$BUILD_DIR" --output-on-failure -j 2 </dev/null
