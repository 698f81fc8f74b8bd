#!/usr/bin/env bash
# Speed as a child plays: ten seconds at each busy station (spraying, scrubbing, painting,
# drawing, the ride, the automatic wash) at 960x640 and 2400x1080, then sprites against SDL's
# renderer. Runs on two cores (BENCH_CORES, default 2,3) of a release build.
# Usage: scripts/bench.sh [--no-build]
set -euo pipefail
cd "$(dirname "$0")/.."
cores="${BENCH_CORES:-2,3}"
if [ "${1:-}" != "--no-build" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target carcare station_bench carcare_bench >/dev/null
fi
bin=build/release
# The one setting of the software rasteriser's threads (engine/platform/RasteriserThreads.h).
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy CARCARE_AUDIO=silent LP_NUM_THREADS="${LP_NUM_THREADS:-0}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

echo "machine: $(nproc) cores,$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2); running on cores $cores"
echo quit > "$tmp/quit.script"
renderer="$("$bin/hosts/desktop/carcare" --headless --demo --size 64x64 --script "$tmp/quit.script" \
  --frame-stats "$tmp/stats.csv" 2>&1 | sed -n 's/.*GL renderer //p' | head -1)"
echo "GL renderer: ${renderer:-unknown}; LP_NUM_THREADS=${LP_NUM_THREADS}"
echo

taskset -c "$cores" "$bin/bench/station_bench" --benchmark_filter='^Station/' --benchmark_format=console 2>/dev/null |
  sed -n '/^activity/,$p'
echo
echo "launch to first frame (ms):"
taskset -c "$cores" "$bin/bench/station_bench" --benchmark_filter='Launch' --benchmark_counters_tabular=true 2>/dev/null |
  sed -n '/^Benchmark/,$p' | sed 's/\x1b\[[0-9;]*m//g'
echo
# Medians of a few repetitions, ours and SDL's interleaved so a busy spell hits both alike.
taskset -c "$cores" "$bin/bench/carcare_bench" --benchmark_filter='Sprites' --benchmark_repetitions="${SPRITE_REPS:-3}" \
  --benchmark_enable_random_interleaving=true 2>/dev/null | sed -n '/renderer against ours/,$p'
