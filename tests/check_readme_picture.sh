#!/usr/bin/env bash
# The pictures in the README are the program's own drawings of shipped examples: this fails when
# the program now draws one differently, and says how to make it anew.
# Usage: check_readme_picture.sh ITERSOLVE SOURCE_DIR
set -euo pipefail
itersolve=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$source_dir"

# The picture, the example and the answers that draw it.
check() {
  local picture=$1 example=$2 answers=$3
  printf "$answers" | "$itersolve" --plot "$work/now.svg" "$example" >/dev/null || true
  if ! cmp -s "$work/now.svg" "$picture"; then
    echo "$picture is out of date; make it anew with:" >&2
    echo "  printf '$answers' | build/itersolve --plot $picture $example" >&2
    exit 1
  fi
}

check docs/gauss_seidel_convergence.svg examples/gauss_seidel_only.txt '1\n1e-7\n'
check docs/slow_contraction.svg examples/beyond_iteration_limit.txt '1\n1e-2\n'
