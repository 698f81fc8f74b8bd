#!/usr/bin/env bash
# Writes hosts/web/groups.txt: which files of the asset pack each screen of the web edition reads,
# in playing order, so the page downloads the start screen's files first and each station's before
# it is shown. Plays scripts/playthrough.script headless at 960 × 640 and records, with strace, the
# files opened up to each station's last screenshot. Run it again when a screen reads new files;
# files it does not list go out with the second group, before any station can be reached.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
native=build/release
cmake --build "$native" --target carcare assets >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy strace -f -qq -e trace=openat -e signal=none \
  -o "$work/opens.txt" "$root/$native/hosts/desktop/carcare" --headless --size 960x640 \
  --assets "$root/$native/assets" --writable "$work/w" --script "$root/scripts/playthrough.script" >"$work/log.txt" 2>&1)
node - "$work/opens.txt" "$root/$native/assets/" >hosts/web/groups.txt <<'JS'
const [opens, assets] = process.argv.slice(2);
// The last screenshot of each screen, and the scene class that runs there.
const ends = [["02-", "StartScene"], ["03-", "SelectCarScene"], ["05-", "RefuelScene"],
  ["10-", "ManualWashCarScene"], ["13-", "CleanInTruckScene"], ["19-", "OilScene"],
  ["24-", "AutoWashCarScene"], ["32-", "OrnamentCarScene"], ["34-", "DisplayScene"], ["", "VimbleDraw::DrawScene"]];
const groups = ends.map(([, name]) => ({ name, files: [] }));
const seen = new Set();
let g = 0;
for (const line of require("fs").readFileSync(opens, "utf8").split("\n")) {
  const m = line.match(/openat\([^"]*"([^"]*)"/);
  if (!m || line.includes("= -1")) continue;
  const path = m[1];
  if (g < ends.length - 1 && path.startsWith(ends[g][0]) && path.includes(".png.tmp")) { g++; continue; }
  if (!path.startsWith(assets)) continue;
  const name = path.slice(assets.length).replace(/^[2-9]x\//, "");
  if (seen.has(name)) continue;
  seen.add(name);
  groups[g].files.push(name);
}
console.log("# Written by scripts/web-groups.sh: the files each screen reads, in playing order. A [Class]");
console.log("# line starts the files first read while that scene runs; names are the 1x names.");
for (const { name, files } of groups) console.log(`[${name}]\n${files.join("\n")}`);
JS
echo "web-groups: hosts/web/groups.txt"
