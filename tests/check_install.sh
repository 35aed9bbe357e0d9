#!/usr/bin/env bash
# Installs the build into a fresh prefix and makes the Debian package, and checks that both
# hold the program and its manual page, and that the installed program runs.
# Usage: check_install.sh BUILD_DIR EXAMPLES_DIR
set -euo pipefail
build_dir=$1
examples_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null
test -x "$work/prefix/bin/itersolve"
test -f "$work/prefix/share/man/man1/itersolve.1"
test -f "$work/prefix/share/doc/itersolve/examples/plain_2x2.txt"
# Outputs are taken whole before they are searched: a grep -q that stops reading early would
# leave its writer with a broken pipe.
session=$(printf '1\n0.001\n' | "$work/prefix/bin/itersolve" "$examples_dir/plain_2x2.txt")
grep -qx 'Returning with code 0' <<<"$session"

(cd "$work" && cpack -G DEB --config "$build_dir/CPackConfig.cmake" >/dev/null)
package=$(ls "$work"/itersolve_*.deb)
contents=$(dpkg-deb --contents "$package")
grep -q ' ./usr/bin/itersolve$' <<<"$contents"
grep -q ' ./usr/share/man/man1/itersolve.1$' <<<"$contents"
grep -q ' ./usr/share/doc/itersolve/examples/gauss_seidel_only.txt$' <<<"$contents"
description=$(dpkg-deb --field "$package" Description)
grep -q 'Gauss-Seidel' <<<"$description"
echo "installed and packaged: $(basename "$package")"
