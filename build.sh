#!/usr/bin/env bash
# Set-up, build and run of Orvalis on Debian 12.
#   ./build.sh run     install what is missing, build in Release, run the demo
#   ./build.sh test    install what is missing, build and run every test
#   ./build.sh bench   build and run the benchmarks
#   ./build.sh windows cross-compile build/windows/main/orvalis.exe for 64-bit Windows
#   ./build.sh test-windows  only the Windows tests, under Wine (the last stage of test)
set -euo pipefail
cd "$(dirname "$0")"

# What building and running need.
BUILD_PACKAGES=(
  cmake ninja-build g++ pkg-config python3 gzip
  libglfw3-dev libopenal-dev libx11-dev libfreetype-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev
  fonts-freefont-ttf fonts-material-design-icons-iconfont
  xvfb xauth
)
# What only the tests and benchmarks need.
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  libvorbis-dev libogg-dev vorbis-tools sox libstb-dev ffmpeg
  clang libclang-rt-14-dev xdotool libgl1-mesa-dri
)

# What the Windows build needs besides BUILD_PACKAGES: the MinGW-w64
# compilers with posix threads (std::thread), zlib for Windows, dpkg-dev to
# unpack source packages, GoogleTest's sources; Wine runs the tests.
WINDOWS_PACKAGES=(
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev libgtest-dev
  wine64
)
# The libraries built for Windows from Debian's source packages, each at the
# version of the package the Linux build uses: "<that package>|<CMake options>".
# OpenAL Soft may be another version: the archive no longer serves Debian 12's
# openal-soft 1.19.1 source files, so when they cannot be fetched its build
# takes the upstream tarball of FALLBACK_SUITE's openal-soft (see
# fetch_fallback_source). Its Windows outputs: WASAPI and WinMM for sound
# cards, null and wave for the tests; no EAX, no built-in HRTF data (the
# program uses neither). Linked into the program, its internal C++ namespace
# "al" would meet the engine's module of that name (one destructor clashes,
# inline functions would silently merge): it is compiled under another name.
WINDOWS_LIBRARIES=(
  "libglfw3-dev|-DBUILD_SHARED_LIBS=OFF -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF"
  "libfreetype-dev|-DBUILD_SHARED_LIBS=OFF -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON"
  "libpng-dev|-DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF"
  "libjpeg62-turbo-dev|-DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF"
  "libopenal-dev|-DLIBTYPE=STATIC -DALSOFT_UTILS=OFF -DALSOFT_NO_CONFIG_UTIL=ON -DALSOFT_EXAMPLES=OFF -DALSOFT_TESTS=OFF -DALSOFT_UPDATE_BUILD_VERSION=OFF -DALSOFT_EAX=OFF -DALSOFT_BACKEND_DSOUND=OFF -DALSOFT_EMBED_HRTF_DATA=OFF -DCMAKE_CXX_FLAGS=-Dal=alsoft"
)
# The Debian suite whose signed source index names the upstream tarball of a
# library whose Debian 12 source files the archive does not serve.
FALLBACK_SUITE=trixie
MINGW_ZLIB=(-DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include)
WINDOWS_LIBS_DIR=build/windows-libs   # sources, builds and the prefix, kept between runs

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

jobs() { nproc 2>/dev/null || echo 2; }

configure_and_build() {  # <build dir> [--target <target>] <cmake options...>
  local dir=$1; shift
  local target=()
  if [ "${1:-}" = "--target" ]; then target=(--target "$2"); shift 2; fi
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$(jobs)" "${target[@]}"
}

# Runs a command on the existing display, or on a virtual one when there is none.
with_display() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1920x1080x24" "$@"; fi
}

cmd_run() {
  install_missing "${BUILD_PACKAGES[@]}"
  configure_and_build build/release -DCMAKE_BUILD_TYPE=Release -DORVALIS_TESTS=OFF
  with_display build/release/main/orvalis
}

cmd_test() {
  install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
  # The audio tests play through OpenAL's null output: there is no sound card.
  export ALSOFT_DRIVERS=null

  configure_and_build build/test -DCMAKE_BUILD_TYPE=Release
  # GL tests need a display; a missing one fails them rather than skipping them.
  xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir build/test --output-on-failure -j "$(jobs)"

  # Every test once more under AddressSanitizer and UndefinedBehaviorSanitizer,
  # the GL tests on a virtual display.
  configure_and_build build/asan -DCMAKE_BUILD_TYPE=Debug -DORVALIS_SANITIZE=ON
  run_sanitized_tests build/asan

  # The tests of threaded code once more under ThreadSanitizer.
  configure_and_build build/tsan --target tsan_tests -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVALIS_TSAN=ON
  ctest --test-dir build/tsan --output-on-failure -j "$(jobs)" -L tsan

  run_fuzzers "${FUZZ_SECONDS:-30}"

  cmd_test_windows
}

