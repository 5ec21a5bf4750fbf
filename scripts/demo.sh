#!/bin/sh
# Installs what is needed, builds, and runs the tools on the bundled example:
# hclexport converts examples/config into servers/*.hcl beside the example
# servers folder, then linter checks them all and keeps watching (Ctrl+C ends it).
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
sh scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
rm -rf demo
mkdir -p demo
cp -R examples/servers demo/servers
if [ -x "$BUILD_DIR/cmd/hclexport/hclexport" ] && [ -d examples/config ]; then
  cp -R examples/config demo/config
  cp "$BUILD_DIR/cmd/hclexport/hclexport" demo/
  echo "== demo/hclexport"
  ./demo/hclexport
fi
cp "$BUILD_DIR/cmd/linter/linter" demo/
echo "== demo/linter (Ctrl+C ends it)"
cd demo
exec ./linter "$@"
