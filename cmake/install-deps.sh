#!/usr/bin/env bash
# Makes sure the Debian packages a task needs are there.
#
#   install-deps.sh [report] [check] [proof]
#
# "report" is what building the tools and running the verification report
# need; "check" adds what only the full test suite and the benchmarks need:
# GoogleTest, clang-tidy and clang-format, more compilers and linkers for the build matrix, the
# cross compilers and qemu, musl, Google Benchmark, Chromium and pdftotext for the report's page; "proof" is Coq and its
# libraries for make proof.  With no argument, report and check.  As root it
# installs what is missing; otherwise it prints the exact command and fails,
# so that nothing half-configured is built.
set -euo pipefail

report=(
  cmake ninja-build pkg-config g++ clang     # toolchain
  libmpfr-dev libgmp-dev                     # the reference oracle
  libcli11-dev nlohmann-json3-dev            # command-line tools and the report's summary
  gnuplot-nox                                # the report's plots
  sollya gappa                               # the report's proofs
  libsleef-dev                               # the report's accuracy judge; a benchmark peer
)
check=(
  clang-tidy clang-format                    # the lint tests, configured with the rest
  libgtest-dev                               # unit tests
  g++-11 clang-13 clang-15 clang-16          # the build matrix's other compilers ...
  lld-13 lld-14 lld-15 lld-16                # ... and Clang's link-time optimisation
  musl-tools                                 # C programs on musl
  # The cross-built cells: Debian's cross compilers (and Clang for the same
  # targets), run under qemu-user.
  g++-aarch64-linux-gnu g++-riscv64-linux-gnu g++-powerpc64le-linux-gnu g++-i686-linux-gnu
  g++-s390x-linux-gnu g++-powerpc64-linux-gnu g++-powerpc-linux-gnu
  g++-arm-linux-gnueabihf g++-arm-linux-gnueabi
  g++-mips64el-linux-gnuabi64 g++-mips64-linux-gnuabi64 g++-mipsel-linux-gnu g++-mips-linux-gnu
  g++-mipsisa64r6el-linux-gnuabi64 g++-sparc64-linux-gnu g++-alpha-linux-gnu g++-hppa-linux-gnu
  g++-m68k-linux-gnu g++-sh4-linux-gnu
  qemu-user                                  # the cross-built cells of the build matrix
  g++-mingw-w64-x86-64 wine wine64           # Windows cells, run under wine64
  wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32
  nodejs                                     # WebAssembly cells, run by node:wasi
  libbenchmark-dev                           # benchmarks (glibc's libmvec, a peer, is in libc6-dev)
  chromium poppler-utils                     # the report's page, rendered headless and read back
)

[ $# -gt 0 ] || set -- report check
packages=()
for group in "$@"; do
  case $group in
  report) packages+=("${report[@]}") ;;
  check) packages+=("${check[@]}") ;;
  proof) packages+=(coq libcoq-gappa libcoq-flocq libcoq-interval libcoq-coquelicot) ;; # Coq re-checks the proofs
  *) echo "unknown group '$group' (report, check, proof)" >&2; exit 2 ;;
  esac
done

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