# Runs the tests of a sanitized build: those without GL as they are, the GL
# tests under Xvfb with Mesa's software driver loaded ahead of them. Mesa
# unloads its driver when GLFW closes the display at exit, before the leak
# check, so the blocks held by the driver's globals would count as leaked and
# their frames would lose their names. Loaded ahead, the driver stays; being
# loaded before the sanitizer runtime, it needs the runtime's link-order check
# off. Leaks inside Mesa, GLFW, X and OpenAL Soft are suppressed by name.
run_sanitized_tests() {
  local dir=$1
  local driver
  driver=$(ls /usr/lib/*/dri/swrast_dri.so | head -n 1)
  local lsan="suppressions=$PWD/.ci/lsan.supp"
  LSAN_OPTIONS=$lsan UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$dir" --output-on-failure -j "$(jobs)" -LE gl
  xvfb-run -a -s "-screen 0 1920x1080x24" \
    env LSAN_OPTIONS="$lsan" UBSAN_OPTIONS=print_stacktrace=1 LD_PRELOAD="$driver" \
    ASAN_OPTIONS=verify_asan_link_order=0 \
    ctest --test-dir "$dir" --output-on-failure -j "$(jobs)" -L gl
}

# Builds the libFuzzer programs with clang and runs each for a bounded time,
# starting from a copy of its committed corpus.
run_fuzzers() {
  local seconds=$1
  CC=clang CXX=clang++ configure_and_build build/fuzz --target fuzzers \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVALIS_FUZZ=ON -DORVALIS_SANITIZE=ON -DORVALIS_TESTS=OFF
  for corpus_file in build/fuzz/fuzz/*.corpus; do
    [ -e "$corpus_file" ] || continue
    local fuzzer=${corpus_file%.corpus}
    local work
    work=$(mktemp -d)
    cp -r "$(cat "$corpus_file")"/. "$work"/
    echo "Fuzzing $(basename "$fuzzer") for ${seconds}s"
    "$fuzzer" -max_total_time="$seconds" -timeout=10 "$work" 2>&1 | tail -n 20
    rm -rf "$work"
  done
}

cmd_bench() {
  install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
  configure_and_build build/test -DCMAKE_BUILD_TYPE=Release
  # The start-up benchmark opens a window.
  for b in build/test/bench/*_bench; do [ -x "$b" ] && with_display "$b"; done
}

# Source packages come from the archive of the configured deb entries: when
# no deb-src entry exists, one is added beside each deb entry.
enable_deb_src() {
  local dir=/etc/apt/sources.list.d
  if ! grep -qsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list "$dir"/*.list "$dir"/*.sources; then
    echo "Adding deb-src entries beside the deb entries: $dir/orvalis-deb-src.*"
    local f
    for f in "$dir"/*.sources; do
      [ -e "$f" ] || continue
      awk 'BEGIN { RS = ""; ORS = "\n\n" }
           /(^|\n)Types:[^\n]*deb([ \t]|\n|$)/ && !/(^|\n)Enabled:[ \t]*no/ {
             sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f"
    done | as_root tee "$dir/orvalis-deb-src.sources" >/dev/null
    cat /etc/apt/sources.list "$dir"/*.list 2>/dev/null | sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' |
      as_root tee "$dir/orvalis-deb-src.list" >/dev/null
    as_root apt-get update -qq
  elif [ -z "$(apt-cache showsrc glfw3 2>/dev/null)" ]; then
    as_root apt-get update -qq
  fi
}

# Unpacks the source package of the given installed package, at the installed
# version or else the newest one of the same upstream version, or else
# FALLBACK_SUITE's upstream source of it; prints its folder.
fetch_source() {
  local package=$1 src version upstream candidate
  read -r src version < <(dpkg-query -W -f='${source:Package} ${source:Version}\n' "$package")
  upstream=${version#*:}
  upstream=${upstream%-*}
  mkdir -p "$WINDOWS_LIBS_DIR/src"
  for candidate in "$version" $(apt-cache showsrc "$src" | awk '/^Version:/ { print $2 }' | sort -urV); do
    [ "$candidate" = "$version" ] || [[ $candidate == *"$upstream"-* ]] || continue
    rm -rf "$WINDOWS_LIBS_DIR/src/$src-$upstream"
    if (cd "$WINDOWS_LIBS_DIR/src" && apt-get source -qq "$src=$candidate" >/dev/null 2>&1); then
      echo "$WINDOWS_LIBS_DIR/src/$src-$upstream"
      return 0
    fi
  done
  echo "Cannot fetch the source package $src $version (nor another of version $upstream);" \
    "taking $FALLBACK_SUITE's upstream source of $src" >&2
  fetch_fallback_source "$src"
}

# Downloads and unpacks the upstream tarball of FALLBACK_SUITE's source
# package, checked against the SHA-256 sum in the suite's source index,
# which apt accepts only with a valid signature of Debian's archive key.
# The index and apt's state stay under WINDOWS_LIBS_DIR: the machine's apt
# configuration is left alone. Prints the folder.
fetch_fallback_source() {
  local src=$1 apt_dir="$PWD/$WINDOWS_LIBS_DIR/apt-$FALLBACK_SUITE"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  printf '%s\n' "Types: deb-src" "URIs: $(debian_mirror)" "Suites: $FALLBACK_SUITE" "Components: main" \
    "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" >"$apt_dir/debian.sources"
  local apt=(-o Dir::Etc::sourcelist="$apt_dir/debian.sources" -o Dir::Etc::sourceparts=-
    -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" -o APT::Get::List-Cleanup=0)
  apt-get "${apt[@]}" update -qq >&2
  local uri file size hash
  read -r uri file size hash < <(apt-get "${apt[@]}" source --print-uris -qq "$src" | grep "\.orig\.tar\." | tr -d "'")
  [ -n "$hash" ] || { echo "$FALLBACK_SUITE's index names no upstream tarball of $src" >&2; return 1; }
  /usr/lib/apt/apt-helper download-file "$uri" "$WINDOWS_LIBS_DIR/src/$file" "$hash" >&2
  local dir="$WINDOWS_LIBS_DIR/src/${file%%.orig.tar.*}"
  dir=${dir/_/-}
  rm -rf "$dir" && mkdir -p "$dir"
  tar -xf "$WINDOWS_LIBS_DIR/src/$file" -C "$dir" --strip-components=1
  echo "$dir"
}

# The configured deb entry's URI of Debian's archive for this release.
debian_mirror() {
  apt-cache policy | awk -v suite="$(. /etc/os-release && echo "$VERSION_CODENAME")/main" \
    '$3 == suite && $2 ~ /^https?:/ { print $2; found = 1; exit } END { if (!found) print "http://deb.debian.org/debian" }'
}

# Makes a source build with Debian 12's CMake 3.25. openal-soft 1.24 keeps
# its bundled fmt out of its exports with $<BUILD_LOCAL_INTERFACE>, which
# came in CMake 3.26; $<BUILD_INTERFACE> does the same for the installed
# export, once the export of the build tree, which nothing here reads, is gone.
adapt_to_cmake() {  # <source dir>
  local lists=$1/CMakeLists.txt
  grep -q 'BUILD_LOCAL_INTERFACE:alsoft::fmt' "$lists" || return 0
  sed -i -e 's/\$<BUILD_LOCAL_INTERFACE:alsoft::fmt>/$<BUILD_INTERFACE:alsoft::fmt>/' \
    -e '/^ *export(TARGETS OpenAL$/,/)/d' "$lists"
}

# Builds one library for Windows into the shared prefix, once per version
# and options (a stamp records it).
build_windows_library() {
  local package=$1 options=$2 stamp
  stamp="$WINDOWS_LIBS_DIR/stamps/$package-$(dpkg-query -W -f='${Version}' "$package" | tr ':' '_')-$(echo "$options" | md5sum | cut -c1-8)"
  [ -e "$stamp" ] && return 0
  local src
  src=$(fetch_source "$package")
  adapt_to_cmake "$src"
  build_into_windows_prefix "$package" "$src" $options
  mkdir -p "$(dirname "$stamp")" && basename "$src" >"$stamp"  # what was built
}

build_into_windows_prefix() {  # <name> <source dir> <CMake options...>
  local name=$1 src=$2; shift 2
  local dir="$WINDOWS_LIBS_DIR/build/$name"
  echo "Building $name for Windows from $src"
  rm -rf "$dir" && mkdir -p "$dir"
  cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PWD/$WINDOWS_LIBS_DIR/prefix" \
    -DCMAKE_PREFIX_PATH="$PWD/$WINDOWS_LIBS_DIR/prefix" "${MINGW_ZLIB[@]}" "$@" >"$dir.log" 2>&1 &&
    cmake --build "$dir" -j "$(jobs)" >>"$dir.log" 2>&1 &&
    cmake --install "$dir" >>"$dir.log" 2>&1 || { tail -n 30 "$dir.log" >&2; return 1; }
}

# One of Wine's programs, from the wine64 package's files (not its folders of
# the same name under /usr/share).
wine_program() { dpkg -L wine64 | grep "/wine/$1\$"; }

# Configures the Windows build (libraries first) and builds the given targets.
build_windows() {  # [--target <target>]
  install_missing "${BUILD_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
  enable_deb_src
  local entry
  for entry in "${WINDOWS_LIBRARIES[@]}"; do build_windows_library "${entry%%|*}" "${entry#*|}"; done
  # GoogleTest for the Windows tests, from libgtest-dev's sources.
  local gtest="$WINDOWS_LIBS_DIR/stamps/googletest-$(dpkg-query -W -f='${Version}' libgtest-dev)"
  if [ ! -e "$gtest" ]; then
    build_into_windows_prefix googletest /usr/src/googletest -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=OFF
    mkdir -p "$(dirname "$gtest")" && touch "$gtest"
  fi
  configure_and_build build/windows "$@" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$PWD/$WINDOWS_LIBS_DIR/prefix" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$(wine_program wine64)"
}

cmd_windows() {
  build_windows --target orvalis
  echo "Built build/windows/main/orvalis.exe"
}

# The Windows build's tests under Wine, on a virtual display, in a fresh
# Wine prefix; then its oggdec against the Linux one (from build/test) on
# the test matrix.
cmd_test_windows() {
  local started=$SECONDS
  install_missing "${TEST_PACKAGES[@]}"
  build_windows
  export WINEPREFIX="$PWD/build/wine" WINEDEBUG=-all ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
  local wine wineserver
  wine=$(wine_program wine64)
  wineserver=$(wine_program wineserver64)
  rm -rf "$WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1
  "$wineserver" -w  # the prefix is complete only once wineboot's processes end
  xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir build/windows --output-on-failure -j "$(jobs)"
  compare_oggdec "$wine"
  "$wineserver" -k || true
  echo "Windows stage: $((SECONDS - started)) s"
}

# oggdec.exe must write the very bytes, messages and exit status of the
# Linux oggdec.
compare_oggdec() {
  local wine=$1 dir=build/windows/oggdec-compare
  rm -rf "$dir" && mkdir -p "$dir"
  configure_and_build build/test --target vorbis_fixtures -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/test --target oggdec >/dev/null
  local files
  files=$(build/test/engine/audio/vorbis/vorbis_fixtures "$dir")
  local first=${files%%$'\n'*}
  head -c "$(($(stat -c %s "$first") / 2))" "$first" >"$dir/cut.ogg"
  local f status failed=0 count=0
  for f in $files "$dir/cut.ogg" "$dir/missing.ogg"; do
    status=0; build/test/tools/oggdec/oggdec "$f" >"$f.linux.raw" 2>"$f.linux.err" || status=$?
    echo "$status" >>"$f.linux.err"
    # Its messages end their lines the Windows way, in text mode.
    status=0; "$wine" build/windows/tools/oggdec/oggdec.exe "$f" >"$f.windows.raw" 2>"$f.windows.crlf" || status=$?
    { tr -d '\r' <"$f.windows.crlf"; echo "$status"; } >"$f.windows.err"
    if cmp -s "$f.linux.raw" "$f.windows.raw" && cmp -s "$f.linux.err" "$f.windows.err"; then
      count=$((count + 1))
    else
      echo "oggdec.exe differs from oggdec on $f:" >&2
      diff "$f.linux.err" "$f.windows.err" >&2 || true
      cmp "$f.linux.raw" "$f.windows.raw" >&2 || true
      failed=$((failed + 1))
    fi
  done
  echo "oggdec: $count passed, $failed failed"
  [ "$failed" -eq 0 ]
}

case "${1:-}" in
  run) cmd_run ;;
  test) cmd_test ;;
  bench) cmd_bench ;;
  windows) cmd_windows ;;
  test-windows) cmd_test_windows ;;
  *) echo "usage: $0 run|test|bench|windows|test-windows" >&2; exit 2 ;;
esac
