#!/usr/bin/env bash
# Builds the libraries the web edition links (zlib, libpng, libjpeg-turbo, FreeType, pugixml,
# SDL2, SDL2_mixer) with emscripten from the original tarballs of Debian's source packages, into
# PREFIX/lib and PREFIX/include. Their own build systems spend minutes probing the compiler;
# these libraries ship a fixed configuration for this platform (SDL's emscripten config header,
# libpng's prebuilt pnglibconf.h) or need only a few lines of one, so the sources are compiled
# directly, all files of
# all libraries in one parallel batch, and only what the game uses: SDL without threads, the
# mixer with WAV and MP3 only, FreeType with TrueType and CFF only.
# usage: scripts/web-deps.sh PREFIX SRCDIR
set -euo pipefail
prefix=$1 src=$2
jobs=$(nproc)
export NODE_PATH=/usr/share/nodejs
mkdir -p "$prefix/lib" "$prefix/include" "$src"
prefix=$(cd "$prefix" && pwd) src=$(cd "$src" && pwd)
cd "$src"

fetch() { # the unpacked original tarball of a Debian source package; prints its folder
  local pkg=$1 t dir
  ls "$pkg"_*.dsc >/dev/null 2>&1 || apt-get source --download-only -qq "$pkg" >/dev/null 2>&1 \
    || { echo "web-deps: cannot fetch the source of $pkg (deb-src missing?)" >&2; return 1; }
  for t in "$pkg"_*.orig.tar.*; do
    case $t in *.asc|*-ft2demos*|*-ft2docs*) continue ;; esac
    dir=$(tar tf "$t" | head -1 | cut -d/ -f1)
    [ -d "$dir" ] || tar xf "$t"
    echo "$src/$dir"
  done
}
zlib=$(fetch zlib) png=$(fetch libpng1.6) ft=$(fetch freetype)
pugi=$(fetch pugixml) sdl=$(fetch libsdl2) mix=$(fetch libsdl2-mixer) jpeg=$(fetch libjpeg-turbo)

obj="$src/obj"
rm -rf "$obj" && mkdir -p "$obj"
jobsfile="$obj/jobs"
: >"$jobsfile"
add() { # add LIB FLAGS FILE... : queue FILEs for libLIB.a, compiled with FLAGS
  local lib=$1 flags=$2 f; shift 2
  mkdir -p "$obj/$lib"
  for f in "$@"; do printf '%s\t%s\t%s\n' "$lib" "$flags" "$f" >>"$jobsfile"; done
}
cflags="-O2"

# zlib
add z "-DHAVE_UNISTD_H -DHAVE_STDARG_H" $(for f in adler32 compress crc32 deflate gzclose gzlib gzread \
  gzwrite infback inffast inflate inftrees trees uncompr zutil; do echo "$zlib/$f.c"; done)
cp "$zlib/zlib.h" "$zlib/zconf.h" "$prefix/include/"

# libpng, with its stock configuration
cp "$png/scripts/pnglibconf.h.prebuilt" "$png/pnglibconf.h"
add png16 "-I$png -I$prefix/include" $(for f in png pngerror pngget pngmem pngpread pngread pngrio \
  pngrtran pngrutil pngset pngtrans pngwio pngwrite pngwtran pngwutil; do echo "$png/$f.c"; done)
cp "$png/png.h" "$png/pngconf.h" "$png/pnglibconf.h" "$prefix/include/"

