#!/usr/bin/env bash
# The web edition. Installs what it needs (Debian packages), builds the libraries once into a
# cache outside the checkout, makes the asset pack with the native tool, builds the page into
# build/web/ and serves it on 127.0.0.1.
#   scripts/web.sh          build, then serve on http://127.0.0.1:8080/ (PORT=... for another)
#   scripts/web.sh build    build and stop
#   scripts/web.sh test     build, then play it in headless Chromium by touch (tests/web/)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
mode=${1:-serve}
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive NODE_PATH=/usr/share/nodejs

# --- packages
need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
have emscripten || need+=(emscripten)
have libharfbuzz-bin || need+=(libharfbuzz-bin)
command -v node >/dev/null || need+=(nodejs)
if [ "$mode" = test ] && ! command -v chromium-headless-shell >/dev/null && ! command -v chromium >/dev/null; then
  need+=(chromium-headless-shell)
fi
# The libraries come from Debian's source packages.
src_list=/etc/apt/sources.list.d/carcare-web-src.sources
updated=0
if ! apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package:'; then
  if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$suite" "$suite" | $sudo tee "$src_list" >/dev/null
  fi
  $sudo apt-get update -qq
  updated=1
fi
if [ ${#need[@]} -gt 0 ]; then
  echo "web: installing ${need[*]}"
  [ $updated = 1 ] || $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

# --- libraries, once per version of emscripten, of their sources and of the recipe
cache=${XDG_CACHE_HOME:-$HOME/.cache}/carcare-web
versions=$( (emcc --version | head -1
  for p in zlib libpng1.6 libjpeg-turbo freetype pugixml libsdl2 libsdl2-mixer; do
    apt-cache showsrc --only-source "$p" | awk -v p="$p" '/^Version:/ {print p, $2; exit}'
  done
  cat scripts/web-deps.sh) | sha256sum | cut -c1-16)
deps=$cache/deps-$versions
if [ ! -f "$deps/done" ]; then
  echo "web: building the libraries into $deps"
  start=$SECONDS
  rm -rf "$deps"
  mkdir -p "$cache/src"
  scripts/web-deps.sh "$deps" "$cache/src"
  touch "$deps/done"
  echo "web: libraries built in $((SECONDS - start)) s"
fi

# --- asset pack: the native tool's pack (1x, 2x and 3x), with the Japanese font cut to the
# characters the game writes; cut into downloads after the page is built
native=build/release
if [ ! -f "$native/assets/manifest.txt" ]; then
  [ -f "$native/build.ninja" ] || cmake --preset release >/dev/null
  cmake --build "$native" --target assets >/dev/null
fi
pack=build/web-pack
rm -rf "$pack" && mkdir -p "$pack"
cp -r "$native/assets/." "$pack/"
# The page ships the 1x, 2x and 3x pictures; denser screens use the 3x set.
rm -rf "$pack"/[4-9]x
# The app icon is the installed page's, not the game's.
icons=build/web-icons
mkdir -p "$icons"
cp "$native/assets/2x/icon.png" "$icons/icon-256.png"
cp "$native/assets/4x/icon.png" "$icons/icon-512.png"
find "$pack" -name icon.png -delete
chars=$(mktemp)
cat "$native"/assets/*.txt "$native"/assets/*.plist $(find game -name '*.cpp' -o -name '*.h') > "$chars"
for font in "$pack"/fonts/*.ttf; do
  hb-subset --text-file="$chars" --output-file="$font.sub" "$font" && mv "$font.sub" "$font"
done
rm -f "$chars"

# --- the page
out=build/web
obj=build/web-obj
if [ ! -f "$obj/build.ninja" ]; then
  emcmake cmake -S hosts/web -B "$obj" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCARCARE_WEB_DEPS="$deps" \
    -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$root/$out" >/dev/null
else
  cmake "$obj" -DCARCARE_WEB_DEPS="$deps" >/dev/null
fi
cmake --build "$obj"
rm -f "$out/index.data"
cp hosts/web/manifest.webmanifest "$icons"/icon-*.png "$out/"
node scripts/web-pack.mjs "$pack" hosts/web/groups.txt "$out"
first=$(node -e '
  const i = require("./'"$out"'/packs/index.json"), fs = require("fs");
  const size = (f) => fs.statSync("'"$out"'/" + f).size;
  const start = ["common", "2x"].reduce((a, s) => a + (i.groups[0].packs[s] ? i.groups[0].packs[s].size : 0), 0);
  const all = i.groups.reduce((a, g) => a + ["common", "2x"].reduce((b, s) => b + (g.packs[s] ? g.packs[s].size : 0), 0), 0);
  const pageBytes = size("index.html") + size("index.js") + i.wasm + size("packs/index.json");
  console.log(`first download ${pageBytes + start}, all at 2x ${pageBytes + all}`);')
echo "web: $out/index.html (wasm $(stat -c %s $out/index.wasm), script $(stat -c %s $out/index.js) bytes; $first bytes)"

case $mode in
build) ;;
test) node --experimental-websocket --test tests/web/ ;;
serve)
  port=${PORT:-8080}
  echo "web: open http://127.0.0.1:$port/ (Ctrl-C stops)"
  exec python3 -m http.server --bind 127.0.0.1 --directory "$out" "$port" ;;
*) echo "usage: scripts/web.sh [build|test|serve]" >&2; exit 2 ;;
esac
