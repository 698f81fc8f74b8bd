#!/usr/bin/env bash
# Fuzzes every parser target for SECONDS each (default 30), starting from its committed
# corpus, with the sanitizer build, two targets at a time (JOBS). New inputs go to a scratch
# copy, not the checkout. On a failure the input is printed (path, size and base64) so it can
# be added to the corpus.
# Usage: scripts/fuzz.sh [SECONDS] [BUILD_DIR]   (BUILD_DIR defaults to build/asan)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lsan-tracer.sh
seconds="${1:-30}"
build="${2:-build/asan}"
corpus=tests/fuzz/corpus
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen CARCARE_AUDIO=silent LP_NUM_THREADS=0
# Mesa's shader cache writes from a thread of its own: without it the leak checker has one
# thread fewer to stop at exit (its tracer crashes now and then, more often under load).
export MESA_SHADER_CACHE_DISABLE=true
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
[ -x /usr/lib/llvm-14/bin/llvm-symbolizer ] && export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer

one() {
  local name="$1" bin="$build/tests/fuzz/fuzz_$1"
  mkdir -p "$work/$name/corpus" "$work/$name/found"
  cp "$corpus/$name/"* "$work/$name/corpus/"
  local leaks=1 attempt
  for attempt in 1 2; do
    if "$bin" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=0 \
        -detect_leaks="$leaks" -artifact_prefix="$work/$name/found/" "$work/$name/corpus" \
        > "$work/$name/log.txt" 2>&1; then
      echo "fuzz: $name for ${seconds}s: $(grep -Eo "Done [0-9]+ runs" "$work/$name/log.txt" | tail -n 1), clean$([ "$leaks" -eq 1 ] || echo ", leaks left unchecked")"
      return 0
    fi
    # The leak checker crashed in its own tracer with no input to blame: the target is fuzzed
    # once more without it. Any other failure stands.
    lsan_tracer_crash_only "$work/$name/log.txt" && [ -z "$(ls -A "$work/$name/found")" ] || break
    echo "fuzz: $name: the leak checker crashed, once more without it"
    leaks=0
  done
  {
    echo "fuzz: $name FAILED"
    tail -n 60 "$work/$name/log.txt"
    for input in "$work/$name/found/"*; do
      [ -f "$input" ] || continue
      echo "fuzz: $name input $(basename "$input") ($(stat -c %s "$input") bytes), base64:"
      base64 -w 76 "$input"
    done
  } >&2
  return 1
}

names=()
for dir in "$corpus"/*/; do
  name="$(basename "$dir")"
  if [ ! -x "$build/tests/fuzz/fuzz_$name" ]; then
    echo "fuzz: $build/tests/fuzz/fuzz_$name is not built (configure with the asan or fuzz preset)" >&2
    exit 2
  fi
  names+=("$name")
done
failed=0
pids=()
for name in "${names[@]}"; do
  one "$name" &
  pids+=($!)
  if [ ${#pids[@]} -ge "${JOBS:-2}" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
exit $failed
