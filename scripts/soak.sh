#!/usr/bin/env bash
# Seeded monkey runs: SEEDS runs (default 12) of FRAMES frames (default 2000) each, spread over
# window shapes (3:2, 4:3, 20:9 at small sizes: software GL's fill cost is not what is tested)
# and over the stations. Runs two at a time. A failure prints its seed, its rule and the
# script that replays it (carcare --headless --size WxH --script FILE).
# Usage: scripts/soak.sh [SEEDS] [FRAMES]   (BUILD=build/asan by default; FIRST=1 first seed)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lsan-tracer.sh
seeds="${1:-12}"
frames="${2:-2000}"
build="${BUILD:-build/asan}"
first="${FIRST:-1}"
bin="$build/hosts/desktop/carcare"
[ -x "$bin" ] || { echo "soak: $bin is not built" >&2; exit 2; }
out="${SOAK_OUT:-$build/soak}"
mkdir -p "$out"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy CARCARE_AUDIO=silent LP_NUM_THREADS=0
# Mesa's shader cache writes from a thread of its own: without it the leak checker has one
# thread fewer to stop at exit (its tracer crashes now and then, more often under load).
export MESA_SHADER_CACHE_DISABLE=true
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
[ -x /usr/lib/llvm-14/bin/llvm-symbolizer ] && export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
shapes=(240x160 240x180 300x135)
# Where a run starts: the launch screen, then each station the program knows.
read -r -a stations <<< "${STATIONS-select refuel wash interior oil autowash decorate showcase doodle}"
starts=("" "${stations[@]}")
# Rules left unchecked (SKIP=controls,audio loops ...): by default every rule is checked.
IFS=',' read -r -a skips <<< "${SKIP-}"

one() {
  local seed="$1" shape="$2" station="$3"
  local args=(--headless --size "$shape" --monkey "$seed" --frames "$frames" --monkey-out "$out/seed-$seed.script"
              --writable "$out/writable-$seed")
  [ -n "$station" ] && args+=(--station "$station")
  for rule in "${skips[@]}"; do args+=(--monkey-skip "$rule"); done
  local status=0 attempt leaks=1
  for attempt in 1 2 3 4; do
    rm -rf "$out/writable-$seed"
    # The last attempt runs without the leak check (see below); memory errors and the
    # monkey's rules are still checked.
    [ "$attempt" -eq 4 ] && leaks=0
    ASAN_OPTIONS="detect_leaks=$leaks${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
      timeout 1800 "$bin" "${args[@]}" > "$out/seed-$seed.log" 2>&1 && { status=0; break; } || status=$?
    # Only a run whose one fault is the leak checker crashing in its tracer is played again.
    lsan_tracer_crash_only "$out/seed-$seed.log" "^monkey: frame" || break
    if [ "$attempt" -lt 3 ]; then
      echo "soak: seed $seed: the leak checker crashed at exit, once more"
    else
      echo "soak: seed $seed: the leak checker crashed at exit three times; once more without it"
    fi
  done
  [ "$status" -eq 0 ] && [ "$leaks" -eq 0 ] && echo "soak: seed $seed: leaks left unchecked"
  if [ "$status" -eq 0 ]; then
    echo "soak: seed $seed ${shape} ${station:-launch}: clean"
  else
    echo "soak: seed $seed ${shape} ${station:-launch}: FAILED (status $status)"
    grep -E "^monkey: frame|ERROR: |runtime error" "$out/seed-$seed.log" | head -n 5 || true
    echo "soak: replay with $bin --headless --size $shape ${station:+--station $station }--script $out/seed-$seed.script (log $out/seed-$seed.log)"
    return 1
  fi
}

pids=()
failed=0
for ((i = 0; i < seeds; i++)); do
  seed=$((first + i))
  shape="${shapes[$((i % ${#shapes[@]}))]}"
  station="${starts[$((i % ${#starts[@]}))]}"
  one "$seed" "$shape" "$station" &
  pids+=($!)
  if [ ${#pids[@]} -ge "${JOBS:-2}" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
[ "$failed" -eq 0 ] && echo "soak: $seeds seeds x $frames frames clean"
exit "$failed"
