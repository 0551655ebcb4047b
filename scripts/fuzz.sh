#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in BUILD_DIR and runs them on their seeds in
# fuzz/corpus/<target>/, FUZZ_JOBS targets at once (default 1). Every run works in a folder of its
# own under BUILD_DIR/fuzz-run/<target>/ on a copy of the seeds (the copy takes what the run
# finds, so the committed seeds stay as they are), and the target's scratch files go there too.
#
# Without FUZZ_RUNS, each target fuzzes for SECONDS: a search, whose result depends on the
# machine's speed.
#
# With FUZZ_RUNS (as CI runs it), two steps, each the same on every machine and every run:
#   1. every committed seed is run once through its target;
#   2. each target makes FUZZ_RUNS runs from the fixed seed 1, twice, in two folders. The two
#      must end with the same figures (coverage, features, corpus), or the target does not run
#      the same code for the same input and the step fails. For this step libFuzzer neither
#      learns from compared values (many of them are addresses, which differ from one process to
#      the next) nor rereads the corpus folder on the clock.
#
# Fails when a target finds a fault: its log and the input that shows it stay in the target's
# folder, and the input is printed in hex, so that it can be replayed anywhere:
#   echo HEX | xxd -r -p > input && BUILD_DIR/fuzz/<target> input
#
#   scripts/fuzz.sh BUILD_DIR SECONDS [TARGET...]     e.g. scripts/fuzz.sh build-fuzz 60 listing_fuzzer
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:?build directory}
seconds=${2:?seconds per target}
shift 2
jobs=${FUZZ_JOBS:-1}
runs=${FUZZ_RUNS:-}

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -DKAVORIN_FUZZ=ON -DBUILD_TESTING=OFF
fi
cmake --build "$build" -j "$(nproc)"
build=$(cd "$build" && pwd)

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for binary in "$build"/fuzz/*_fuzzer; do targets+=("$(basename "$binary")"); done
fi

# The figures of a run's last line: "cov: 442 ft: 1663 corp: 248/5853b lim: 38".
figures() {
  grep -E '^#[0-9]+' "$1" | tail -n 1 | sed -E 's/^#[0-9]+[[:space:]]+[A-Z]+[[:space:]]+//; s/ exec\/s.*//'
}

# Reports a fault found in folder $2 by target $1 (status $3): what the log says, and in hex each
# input that libFuzzer wrote for it.
report_fault() {
  local target=$1 dir=$2 status=$3
  echo "$target FOUND A FAULT (status $status); log: $dir/log" >&2
  grep -E 'rule broken|ERROR:|SUMMARY:|runtime error|Test unit written' "$dir/log" >&2 ||
    tail -n 20 "$dir/log" >&2
  local input inputs=()
  for input in "$dir"/crash-* "$dir"/leak-* "$dir"/timeout-* "$dir"/oom-*; do
    [ -f "$input" ] && inputs+=("$input")
  done
  # A seed replayed from its file is not written out again: the log names it.
  if [ ${#inputs[@]} -eq 0 ]; then
    input=$(sed -n 's/^Running: //p' "$dir/log" | tail -n 1)
    [ -n "$input" ] && [ -f "$input" ] && inputs+=("$input")
  fi
  for input in "${inputs[@]}"; do
    echo "input $input in hex: $(od -An -v -tx1 "$input" | tr -d ' \n')" >&2
  done
}

# Runs target $1 in a fresh folder $2 with libFuzzer's options $3..., from a copy of its seeds.
# The log is $2/log.
fuzz_in_folder() {
  local target=$1 dir=$2
  shift 2
  rm -rf "$dir" && mkdir -p "$dir/corpus"
  cp fuzz/corpus/"$target"/* "$dir/corpus/" 2>/dev/null || true
  local status=0
  (cd "$dir" && "$build/fuzz/$target" "$@" -timeout=10 -print_final_stats=1 \
    -artifact_prefix=./ corpus >log 2>&1) || status=$?
  if [ "$status" -ne 0 ]; then
    report_fault "$target" "$dir" "$status"
    return 1
  fi
}

# Step 1 of a fixed run: every committed seed once.
replay_seeds() {
  local target=$1 dir="$build/fuzz-run/$1/seeds"
  rm -rf "$dir" && mkdir -p "$dir"
  local status=0
  (cd "$dir" && "$build/fuzz/$target" -timeout=10 -artifact_prefix=./ \
    "$root"/fuzz/corpus/"$target"/* >log 2>&1) || status=$?
  local count
  count=$(find fuzz/corpus/"$target" -type f | wc -l)
  if [ "$status" -ne 0 ]; then
    report_fault "$target" "$dir" "$status"
    return 1
  fi
  printf '%-24s %s seeds replayed\n' "$target" "$count"
}

# Step 2 of a fixed run: the fixed-seed run, twice, with the same figures at the end.
fixed_run() {
  local target=$1 dir="$build/fuzz-run/$1"
  local options=(-runs="$runs" -seed=1 -use_cmp=0 -reload=0)
  fuzz_in_folder "$target" "$dir/first" "${options[@]}" || return 1
  fuzz_in_folder "$target" "$dir/second" "${options[@]}" || return 1
  local first second
  first=$(figures "$dir/first/log")
  second=$(figures "$dir/second/log")
  printf '%-24s %s runs from seed 1: %s\n' "$target" "$runs" "$first"
  if [ "$first" != "$second" ]; then
    echo "$target RAN DIFFERENTLY the second time: $second" >&2
    echo "  logs: $dir/first/log $dir/second/log" >&2
    return 1
  fi
}

timed_run() {
  local target=$1 dir="$build/fuzz-run/$1"
  fuzz_in_folder "$target" "$dir" -max_total_time="$seconds" || return 1
  local execs
  execs=$(sed -n 's/^stat::number_of_executed_units: //p' "$dir/log")
  printf '%-24s %s executions in %s s: %s\n' "$target" "${execs:-?}" "$seconds" \
    "$(figures "$dir/log")"
}

# Runs step $1 for every target, FUZZ_JOBS at once; false when one of them failed.
for_each_target() {
  local step=$1 failed=0 running=0 target
  for target in "${targets[@]}"; do
    "$step" "$target" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
      wait -n || failed=1
      running=$((running - 1))
    fi
  done
  while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
  done
  return "$failed"
}

if [ -z "$runs" ]; then
  for_each_target timed_run
else
  for_each_target replay_seeds
  for_each_target fixed_run
fi
