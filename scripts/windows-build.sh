#!/bin/sh
# Cross-builds the Windows executables (and their tests) into BUILD_DIR
# (default: build-windows); the programs land in BUILD_DIR/cmd/<name>/<name>.exe.
#
# Needs g++-mingw-w64-x86-64-posix and a deb-src entry for `apt-get source`
# (scripts/windows-test.sh sets both up). The third-party libraries are built
# for Windows once, inside BUILD_DIR/deps:
#   - utf8proc from Debian's source package of the very version installed for
#     the Linux build, so both builds count columns and normalise alike;
#   - GoogleTest from Debian's /usr/src/googletest.
# Extra arguments go to the configure step of the project. TARGETS (blank
# separated) builds only those targets and what they need.
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD_DIR=${BUILD_DIR:-build-windows}
JOBS=${JOBS:-2}
TRIPLE=x86_64-w64-mingw32
TOOLCHAIN="$ROOT/cmake/mingw-w64-x86_64.cmake"

mkdir -p "$BUILD_DIR"
BUILD_DIR=$(cd "$BUILD_DIR" && pwd)
DEPS="$BUILD_DIR/deps"
PREFIX="$DEPS/prefix"
mkdir -p "$DEPS" "$PREFIX/lib/pkgconfig" "$PREFIX/include"

if [ ! -f "$PREFIX/lib/libutf8proc.a" ]; then
  version=$(dpkg-query -W -f='${Version}' libutf8proc-dev 2>/dev/null || true)
  rm -rf "$DEPS/utf8proc-src"
  mkdir -p "$DEPS/utf8proc-src"
  (
    cd "$DEPS/utf8proc-src"
    if [ -n "$version" ]; then
      apt-get source -qq --download-only "utf8proc=$version"
    else
      apt-get source -qq --download-only utf8proc
    fi
    tar -xf utf8proc_*.orig.tar.*
  )
  src=$(find "$DEPS/utf8proc-src" -maxdepth 2 -name utf8proc.c -printf '%h\n' | head -n 1)
  if [ -z "$src" ]; then
    echo "windows-build: utf8proc.c not found in the source package" >&2
    exit 1
  fi
  # utf8proc.c includes utf8proc_data.c itself; UTF8PROC_STATIC keeps the
  # header from declaring the functions as DLL imports.
  "$TRIPLE-gcc-posix" -O2 -DUTF8PROC_STATIC -c "$src/utf8proc.c" -o "$DEPS/utf8proc.o"
  rm -f "$PREFIX/lib/libutf8proc.a"
  "$TRIPLE-ar" rcs "$PREFIX/lib/libutf8proc.a" "$DEPS/utf8proc.o"
  cp "$src/utf8proc.h" "$PREFIX/include/"
  uversion=$(sed -n 's/^#define UTF8PROC_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\).*/\2/p' \
    "$src/utf8proc.h" | paste -sd.)
  cat >"$PREFIX/lib/pkgconfig/libutf8proc.pc" <<EOF
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libutf8proc
Description: UTF-8 processing (static Windows build)
Version: $uversion
Libs: -L\${libdir} -lutf8proc
Cflags: -I\${includedir} -DUTF8PROC_STATIC
EOF
fi

# The JSON library is headers only; the host's copy serves as it is.
if [ ! -d "$PREFIX/include/nlohmann" ]; then
  cp -R /usr/include/nlohmann "$PREFIX/include/"
fi

if [ ! -f "$PREFIX/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$DEPS/googletest" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON >/dev/null
  cmake --build "$DEPS/googletest" -j "$JOBS" >/dev/null
  cmake --install "$DEPS/googletest" >/dev/null
fi

# Release: the same -O2 code as the default build type without its debug
# information, which makes every object several times larger and the build a
# third slower (a build type given as an argument still wins).
cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
  -DTW_WINDOWS_PREFIX="$PREFIX" -DTW_WERROR=ON -DTW_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
# Everything that can be built is built, so that one target failing to
# compile for Windows still leaves the others to test; the status tells.
# shellcheck disable=SC2086 # TARGETS is a list of words
cmake --build "$BUILD_DIR" -j "$JOBS" -- -k 0 ${TARGETS:-}
