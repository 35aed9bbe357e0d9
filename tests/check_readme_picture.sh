#!/usr/bin/env bash
# The picture in the README is the program's own drawing of a shipped example: this fails when
# the program now draws it differently, and says how to make it anew.
# Usage: check_readme_picture.sh ITERSOLVE SOURCE_DIR
set -euo pipefail
itersolve=$1
source_dir=$2
picture=docs/gauss_seidel_convergence.svg
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cd "$source_dir"
printf '1\n1e-7\n' | "$itersolve" --plot "$work/now.svg" examples/gauss_seidel_only.txt >/dev/null
if ! cmp -s "$work/now.svg" "$picture"; then
  echo "$picture is out of date; make it anew with:" >&2
  echo "  printf '1\\n1e-7\\n' | build/itersolve --plot $picture examples/gauss_seidel_only.txt" >&2
  exit 1
fi
