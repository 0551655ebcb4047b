#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in BUILD_DIR and runs each for SECONDS on a copy of its
# seeds from fuzz/corpus/<target>/ (the copy takes what the run finds, so the committed seeds stay
# as they are). FUZZ_JOBS targets run at once (default 1). Fails when any target finds a fault;
# the input that shows it is kept in BUILD_DIR/fuzz-run/<target>/. With FUZZ_RUNS set, each
# target instead makes that many runs from a fixed seed, the same on every machine (CI uses this,
# so that its result does not depend on the machine's speed or luck).
#   scripts/fuzz.sh BUILD_DIR SECONDS [TARGET...]     e.g. scripts/fuzz.sh build-fuzz 60 listing_fuzzer
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?build directory}
seconds=${2:?seconds per target}
shift 2
jobs=${FUZZ_JOBS:-1}
if [ -n "${FUZZ_RUNS:-}" ]; then
  limit=(-runs="$FUZZ_RUNS" -seed=1)
  span="$FUZZ_RUNS runs"
else
  limit=(-max_total_time="$seconds")
  span="$seconds s"
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -DKAVORIN_FUZZ=ON -DBUILD_TESTING=OFF
fi
cmake --build "$build" -j "$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for binary in "$build"/fuzz/*_fuzzer; do targets+=("$(basename "$binary")"); done
fi

# One target: fresh scratch copy of the seeds, a bounded run, a line of figures.
run_target() {
  local target=$1 dir="$build/fuzz-run/$1"
  rm -rf "$dir" && mkdir -p "$dir/corpus"
  cp fuzz/corpus/"$target"/* "$dir/corpus/" 2>/dev/null || true
  local status=0
  "$build/fuzz/$target" "${limit[@]}" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$dir/" "$dir/corpus" >"$dir/log" 2>&1 || status=$?
  local done_line execs
  done_line=$(grep -E '^#[0-9]+' "$dir/log" | tail -n 1 || true)
  execs=$(sed -n 's/^stat::number_of_executed_units: //p' "$dir/log")
  printf '%-24s %s executions (%s); %s\n' "$target" "${execs:-?}" "$span" \
    "$(sed -E 's/^#[0-9]+[[:space:]]+[A-Z]+[[:space:]]+//; s/ exec\/s.*//' <<<"$done_line")"
  if [ "$status" -ne 0 ]; then
    echo "$target FOUND A FAULT (status $status); log: $dir/log" >&2
    grep -E 'rule broken|ERROR:|SUMMARY:|Test unit written' "$dir/log" >&2 || tail -n 20 "$dir/log" >&2
    return 1
  fi
}

failed=0
running=0
for target in "${targets[@]}"; do
  run_target "$target" &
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
exit "$failed"