# FreeType: the modules the game's fonts need (TrueType and CFF outlines, smooth rendering)
ftconf="$src/ftconf"
mkdir -p "$ftconf/freetype/config"
cat >"$ftconf/freetype/config/ftmodule.h" <<'MOD'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Driver_ClassRec, cff_driver_class )
FT_USE_MODULE( FT_Module_Class, psaux_module_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, pshinter_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
MOD
add freetype "-DFT2_BUILD_LIBRARY -DFT_CONFIG_OPTION_SYSTEM_ZLIB -I$ftconf -I$ft/include -I$prefix/include" \
  $(for f in base/ftbase base/ftinit base/ftsystem base/ftdebug base/ftbitmap base/ftglyph base/ftstroke \
    base/ftsynth base/ftmm gzip/ftgzip truetype/truetype sfnt/sfnt cff/cff psaux/psaux psnames/psnames \
    pshinter/pshinter smooth/smooth autofit/autofit; do echo "$ft/src/$f.c"; done)
cp -r "$ft/include/." "$prefix/include/"
cp "$ftconf/freetype/config/ftmodule.h" "$prefix/include/freetype/config/"

# libjpeg-turbo without SIMD, decoding and encoding, with its memory source and destination;
# the three configuration headers CMake would write, written here.
jpegconf="$src/jpegconf"
mkdir -p "$jpegconf"
jver=$(sed -n 's/^set(VERSION \([0-9.]*\)).*/\1/p' "$jpeg/CMakeLists.txt")
jnum=$(echo "$jver" | awk -F. '{printf "%d%03d%03d", $1, $2, $3}')
sed -e "s/@JPEG_LIB_VERSION@/62/; s/@VERSION@/$jver/; s/@LIBJPEG_TURBO_VERSION_NUMBER@/$jnum/" \
  -e 's/@BITS_IN_JSAMPLE@/8/' \
  -e 's/#cmakedefine \(C_ARITH_CODING_SUPPORTED\|D_ARITH_CODING_SUPPORTED\|MEM_SRCDST_SUPPORTED\) 1/#define \1 1/' \
  -e 's/#cmakedefine .*//' "$jpeg/jconfig.h.in" >"$jpegconf/jconfig.h"
sed -e 's/@BUILD@/web/; s/@INLINE@/inline __attribute__((always_inline))/; s/@THREAD_LOCAL@//' \
  -e "s/@CMAKE_PROJECT_NAME@/libjpeg-turbo/; s/@VERSION@/$jver/; s/@SIZE_T@/4/" \
  -e 's/#cmakedefine HAVE_BUILTIN_CTZL/#define HAVE_BUILTIN_CTZL/; s/#cmakedefine .*//' \
  "$jpeg/jconfigint.h.in" >"$jpegconf/jconfigint.h"
sed -e 's/@COPYRIGHT_YEAR@/1991-2023/' "$jpeg/jversion.h.in" >"$jpegconf/jversion.h"
add jpeg "-I$jpegconf -I$jpeg" $(for f in jcapimin jcapistd jccoefct jccolor jcdctmgr jchuff jcicc jcinit \
  jcmainct jcmarker jcmaster jcomapi jcparam jcphuff jcprepct jcsample jctrans jdapimin jdapistd jdatadst \
  jdatasrc jdcoefct jdcolor jddctmgr jdhuff jdicc jdinput jdmainct jdmarker jdmaster jdmerge jdphuff \
  jdpostct jdsample jdtrans jerror jfdctflt jfdctfst jfdctint jidctflt jidctfst jidctint jidctred jquant1 \
  jquant2 jutils jmemmgr jmemnobs jaricom jdarith jcarith jsimd_none; do echo "$jpeg/$f.c"; done)
cp "$jpeg/jpeglib.h" "$jpeg/jmorecfg.h" "$jpeg/jerror.h" "$jpegconf/jconfig.h" "$prefix/include/"

# pugixml
add pugixml "" "$pugi/src/pugixml.cpp"
cp "$pugi/src/pugixml.hpp" "$pugi/src/pugiconfig.hpp" "$prefix/include/"

# SDL2 with its emscripten configuration (no threads without -pthread)
sdl_dirs="src src/atomic src/audio src/audio/emscripten src/audio/dummy src/audio/disk src/cpuinfo
  src/dynapi src/events src/file src/filesystem/emscripten src/haptic src/haptic/dummy src/joystick
  src/joystick/emscripten src/joystick/virtual src/loadso/dlopen src/locale src/locale/emscripten
  src/misc src/misc/emscripten src/power src/power/emscripten src/render src/render/opengles2
  src/render/software src/sensor src/sensor/dummy src/stdlib src/thread src/thread/generic
  src/timer src/timer/unix src/video src/video/emscripten src/video/yuv2rgb"
sdl_files=()
for d in $sdl_dirs; do for f in "$sdl/$d"/*.c; do [ -e "$f" ] && sdl_files+=("$f"); done; done
add SDL2 "-I$sdl/include" "${sdl_files[@]}"
mkdir -p "$prefix/include/SDL2"
cp "$sdl"/include/*.h "$prefix/include/SDL2/"

# SDL2_mixer: WAV and MP3 (dr_mp3)
add SDL2_mixer "-DMUSIC_WAV -DMUSIC_MP3_DRMP3 -I$mix/include -I$mix/src -I$mix/src/codecs -I$prefix/include/SDL2" \
  "$mix"/src/*.c "$mix"/src/codecs/{load_aiff,load_voc,mp3utils,music_wav,music_drmp3}.c
cp "$mix/include/SDL_mixer.h" "$prefix/include/SDL2/"

# One batch over every file; each object is named after its library and path.
compile() {
  local lib=$1 flags=$2 f=$3 o
  o="$obj/$lib/$(echo "${f#$src/}" | tr '/' '_').o"
  case $f in *.cpp) cc=em++ ;; *) cc=emcc ;; esac
  # shellcheck disable=SC2086
  $cc $cflags $flags -c "$f" -o "$o" 2>>"$obj/$lib.log" || { echo "web-deps: $f failed:" >&2; tail -20 "$obj/$lib.log" >&2; return 1; }
}
export -f compile
export obj src cflags
tr '\t' '\a' <"$jobsfile" | xargs -d '\n' -P "$jobs" -I{} bash -c 'IFS=$'"'"'\a'"'"' read -r l fl f <<<"{}"; compile "$l" "$fl" "$f"'
for lib in z png16 freetype jpeg pugixml SDL2 SDL2_mixer; do
  rm -f "$prefix/lib/lib$lib.a"
  emar rcs "$prefix/lib/lib$lib.a" "$obj/$lib"/*.o
done
echo "web-deps: $(wc -l <"$jobsfile") files into $prefix/lib"
