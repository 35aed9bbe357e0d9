#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks that it holds the program, its manual page
# and the examples, and that the installed program runs; then makes the Debian package and has
# lintian judge it, which fails on any error or warning.
# Usage: check_install.sh BUILD_DIR EXAMPLES_DIR
set -euo pipefail
build_dir=$(cd "$1" && pwd)
examples_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
test -x "$work/prefix/bin/itersolve"
test -f "$work/prefix/share/man/man1/itersolve.1.gz"
test -f "$work/prefix/share/doc/itersolve/examples/plain_2x2.txt"
# Outputs are taken whole before they are searched: a grep -q that stops reading early would
# leave its writer with a broken pipe.
session=$(printf '1\n0.001\n' | "$work/prefix/bin/itersolve" "$examples_dir/plain_2x2.txt")
grep -qx 'Returning with code 0' <<<"$session"
version=$("$work/prefix/bin/itersolve" --version)
grep -qx "itersolve $(sed -n 's/^#define ITERSOLVE_VERSION "\(.*\)"$/\1/p' "$build_dir/generated/dialogue/version.h")" \
  <<<"$version"

(cd "$work" && cpack -G DEB --config "$build_dir/CPackConfig.cmake" >/dev/null)
package=$(ls "$work"/itersolve_*.deb)
contents=$(dpkg-deb --contents "$package")
grep -q ' ./usr/share/doc/itersolve/examples/gauss_seidel_only.txt$' <<<"$contents"
if ! lintian --fail-on error,warning "$package" >"$work/lintian.log" 2>&1; then
  cat "$work/lintian.log" >&2
  exit 1
fi
echo "installed and packaged: $(basename "$package"), lintian clean"
