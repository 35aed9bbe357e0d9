#!/usr/bin/env bash
# Runs every fuzz target for SECONDS seconds each, starting from the seed corpus; fails on any
# crash, leak, timeout or broken invariant.
# Usage: fuzz/run.sh BUILD_DIR SECONDS
set -euo pipefail
build_dir=$1
seconds=$2
source_dir=$(cd "$(dirname "$0")" && pwd)

for target in load_fuzzer dialogue_fuzzer reader_fuzzer sweep_fuzzer market_fuzzer; do
  name=${target%_fuzzer}
  corpus="$build_dir/corpus/$name"
  log="$build_dir/$target.log"
  mkdir -p "$corpus" "$build_dir/artifacts"
  echo "== $target for ${seconds}s"
  # Systems of 64 equations and more, as their seeds are, for the targets that take whole
  # files; the words of the files and the command line. An analysis of a few hundred equations
  # takes up to a minute in this build (a second in a release build): the dialogue's limit.
  max_len=()
  dict=()
  timeout=10
  case $name in load | dialogue | market) max_len=(-max_len=131072) ;; esac
  case $name in dialogue | market) dict=(-dict="$source_dir/$name.dict") ;; esac
  case $name in dialogue) timeout=60 ;; esac
  if ! "$build_dir/fuzz/$target" -max_total_time="$seconds" -timeout="$timeout" \
    -rss_limit_mb=2048 "${max_len[@]}" "${dict[@]}" \
    -print_final_stats=1 -artifact_prefix="$build_dir/artifacts/$target-" \
    "$corpus" "$source_dir/corpus/$name" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "$target failed; the input is in $build_dir/artifacts" >&2
    exit 1
  fi
  grep -E '^(#[0-9]+\s+DONE|Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
done
