#!/usr/bin/env bash
# Makes sure the Debian packages the build, tests and report need are there.
# As root it installs what is missing; otherwise it prints the exact command
# and fails, so that nothing half-configured is built.
set -euo pipefail

packages=(
  cmake ninja-build pkg-config g++ clang   # toolchain; clang for the hostile-build tests
  libgtest-dev                             # unit tests
  libbenchmark-dev libsleef-dev            # benchmarks and a peer (glibc's libmvec is in libc6-dev)
  libmpfr-dev libgmp-dev                   # the reference oracle
  libcli11-dev nlohmann-json3-dev          # command-line tools and the report's summary
  gnuplot-nox                              # the report's plots
  clang-tidy                               # static analysis
  g++-aarch64-linux-gnu g++-riscv64-linux-gnu g++-powerpc64le-linux-gnu g++-i686-linux-gnu
  qemu-user                                # the cross-built cells of the build matrix
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "installing: ${missing[*]}"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
else
  echo "missing packages: ${missing[*]}" >&2
  echo "install them with:  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
