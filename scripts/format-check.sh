#!/bin/sh
# Checks that every C++ source of the repository is laid out as .clang-format
# says; lists the files that are not and fails. `sh scripts/format-check.sh
# -i` rewrites them instead.
set -e
cd "$(dirname "$0")/.."
FORMAT=${CLANG_FORMAT:-clang-format-14}
if [ "$1" = "-i" ]; then
  git ls-files -z '*.cc' '*.h' | xargs -0 "$FORMAT" -i
else
  git ls-files -z '*.cc' '*.h' | xargs -0 "$FORMAT" --dry-run -Werror
fi
