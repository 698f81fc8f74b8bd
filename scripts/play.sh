#!/usr/bin/env bash
# Sets up, builds and plays. With a display the game opens in a window; without one it plays
# scripts/tour.script headless and writes screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
bin=build/release/hosts/desktop/carcare
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" "$@"
fi
out=build/release/shots
mkdir -p "$out"
echo "play: no display found, playing scripts/tour.script headless"
(cd "$out" && SDL_AUDIODRIVER=dummy "../../../$bin" --headless --script ../../../scripts/tour.script --trace trace.txt "$@")
echo "play: screenshots and the host-call trace are in $out/"
ls "$out"
