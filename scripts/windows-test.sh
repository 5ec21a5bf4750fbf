#!/bin/sh
# Installs the cross compiler and wine, cross-builds for Windows into
# BUILD_DIR (default: build-windows), runs the Windows programs end to end
# under wine, then every unit test under wine through CTest.
# Everything it makes (wine's prefix included) stays inside BUILD_DIR.
set -e
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD_DIR=${BUILD_DIR:-build-windows}
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
export DEBIAN_FRONTEND=noninteractive

# utf8proc is built from Debian's source package, which needs a deb-src
# entry for the release this machine runs.
if ! grep -rqs '^[^#]*deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  . /etc/os-release
  $SUDO tee /etc/apt/sources.list.d/tarnwick-deb-src.sources >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $VERSION_CODENAME
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  cmake ninja-build pkg-config dpkg-dev libutf8proc-dev googletest \
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 libodbc2 \
  tdsodbc python3 python3-gssapi krb5-kdc krb5-admin-server krb5-user >/dev/null

build_status=0
BUILD_DIR="$BUILD_DIR" sh scripts/windows-build.sh || build_status=$?
BUILD_DIR=$(cd "$BUILD_DIR" && pwd)

export WINEPREFIX="$BUILD_DIR/wineprefix"
export WINEDEBUG=-all
# No mono or gecko: the tests need neither, and wine would offer to fetch them.
export WINEDLLOVERRIDES="mscoree,mshtml="
# wine's background processes inherit the output of whoever starts them
# first; started here with nothing attached, they cannot hold CTest's pipes.
wineserver -p </dev/null >/dev/null 2>&1 || true  # one may be running already
wine wineboot -i </dev/null >/dev/null 2>&1 || true
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

passed=0
failed=0
check() {  # check NAME EXPECTED-FILE ACTUAL-FILE
  if cmp -s "$2" "$3"; then
    passed=$((passed + 1))
    echo "ok   $1"
  else
    failed=$((failed + 1))
    echo "FAIL $1"
    diff -u "$2" "$3" | head -n 40 || true
  fi
}

# Runs a program under wine with a bounded wait; its exit status goes to
# the file named by $4.
run_bounded() {  # run_bounded DIR EXE OUT-FILE STATUS-FILE
  ( cd "$1" && timeout -k 5 60 wine "$2" </dev/null >"$3" 2>&1; echo $? >"$4" )
}

E2E=$(mktemp -d "$BUILD_DIR/e2e.XXXXXX")
LINTER_PID=
cleanup_e2e() {
  if [ -n "$LINTER_PID" ]; then kill -KILL "$LINTER_PID" 2>/dev/null || true; fi
  rm -rf "$E2E"
}
trap 'cleanup_e2e; wineserver -k >/dev/null 2>&1 || true' EXIT

# hclexport: the legacy configuration of three servers and one credential gives exactly the
# server files kept beside it.
mkdir -p "$E2E/export"
cp "$BUILD_DIR/cmd/hclexport/hclexport.exe" "$E2E/export/"
cp -R src/export/testdata/three_servers_one_credential/config "$E2E/export/config"
run_bounded "$E2E/export" hclexport.exe "$E2E/export.log" "$E2E/export.status"
echo 0 >"$E2E/zero"
check "hclexport.exe exit status" "$E2E/zero" "$E2E/export.status"
for f in ag_names.hcl servers.tarnwick.hcl; do
  check "hclexport.exe servers/$f" src/export/testdata/three_servers_one_credential/servers/$f "$E2E/export/servers/$f"
done

