#!/usr/bin/env bash
# Set-up, build and run of Orvalis on Debian 12; usage() says what each
# command does.
set -Eeuo pipefail
trap 'echo "build.sh: line $LINENO: \"$BASH_COMMAND\" failed with status $?" >&2' ERR
cd "$(dirname "$0")"

usage() {
  cat <<USAGE
usage: $0 run|test|bench|windows|test-windows
  run           install what is missing, build in Release, run the demo
  test          install what is missing, build and run every test
  bench         build and run the benchmarks
  windows       cross-compile build/windows/main/orvalis.exe for 64-bit Windows
  test-windows  only the Windows tests, under Wine (the last stages of test)
USAGE
}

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
  shellcheck fonts-courier-prime python3-fonttools
)
# What the Windows build needs besides BUILD_PACKAGES: the MinGW-w64
# compilers with posix threads (std::thread), zlib for Windows, dpkg-dev to
# unpack source packages, make and patch for the library builder
# (tools/winlibs), nasm for libjpeg-turbo's SIMD code, GoogleTest's sources;
# Wine runs the tests.
WINDOWS_PACKAGES=(
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev make patch nasm
  libgtest-dev wine64
)
# The Windows libraries' sources and builds, and prefixes.txt; the built
# libraries themselves are kept across clones (tools/winlibs/cache-dir.sh).
WINDOWS_LIBS_BUILD=build/winlibs
# The virtual display. Without -noreset the server resets whenever its last
# client goes (a death test's child, say) and refuses whoever connects
# meanwhile: a GL test would fail now and then with "Failed to open display".
XVFB_ARGS="-noreset -screen 0 1920x1080x24"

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

# The cores this process may use (nproc counts those that taskset leaves it).
cores() { nproc 2>/dev/null || echo 2; }

# Each stage names itself before it starts and gives its time when the next
# one starts, so that a log shows where the time went and where a run stopped.
STAGE=""
STAGE_STARTED=0
stage() {  # <name>
  end_stage
  STAGE=$1
  STAGE_STARTED=$SECONDS
  echo "== $STAGE"
}
end_stage() {
  if [ -n "$STAGE" ]; then echo "== $STAGE: $((SECONDS - STAGE_STARTED)) s ($(uptime))"; fi
  STAGE=""
}

configure_and_build() {  # <build dir> [--target <target>...] <cmake options...>
  local dir=$1; shift
  local targets=()
  while [ "${1:-}" = "--target" ]; do targets+=(--target "$2"); shift 2; done
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$(cores)" "${targets[@]}"
}

# Runs a command on the existing display, or on a virtual one when there is none.
with_display() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "$XVFB_ARGS" "$@"; fi
}

cmd_run() {
  stage "Packages"
  install_missing "${BUILD_PACKAGES[@]}"
  stage "Release build"
  configure_and_build build/release -DCMAKE_BUILD_TYPE=Release -DORVALIS_TESTS=OFF
  end_stage
  # A failing demo has said why: its status is ours, with no line of ours.
  with_display build/release/main/orvalis || exit
}

