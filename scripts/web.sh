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

# --- asset pack: the native tool's pack (1x and 2x), with the Japanese font cut to the characters
# the game writes
native=build/release
if [ ! -f "$native/assets/manifest.txt" ]; then
  [ -f "$native/build.ninja" ] || cmake --preset release >/dev/null
  cmake --build "$native" --target assets >/dev/null
fi
pack=build/web-pack
rm -rf "$pack" && mkdir -p "$pack"
cp -r "$native/assets/." "$pack/"
# The page ships the 1x and 2x pictures; denser screens use the 2x set.
rm -rf "$pack"/[3-9]x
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
    -DCARCARE_WEB_DEPS="$deps" -DCARCARE_WEB_ASSETS="$root/$pack" \
    -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$root/$out" >/dev/null
else
  cmake "$obj" -DCARCARE_WEB_DEPS="$deps" >/dev/null
fi
# The pack is read at link time: a changed pack relinks.
touch hosts/web/web.js
cmake --build "$obj"
echo "web: $out/index.html (wasm $(stat -c %s $out/index.wasm), script $(stat -c %s $out/index.js), data $(stat -c %s $out/index.data) bytes)"

case $mode in
build) ;;
test) node --experimental-websocket --test tests/web/ ;;
serve)
  port=${PORT:-8080}
  echo "web: open http://127.0.0.1:$port/ (Ctrl-C stops)"
  exec python3 -m http.server --bind 127.0.0.1 --directory "$out" "$port" ;;
*) echo "usage: scripts/web.sh [build|test|serve]" >&2; exit 2 ;;
esac
