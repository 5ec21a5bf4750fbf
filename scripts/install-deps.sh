#!/bin/sh
# Installs the Debian packages that building and testing need.
set -e
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  build-essential cmake pkg-config ninja-build clang-14 libclang-rt-14-dev clang-format-14 \
  libutf8proc-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev \
  unixodbc-dev tdsodbc libkrb5-dev python3 python3-jsonschema python3-rfc3987 krb5-kdc krb5-admin-server krb5-user python3-gssapi neovim \
  zip python3-pefile >/dev/null