# Every test in Release, under ASan and UBSan, the threaded ones under TSan,
# the fuzzers, then the Windows build's tests under Wine. The Windows
# libraries and build are made meanwhile, beside the Linux stages.
cmd_test() {
  stage "Packages"
  install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
  # The audio tests play through OpenAL's null output: there is no sound card.
  export ALSOFT_DRIVERS=null
  start_windows_build

  stage "Release build"
  configure_and_build build/test -DCMAKE_BUILD_TYPE=Release
  stage "Release tests"
  # GL tests need a display; a missing one fails them rather than skipping them.
  xvfb-run -a -s "$XVFB_ARGS" ctest --test-dir build/test --output-on-failure -j "$(cores)"

  # Every test once more under AddressSanitizer and UndefinedBehaviorSanitizer,
  # the GL tests on a virtual display.
  stage "ASan and UBSan build"
  configure_and_build build/asan -DCMAKE_BUILD_TYPE=Debug -DORVALIS_SANITIZE=ON
  stage "ASan and UBSan tests"
  run_sanitized_tests build/asan

  # The tests of threaded code once more under ThreadSanitizer.
  stage "TSan build and tests"
  configure_and_build build/tsan --target tsan_tests -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVALIS_TSAN=ON
  ctest --test-dir build/tsan --output-on-failure -j "$(cores)" -L tsan

  stage "Fuzzing"
  run_fuzzers "${FUZZ_SECONDS:-30}"

  test_windows
  echo "== ./build.sh test: $SECONDS s"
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
  local drivers=(/usr/lib/*/dri/swrast_dri.so)
  local driver=${drivers[0]}
  local lsan="suppressions=$PWD/.ci/lsan.supp"
  LSAN_OPTIONS=$lsan UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$dir" --output-on-failure -j "$(cores)" -LE gl
  xvfb-run -a -s "$XVFB_ARGS" \
    env LSAN_OPTIONS="$lsan" UBSAN_OPTIONS=print_stacktrace=1 LD_PRELOAD="$driver" \
    ASAN_OPTIONS=verify_asan_link_order=0 \
    ctest --test-dir "$dir" --output-on-failure -j "$(cores)" -L gl
}

# Builds the libFuzzer programs with clang and runs each for a bounded time,
# starting from a copy of its committed corpus; as many side by side as
# there are cores, each fuzzer being one process.
run_fuzzers() {
  local seconds=$1
  CC=clang CXX=clang++ configure_and_build build/fuzz --target fuzzers \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVALIS_FUZZ=ON -DORVALIS_SANITIZE=ON -DORVALIS_TESTS=OFF
  local corpus_file batch=()
  for corpus_file in build/fuzz/fuzz/*.corpus; do
    [ -e "$corpus_file" ] || continue
    fuzz "${corpus_file%.corpus}" "$seconds" &
    batch+=($!)
    if [ ${#batch[@]} -ge "$(cores)" ]; then wait_for "${batch[@]}"; batch=(); fi
  done
  wait_for "${batch[@]}"
}

# Waits for the given background processes (not for any other, such as the
# Windows build); fails when one of them failed.
wait_for() {  # <pid>...
  local pid status=0
  for pid in "$@"; do wait "$pid" || status=$?; done
  return "$status"
}

fuzz() {  # <fuzzer> <seconds>
  local fuzzer=$1 seconds=$2 work
  work=$(mktemp -d)
  cp -r "$(cat "$fuzzer.corpus")"/. "$work"/
  local status=0
  "$fuzzer" -max_total_time="$seconds" -timeout=10 "$work" >"$work.log" 2>&1 || status=$?
  echo "Fuzzed $(basename "$fuzzer") for ${seconds}s:"
  tail -n 20 "$work.log"
  rm -rf "$work" "$work.log"
  return "$status"
}

cmd_bench() {
  stage "Packages"
  install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
  stage "Release build"
  configure_and_build build/test -DCMAKE_BUILD_TYPE=Release
  end_stage
  # The start-up benchmark opens a window.
  for b in build/test/bench/*_bench; do [ -x "$b" ] && with_display "$b"; done
}

# One of Wine's programs, from the wine64 package's files (not its folders of
# the same name under /usr/share).
wine_program() { dpkg -L wine64 | grep "/wine/$1\$"; }

# Builds the Windows libraries that the cache lacks (tools/winlibs), then
# configures the Windows build, which finds them through the superbuild's
# list of their prefixes, and builds the given targets. The cache, one folder
# per library and key, is looked up only here: the other commands run
# without a home folder.
build_windows() {  # [--target <target>...]
  stage "Windows libraries"
  local cache
  cache=$(tools/winlibs/cache-dir.sh)
  cmake -S tools/winlibs -B "$WINDOWS_LIBS_BUILD" -G "Unix Makefiles" -DWINLIBS_CACHE="$cache" >/dev/null
  cmake --build "$WINDOWS_LIBS_BUILD" -j "$(cores)"
  stage "Windows build"
  configure_and_build build/windows "$@" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DORVALIS_PREFIX_LIST="$PWD/$WINDOWS_LIBS_BUILD/prefixes.txt" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$(wine_program wine64)"
  end_stage
}

# The Windows libraries and build, in the background at the lowest priority:
# they take the cores that the Linux stages leave idle (a test running
# alone, a configure step), then all of them once those stages are done.
# They run in a process group of their own (job control on while starting
# them), which a build.sh that ends early stops whole.
WINDOWS_BUILD_PID=""
WINDOWS_BUILD_LOG=build/windows-build.log
start_windows_build() {
  mkdir -p build
  echo "Windows libraries and build: in the background meanwhile, log in $WINDOWS_BUILD_LOG"
  set -m
  (STAGE="" && renice -n 19 -p "$BASHPID" >/dev/null && build_windows) </dev/null >"$WINDOWS_BUILD_LOG" 2>&1 &
  WINDOWS_BUILD_PID=$!
  set +m
}
wait_windows_build() {
  stage "Windows libraries and build: waiting for the background"
  local status=0
  wait "$WINDOWS_BUILD_PID" || status=$?
  WINDOWS_BUILD_PID=""
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$WINDOWS_BUILD_LOG" >&2
    echo "The Windows build failed in the background: $WINDOWS_BUILD_LOG" >&2
    exit 1
  fi
  { grep '^== ' "$WINDOWS_BUILD_LOG"; cat "$WINDOWS_LIBS_BUILD/libraries.txt"; } | sed 's/^/  background: /'
}
stop_windows_build() {
  [ -n "$WINDOWS_BUILD_PID" ] || return 0
  kill -TERM -- "-$WINDOWS_BUILD_PID" 2>/dev/null || true
  wait "$WINDOWS_BUILD_PID" 2>/dev/null || true
  WINDOWS_BUILD_PID=""
  echo "build.sh: stopped the Windows libraries and build in the background" >&2
}
trap stop_windows_build EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

cmd_windows() {
  stage "Packages"
  install_missing "${BUILD_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
  build_windows --target orvalis
  end_stage
  echo "Built build/windows/main/orvalis.exe"
}

cmd_test_windows() {
  stage "Packages"
  install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
  export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
  test_windows
}

# The Windows build's tests under Wine, on a virtual display, in a fresh
# Wine prefix; then its oggdec against the Linux one (from build/test) on
# the test matrix.
test_windows() {
  if [ -n "$WINDOWS_BUILD_PID" ]; then wait_windows_build; else build_windows; fi
  stage "Windows tests"
  export WINEPREFIX="$PWD/build/wine" WINEDEBUG=-all
  local wine wineserver
  wine=$(wine_program wine64)
  wineserver=$(wine_program wineserver64)
  rm -rf "$WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1
  "$wineserver" -w  # the prefix is complete only once wineboot's processes end
  # No crash debugger: a test program that crashes ends at once with the
  # exception's status, instead of waiting behind a dialog on the virtual
  # display that nobody closes, its output pipe held open.
  "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
    /v Debugger /t REG_SZ /d "" /f >/dev/null
  # Wine's desktop, which reg started without a display, must be gone
  # before the tests start one on the virtual display.
  "$wineserver" -w
  # The longest Windows test took 30 s on 2 cores: a hung one fails at ten times that.
  xvfb-run -a -s "$XVFB_ARGS" \
    ctest --test-dir build/windows --output-on-failure -j "$(cores)" --timeout 300
  compare_oggdec "$wine"
  "$wineserver" -k || true
  end_stage
}

# oggdec.exe must write the very bytes, messages and exit status of the
# Linux oggdec.
compare_oggdec() {
  local wine=$1 dir=build/windows/oggdec-compare
  rm -rf "$dir" && mkdir -p "$dir"
  configure_and_build build/test --target vorbis_fixtures --target oggdec -DCMAKE_BUILD_TYPE=Release >/dev/null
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
  *) usage >&2; exit 2 ;;
esac
