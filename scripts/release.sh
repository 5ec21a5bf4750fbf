#!/bin/sh
# Builds what an administrator downloads into DIST_DIR (default: dist):
#   tarnwick-VERSION-windows-x64.zip     the four programs for Windows, linked statically
#   tarnwick-VERSION-linux-x86_64.tar.gz the same for Linux
#   libtarnwick-hcl-dev_VERSION_amd64.deb the HCL library for find_package(tarnwick_hcl)
#   SHA256SUMS                           for the three
# Each archive holds one folder tarnwick-VERSION/ with the programs, README.txt,
# the example servers and config folders and the licence texts of the libraries
# linked into the programs (from the Debian packages that provided them).
#
# Builds only the programs and the library, in folders that may already hold a
# build: LINUX_BUILD_DIR (default build-release) and WINDOWS_BUILD_DIR (default
# build-windows, through scripts/windows-build.sh). Needs the packages that
# scripts/install-deps.sh and scripts/windows-test.sh install, and zip; it
# installs and downloads nothing once WINDOWS_BUILD_DIR holds its third-party
# libraries. The archives are reproducible: files sorted, owned by root, dated
# SOURCE_DATE_EPOCH (default: the time of the last commit).
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
DIST=${DIST_DIR:-dist}
LINUX_BUILD=${LINUX_BUILD_DIR:-build-release}
WINDOWS_BUILD=${WINDOWS_BUILD_DIR:-build-windows}
JOBS=${JOBS:-2}
PROGRAMS="linter hclexport dbprobe hclfmt"
LIBRARY="tw_base tw_hcl_core tw_hcl_syntax tw_hcl_eval tw_hcl_write tw_hcl_decode tw_hcl_format tw_hcl_edit
         tw_hcl_functions tw_hcl_print"
TRIPLE=x86_64-w64-mingw32
umask 022

fail() {
  echo "release: $*" >&2
  exit 1
}
for tool in cmake cpack ninja zip tar gzip sha256sum dpkg-query objdump "$TRIPLE-strip"; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/install-deps.sh installs it)"
done

# The version a build was configured with.
configured_version() {  # configured_version BUILD_DIR
  cat "$1/version.txt" 2>/dev/null || true
}

echo "== release: Linux build in $LINUX_BUILD"
# Configuring settles the version. The library is packed from the build as it
# stands, so installing must not build everything else first.
cmake -S . -B "$LINUX_BUILD" -G Ninja -DTW_WERROR=ON -DCMAKE_BUILD_TYPE=Release -DTW_SANITIZE=OFF \
  -DTW_FUZZ=OFF -DTW_STATIC_RUNTIME=ON -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
# shellcheck disable=SC2086 # lists of target names
cmake --build "$LINUX_BUILD" -j "$JOBS" --target $PROGRAMS $LIBRARY
VERSION=$(configured_version "$LINUX_BUILD")
[ -n "$VERSION" ] || fail "no version in $LINUX_BUILD"

echo "== release: Windows build in $WINDOWS_BUILD"
BUILD_DIR="$WINDOWS_BUILD" JOBS="$JOBS" TARGETS="$PROGRAMS" sh scripts/windows-build.sh
windows_version=$(configured_version "$WINDOWS_BUILD")
[ "$windows_version" = "$VERSION" ] ||
  fail "the Windows build shows version '$windows_version', the Linux build '$VERSION'"

rm -rf "$DIST"
mkdir -p "$DIST"
DIST=$(cd "$DIST" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
NAME="tarnwick-$VERSION"
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  # Without git: 1980-01-01, the earliest date a zip entry can hold.
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || echo 315532800)
fi
export SOURCE_DATE_EPOCH  # cpack dates the package's files by it too

# The Debian package that holds FILE, by its path as given or resolved, with
# or without /usr before it (dpkg knows a file by the path it shipped with).
package_of() {  # package_of FILE
  for candidate in "$1" "$(readlink -f "$1")"; do
    for path in "$candidate" "${candidate#/usr}" "/usr$candidate"; do
      found=$(dpkg-query -S "$path" 2>/dev/null | sed -n '1s/:.*//p')
      if [ -n "$found" ]; then
        echo "$found"
        return
      fi
    done
  done
}

# The copyright file of the Debian package that holds FILE, as licences/NAME.txt.
licence() {  # licence STAGE NAME FILE
  package=$(package_of "$3")
  [ -n "$package" ] || fail "no Debian package holds $3"
  [ -f "/usr/share/doc/$package/copyright" ] || fail "$package has no copyright file"
  mkdir -p "$1/licences"
  cp -L "/usr/share/doc/$package/copyright" "$1/licences/$2.txt"
}

