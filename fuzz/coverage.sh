#!/usr/bin/env bash
# Replays every target's corpora (the seeds and those grown in FUZZ_BUILD_DIR/corpus) on the
# coverage build, prints the lines reached in each file of src/, and fails if a file of src/
# that holds code is reached by no target. main.cpp and the run's guard aside: they are the
# program's entry point, which no target can call in its own process (the end-to-end tests run
# it); and the files that the fuzz builds leave out with their libraries.
# Usage: fuzz/coverage.sh COVERAGE_BUILD_DIR FUZZ_BUILD_DIR
set -euo pipefail
build_dir=$1
fuzz_build_dir=$2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
profiles="$build_dir/profiles"
rm -rf "$profiles"
mkdir -p "$profiles"

objects=()
for target in load_fuzzer dialogue_fuzzer reader_fuzzer sweep_fuzzer market_fuzzer; do
  name=${target%_fuzzer}
  corpora=("$source_dir/fuzz/corpus/$name")
  [ -d "$fuzz_build_dir/corpus/$name" ] && corpora+=("$fuzz_build_dir/corpus/$name")
  # -runs=0: each input once, as it is read; the time limit as the fuzz run's.
  LLVM_PROFILE_FILE="$profiles/$name-%p.profraw" "$build_dir/fuzz/$target" -runs=0 \
    -timeout=60 -rss_limit_mb=2048 "${corpora[@]}" >"$build_dir/$target-replay.log" 2>&1 || {
    tail -n 20 "$build_dir/$target-replay.log" >&2
    echo "$target failed on its corpus" >&2
    exit 1
  }
  objects+=(${objects[0]+-object} "$build_dir/fuzz/$target")
done
llvm-profdata-14 merge -sparse "$profiles"/*.profraw -o "$build_dir/fuzz.profdata"
report=$(llvm-cov-14 report -instr-profile="$build_dir/fuzz.profdata" "${objects[@]}" \
  "$source_dir/src")

# The report's columns: file, regions, missed, cover, functions, missed, executed, lines,
# missed, cover; the file names relative to src/.
echo "Lines of src/ reached by the fuzz targets' corpora:"
echo "$report" | awk -v root="$source_dir/src/" '
  $1 ~ /^(\/|[a-z])/ && NF >= 10 && $1 != "Filename" {
    file = $1; sub(root, "", file)
    printf "  %-40s %6s of %5d lines\n", file, $10, $8
  }
  $1 == "TOTAL" { printf "  %-40s %6s of %5d lines\n", "all of src/", $10, $8 }'
# The multigrid's and the PETSc engine's files are left out of the fuzz builds with their
# libraries (CMakeLists.txt, cmake/petsc_engine.cmake); the hand-over to the engine replaces the
# process, and the run's guard is main's, which no target calls in its own process.
left_out() {
  case $1 in
  */main.cpp | */guarded_run.cpp | */library_session.cpp | */multigrid_*.cpp) return 0 ;;
  */petsc_main.cpp | */petsc_solver.cpp | */distributed_rows.cpp | */engine_handoff.cpp) return 0 ;;
  esac
  return 1
}
unreached=
for file in $(echo "$report" | awk '$1 ~ /^(\/|[a-z])/ && NF >= 10 && $8 > 0 && $8 == $9 { print $1 }'); do
  left_out "$file" || unreached+=$'\n'"$file"
done
# A file with code that no target links has no line in the report at all.
listed=$(echo "$report" | awk '{ print $1 }')
for file in "$source_dir"/src/*/*.cpp; do
  left_out "$file" && continue
  grep -qxF "$file" <<<"$listed" || grep -qxF "${file#"$source_dir/src/"}" <<<"$listed" ||
    unreached+=$'\n'"$file"
done
if [ -n "${unreached//$'\n'/}" ]; then
  echo "Reached by no fuzz target:" >&2
  echo "$unreached" | sed '/^$/d; s/^/  /' >&2
  exit 1
fi
