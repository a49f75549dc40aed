#!/usr/bin/env bash
# Set-up, build and run of Orvalis on Debian 12.
#   ./build.sh run     install what is missing, build in Release, run the demo
#   ./build.sh test    install what is missing, build and run every test
#   ./build.sh bench   build and run the benchmarks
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

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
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

case "${1:-}" in
  run) cmd_run ;;
  test) cmd_test ;;
  bench) cmd_bench ;;
  *) echo "usage: $0 run|test|bench" >&2; exit 2 ;;
esac