# hclfmt: the bundled examples are canonical already; a CRLF file keeps its
# line endings through standard input and through -w.
mkdir -p "$E2E/fmt"
cp "$BUILD_DIR/cmd/hclfmt/hclfmt.exe" "$E2E/fmt/"
cp -R examples/servers "$E2E/fmt/servers"
printf 'b {\r\nc=1 # note\r\n}\r\n' >"$E2E/fmt/crlf.hcl"
printf 'b {\r\n  c = 1 # note\r\n}\r\n' >"$E2E/fmt.want"
( cd "$E2E/fmt" && timeout -k 5 60 wine hclfmt.exe -check servers </dev/null >"$E2E/fmt.check" 2>&1; echo $? >"$E2E/fmt.status" )
check "hclfmt.exe -check on the examples: status" "$E2E/zero" "$E2E/fmt.status"
: >"$E2E/empty"
check "hclfmt.exe -check on the examples: output" "$E2E/empty" "$E2E/fmt.check"
( cd "$E2E/fmt" && timeout -k 5 60 wine hclfmt.exe <crlf.hcl >"$E2E/fmt.stdout" 2>/dev/null )
check "hclfmt.exe standard input keeps CRLF" "$E2E/fmt.want" "$E2E/fmt.stdout"
( cd "$E2E/fmt" && timeout -k 5 60 wine hclfmt.exe -w crlf.hcl </dev/null >/dev/null 2>&1 )
check "hclfmt.exe -w keeps CRLF" "$E2E/fmt.want" "$E2E/fmt/crlf.hcl"

# linter: the bundled examples, output piped (so the escape bytes stay), the
# first pass awaited, then an interrupt through the console handler.
mkdir -p "$E2E/lint"
cp "$BUILD_DIR/cmd/linter/linter.exe" "$E2E/lint/"
cp -R examples/servers "$E2E/lint/servers"
( cd "$E2E/lint" && exec wine linter.exe </dev/null >"$E2E/lint.out" 2>"$E2E/lint.err" ) &
LINTER_PID=$!
waited=0
until grep -q '(files: ' "$E2E/lint.out" 2>/dev/null || [ $waited -ge 60 ]; do
  sleep 1
  waited=$((waited + 1))
done
# The wine loader becomes the Windows process: its process id gets the
# interrupt, which wine hands to the console control handler.
kill -INT "$LINTER_PID" 2>/dev/null || true
waited=0
while kill -0 "$LINTER_PID" 2>/dev/null && [ $waited -lt 30 ]; do
  sleep 1
  waited=$((waited + 1))
done
status=0
wait "$LINTER_PID" || status=$?
LINTER_PID=
echo "$status" >"$E2E/lint.status"
echo 1 >"$E2E/one"
check "linter.exe ends with status 1 on an interrupt" "$E2E/one" "$E2E/lint.status"
esc=$(printf '\033')
sed "s/\[[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\]/[TT:TT:TT]/" "$E2E/lint.out" >"$E2E/lint.masked"
# The same lines as on Linux, byte for byte: "\n" line ends, escapes kept.
{
  printf '%s[36mINFO%s[0m[TT:TT:TT] %-44s \n' "$esc" "$esc" "linter: path: 'servers', poll: 1s  tick: 1m0s"
  printf '%s[31mERRO%s[0m[TT:TT:TT] %-44s \n' "$esc" "$esc" "duplicate key: 'sql01-prod'"
  printf '%s[36mINFO%s[0m[TT:TT:TT] %-44s \n' "$esc" "$esc" "instances: 5  ag: 2  (files: 3)"
} >"$E2E/lint.want"
check "linter.exe output on the bundled examples" "$E2E/lint.want" "$E2E/lint.masked"

# dbprobe.exe over a real TDS connection to the test server with the
# throw-away Kerberos realm: wine's ODBC driver manager hands the connection
# to the host's unixODBC, where the test registers FreeTDS for the run.
if timeout -k 5 300 /usr/bin/python3 tests/tds/dbprobe_wire_test.py --wine \
    "$BUILD_DIR/cmd/dbprobe/dbprobe.exe" </dev/null >"$E2E/wire.log" 2>&1; then
  passed=$((passed + 1))
  echo "ok   dbprobe.exe wire tests"
else
  failed=$((failed + 1))
  echo "FAIL dbprobe.exe wire tests"
  cat "$E2E/wire.log"
fi

echo "windows end-to-end: $passed passed, $failed failed"
e2e_failed=$failed

status=0
# A wine client can lose its server connection now and then ("recvmsg:
# Connection reset by peer"); such a test gets up to two more tries.
ctest --test-dir "$BUILD_DIR" --output-on-failure -j 2 --repeat until-pass:3 </dev/null || status=$?
if [ "$e2e_failed" -ne 0 ] || [ "$build_status" -ne 0 ]; then
  [ "$build_status" -ne 0 ] && echo "windows-test: some targets did not build (see above)"
  [ "$status" -eq 0 ] && status=1
fi
exit "$status"
