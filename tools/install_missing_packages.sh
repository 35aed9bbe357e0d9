#!/bin/sh
# Makes sure the Debian packages that a group of make targets needs are installed, and installs
# the missing ones with apt-get (through sudo when not root). Quick when nothing is missing: one
# dpkg-query, no network. NO_INSTALL=1 only names what is missing and the command that would
# install it.
#   tools/install_missing_packages.sh GROUP...
# Groups: build (the program), test (the program and its whole test suite), sanitize (the
# sanitizer and fuzz builds), bench (the benchmarks), lint (the formatting and clang-tidy checks),
# petsc (the PETSc engine, --engine=petsc, with Open MPI).
set -eu

packages_of() {
  case $1 in
  build)
    echo cmake make ninja-build g++ libfast-float-dev libeigen3-dev libspectra-dev zlib1g-dev \
      liblzma-dev libbz2-dev libhypre-dev
    ;;
  test)
    packages_of build
    echo libgtest-dev libgmock-dev valgrind groff-base dpkg-dev lintian python3 python3-numpy librsvg2-bin \
      strace qemu-user g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-i686-linux-gnu \
      g++-powerpc64le-linux-gnu g++-s390x-linux-gnu g++-riscv64-linux-gnu
    ;;
  sanitize) packages_of build; echo libgtest-dev libgmock-dev clang libclang-rt-14-dev llvm-14 ;;
  bench) packages_of test; echo libbenchmark-dev python3 python3-scipy python3-numpy python3-petsc4py \
    libsuitesparse-dev ;;
  lint) packages_of build; echo clang-format clang-tidy ;;
  petsc) packages_of build; echo petsc-dev openmpi-bin pkg-config ;;
  *) echo "install_missing_packages.sh: unknown group '$1'" >&2; exit 2 ;;
  esac
}

wanted=
for group in "$@"; do
  wanted="$wanted $(packages_of "$group" | tr '\n' ' ')"
done
wanted=$(printf '%s\n' $wanted | sort -u)

# dpkg-query names each package it knows with its state ("ii" is installed); it says nothing of
# the ones it has never heard of.
installed=$(dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package}\n' $wanted 2>/dev/null |
  awk '$1 == "ii" { sub(/:.*/, "", $2); print $2 }') || true
missing=
for package in $wanted; do
  printf '%s\n' "$installed" | grep -qx "$package" || missing="$missing $package"
done
[ -z "$missing" ] && exit 0
missing=${missing# }

if [ "$(id -u)" = 0 ]; then
  as_root=
elif command -v sudo >/dev/null 2>&1; then
  as_root="sudo "
else
  as_root="(as root) "
fi
command="${as_root}apt-get install -y --no-install-recommends $missing"

if ! command -v apt-get >/dev/null 2>&1; then
  echo "Missing, and no apt-get to install them: $missing" >&2
  exit 1
fi
if [ "${NO_INSTALL:-}" = 1 ]; then
  echo "Missing: $missing" >&2
  echo "NO_INSTALL=1, so nothing is installed; to install them: $command" >&2
  exit 0
fi
if [ "$as_root" = "(as root) " ]; then
  echo "Missing: $missing; neither root nor sudo here, so install them as root: $command" >&2
  exit 1
fi

echo "Installing the missing Debian packages: $missing"
export DEBIAN_FRONTEND=noninteractive
# A fresh machine may have no package lists yet, or stale ones.
${as_root% } apt-get update -q </dev/null >/dev/null || true
${as_root% } apt-get install -y -q --no-install-recommends $missing </dev/null
