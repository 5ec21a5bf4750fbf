#!/bin/sh
# Installs what is needed, builds, and runs the tools on the bundled example.
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
sh scripts/build.sh
echo "built into ${BUILD_DIR:-build}"