# The parts both archives share: examples and README.txt from packaging/.
stage_common() {  # stage_common STAGE README-TEMPLATE
  cp -R examples/servers "$1/servers"
  cp -R examples/config "$1/config"
  sed "s/@VERSION@/$VERSION/g" "$2" >"$1/README.txt"
}

# Every file and folder dated SOURCE_DATE_EPOCH, folders and programs 0755,
# other files 0644.
normalise() {  # normalise STAGE
  find "$1" -type d -exec chmod 0755 {} +
  find "$1" -type f -exec chmod 0644 {} +
  for p in $PROGRAMS; do
    for f in "$1/$p" "$1/$p.exe"; do
      if [ -f "$f" ]; then chmod 0755 "$f"; fi
    done
  done
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

echo "== release: $NAME-windows-x64.zip"
STAGE="$WORK/windows/$NAME"
mkdir -p "$STAGE"
for p in $PROGRAMS; do
  "$TRIPLE-strip" -o "$STAGE/$p.exe" "$WINDOWS_BUILD/cmd/$p/$p.exe"
done
stage_common "$STAGE" packaging/README-windows.txt
# Notepad and the console expect CRLF line ends.
sed -i 's/$/\r/' "$STAGE/README.txt"
WCXX="$TRIPLE-g++-posix"
licence "$STAGE" gcc-runtime "$("$WCXX" -print-file-name=libstdc++.a)"
licence "$STAGE" mingw-w64-runtime "$("$WCXX" -print-file-name=libwinpthread.a)"
licence "$STAGE" utf8proc "$(dpkg-query -L libutf8proc-dev | grep '/utf8proc\.h$' | head -n 1)"
licence "$STAGE" nlohmann-json /usr/include/nlohmann/json.hpp
normalise "$STAGE"
(cd "$WORK/windows" && find "$NAME" | LC_ALL=C sort | TZ=UTC zip -X -q -@ "$DIST/$NAME-windows-x64.zip")

echo "== release: $NAME-linux-x86_64.tar.gz"
STAGE="$WORK/linux/$NAME"
mkdir -p "$STAGE"
for p in $PROGRAMS; do
  strip -o "$STAGE/$p" "$LINUX_BUILD/cmd/$p/$p"
done
# The shared libraries the programs need, each with the Debian package that
# provides it, in place of the @LIBRARIES@ line of the README.
for p in $PROGRAMS; do
  objdump -p "$STAGE/$p" | sed -n 's/^ *NEEDED *//p'
done | LC_ALL=C sort -u >"$WORK/needed"
: >"$WORK/libraries"
while read -r lib; do
  path=$(ldconfig -p | sed -n "s/^[[:space:]]*$lib (libc6,x86-64.*) => //p" | head -n 1)
  package=
  if [ -n "$path" ]; then package=$(package_of "$path"); fi
  [ -n "$package" ] || fail "no Debian package provides $lib"
  printf '  %-24s Debian package %s\n' "$lib" "$package" >>"$WORK/libraries"
done <"$WORK/needed"
stage_common "$STAGE" packaging/README-linux.txt
awk -v list="$WORK/libraries" '
  $0 == "@LIBRARIES@" { while ((getline line < list) > 0) print line; next }
  { print }' "$STAGE/README.txt" >"$WORK/README.txt"
mv "$WORK/README.txt" "$STAGE/README.txt"
licence "$STAGE" gcc-runtime "$(c++ -print-file-name=libstdc++.a)"
licence "$STAGE" utf8proc "$(dpkg-query -L libutf8proc-dev | grep '/libutf8proc\.a$' | head -n 1)"
licence "$STAGE" nlohmann-json /usr/include/nlohmann/json.hpp
normalise "$STAGE"
(cd "$WORK/linux" && tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
  -cf - "$NAME" | gzip -n -9 >"$DIST/$NAME-linux-x86_64.tar.gz")

echo "== release: the HCL library's Debian package"
cpack -G DEB --config "$LINUX_BUILD/CPackConfig.cmake" -B "$WORK/deb" >"$WORK/cpack.log" 2>&1 ||
  { cat "$WORK/cpack.log" >&2; fail "cpack failed"; }
deb=$(find "$WORK/deb" -maxdepth 1 -name 'libtarnwick-hcl-dev_*.deb')
[ -n "$deb" ] || fail "cpack made no .deb"
cp "$deb" "$DIST/"

# In name order: the package, the Linux archive, the Windows zip.
(cd "$DIST" && sha256sum -- *.deb *.tar.gz *.zip >SHA256SUMS)
echo "== release: $DIST"
ls -l "$DIST"
