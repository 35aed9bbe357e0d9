#!/bin/sh
# Cross-builds the program (and any further targets) for another processor, with the flags of
# this build; the emulator runs the foreign test programs where the build needs to (listing a
# test program's cases). The other processors' libraries are not installed here, so the cross
# builds read no compressed files; the tests of those skip themselves there.
# Usage: cross_build.sh SOURCE_DIR BUILD_DIR GENERATOR CXX PROCESSOR WERROR "EMULATOR..." TARGET...
set -eu
source_dir=$1 build_dir=$2 generator=$3 cxx=$4 processor=$5 werror=$6 emulator=$7
shift 7
tests=OFF
for target in "$@"; do
  [ "$target" = itersolve ] || tests=ON
done
cmake -S "$source_dir" -B "$build_dir" -G "$generator" -DCMAKE_SYSTEM_NAME=Linux \
  -DCMAKE_SYSTEM_PROCESSOR="$processor" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$(echo "$emulator" | tr ' ' ';')" -DITERSOLVE_TESTS="$tests" \
  -DITERSOLVE_WERROR="$werror" -DITERSOLVE_COMPRESSION=OFF -DITERSOLVE_AMG=OFF -DITERSOLVE_PETSC=OFF >/dev/null
cmake --build "$build_dir" --target "$@"
