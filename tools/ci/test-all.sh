#!/usr/bin/env bash
# Installs the build dependencies (once), then configures, builds and tests
# every preset listed below, and prints a summary. Exits non-zero if any step
# of any preset fails.
#
#   bash tools/ci/test-all.sh              all presets, then the release check
#   bash tools/ci/test-all.sh linux win64  only these
#
# The step "release" (last by default) makes the release files twice and
# checks them from the outside (tools/ci/release-check.sh); it reuses the
# linux, win32 and win64 builds.
#
# Windows presets run their tests under Wine inside one Xvfb session, with a
# persistent wineserver per prefix (one prefix per build folder). Where this
# kernel cannot run 32-bit programs, the win32 tests run in an emulated guest
# that can (tools/ci/win32-guest.sh).
set -u -o pipefail

# Add presets here; each needs a configure, build and test preset of that name.
PRESETS=(linux linux-asan linux-tsan linux-fuzz win32 win64 release)
TEST_TIMEOUT=300
JOBS=$(nproc 2>/dev/null || echo 2)
# The win32 tests not run at all (no 32-bit support and no way to make the
# guest) fail the run, unless this is set to 1.
QUORL_ALLOW_WIN32_SKIP=${QUORL_ALLOW_WIN32_SKIP:-0}

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$ROOT" || exit 1
# Compiles go through ccache where it is installed (the launchers take effect
# when a build folder is first configured). With the checkout as its base
# folder, and the prefix-map options (which make every object independent of
# the folder) left out of its key, a build of the same commit in another
# folder, as the release check's second run, reuses the objects.
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER-ccache}
  export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER-ccache}
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT}
  case " ${CCACHE_IGNOREOPTIONS:-} " in
    *" -ffile-prefix-map=* "*) ;;
    *) export CCACHE_IGNOREOPTIONS="${CCACHE_IGNOREOPTIONS:+$CCACHE_IGNOREOPTIONS }-ffile-prefix-map=*" ;;
  esac
fi
[ $# -gt 0 ] && PRESETS=("$@")

needs_wine() {
  for preset in "${PRESETS[@]}"; do
    case "$preset" in win*|release) return 0 ;; esac
  done
  return 1
}

if [ -z "${QUORL_CI_IN_XVFB:-}" ]; then
  install_start=$SECONDS
  bash tools/ci/install-packages.sh || { echo "RESULT: FAILED (package installation)"; exit 1; }
  export QUORL_CI_INSTALL_SECONDS=$((SECONDS - install_start))
  # Wine must see the same display for the whole run: start it once. Without
  # -noreset the server resets whenever its last client leaves, and the
  # connections tests make during a reset fail.
  if needs_wine && [ -z "${DISPLAY:-}" ]; then
    export QUORL_CI_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash "$0" "${PRESETS[@]}"
  fi
fi

SUMMARY=()
TIMINGS=()
[ -n "${QUORL_CI_INSTALL_SECONDS:-}" ] && TIMINGS+=("$(printf '%-34s %5s s' "packages" "$QUORL_CI_INSTALL_SECONDS")")
FAILED=0
WINESERVERS=()

stop_background_work() {
  for prefix in "${WINESERVERS[@]}"; do
    WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
  done
  [ -n "${GUEST_IMAGE_PID:-}" ] && kill "$GUEST_IMAGE_PID" 2>/dev/null
  return 0
}
trap stop_background_work EXIT

can_run_32bit() { /lib/ld-linux.so.2 --version >/dev/null 2>&1; }

# Debian's wine script always picks the 32-bit loader when it is installed,
# even where the kernel cannot run it; 64-bit programs then need the 64-bit
# loader called directly. The shim folder goes first on PATH for the whole run,
# so ctest's emulator and wineboot both find it.
if needs_wine && ! can_run_32bit && [ -x /usr/lib/wine/wine64 ]; then
  shim="$ROOT/build/ci-wine64-loader"
  mkdir -p "$shim"
  for name in wine wine-stable; do
    printf '#!/bin/sh\nexport WINELOADER=/usr/lib/wine/wine64\nexec /usr/lib/wine/wine64 "$@"\n' >"$shim/$name"
    chmod +x "$shim/$name"
  done
  export PATH="$shim:$PATH"
fi

# Creates the prefix once per build folder and keeps a wineserver running for
# it, so that each test program starts in a fraction of a second.
start_wine() {
  local preset=$1 arch=$2
  export WINEPREFIX="$ROOT/build/$preset/wineprefix" WINEARCH=$arch
  export WINEDEBUG=-all,err+module WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "== $preset: creating Wine prefix"
    wineboot -i </dev/null >/dev/null 2>&1 || return 1
    wineserver -w
    # A crash must end the test, not open a debugger dialog nobody can close.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1 || return 1
    wineserver -w
  fi
  wineserver -p </dev/null >/dev/null 2>&1 || return 1
  WINESERVERS+=("$WINEPREFIX")
  wine cmd /c exit </dev/null >/dev/null 2>&1 || return 1
}

timing() {
  TIMINGS+=("$(printf '%-34s %5s s' "$1" "$2")")
}

# Runs a step of a preset and notes its time: timed PRESET STEP COMMAND...
timed() {
  local preset=$1 step=$2 start=$SECONDS
  shift 2
  "$@"
  local status=$?
  timing "$preset $step" $((SECONDS - start))
  return "$status"
}

# Adds the step times a guest log lists: guest_timings LOG LABEL_PREFIX
guest_timings() {
  local line label
  while IFS= read -r line; do
    label=${line#== time: win32 guest, }
    timing "$2${label%: *}" "${line##*: }"
  done < <(grep -E "^== time: win32 guest, " "$1" | sed 's/ s$//')
}

# The guest needs its tools and root (or sudo) to make its image.
can_run_guest() {
  command -v qemu-system-x86_64 >/dev/null && command -v debootstrap >/dev/null &&
    { [ "$(id -u)" -eq 0 ] || sudo -n true 2>/dev/null; }
}

record() {
  SUMMARY+=("$(printf '%-12s %-10s %s' "$1" "$2" "$3")")
  [ "$2" = FAIL ] && FAILED=1
  return 0
}

run_release() {
  local start=$SECONDS log=build/ci-release.log
  if [ -n "$(git status --porcelain 2>/dev/null)" ]; then
    record release SKIP "the checkout has uncommitted changes, and a release is made from a commit only"
    return
  fi
  echo "== release: make the release files twice and check them from the outside (log: $log)"
  bash tools/ci/release-check.sh >"$log" 2>&1
  local status=$?
  grep -E "^== release|^   ok|FAILED|^          " "$log"
  local line
  while IFS= read -r line; do
    line=${line#== time: }
    timing "${line%: *}" "${line##*: }"
  done < <(grep -E "^== time: (release|win32 guest)" "$log" | sed 's/ s$//')
  if [ "$status" -ne 0 ]; then
    record release FAIL "see $log"
  else
    record release OK "same checksums twice, every archive runs, $((SECONDS - start)) s"
  fi
}

run_preset() {
  local preset=$1 start=$SECONDS
  if [ "$preset" = release ]; then
    run_release
    return
  fi
  echo "== $preset: configure"
  if ! timed "$preset" configure cmake --preset "$preset" >"build/ci-$preset-configure.log" 2>&1; then
    cat "build/ci-$preset-configure.log"
    record "$preset" FAIL "configure (log: build/ci-$preset-configure.log)"
    return
  fi
  # Where the tests cannot run, everything is still built (cross builds list
  # their test cases only when ctest runs).
  local targets=()
  local runnable=1
  if [ "$preset" = win32 ] && ! can_run_32bit; then
    runnable=0
  fi
  # Test discovery may run Windows test programs during the build already.
  case "$preset" in
    win32|win64)
      if [ "$runnable" = 1 ] && ! start_wine "$preset" "$preset"; then
        record "$preset" FAIL "Wine prefix/server"
        return
      fi
      ;;
  esac
  echo "== $preset: build ${targets[*]}"
  if ! timed "$preset" build cmake --build --preset "$preset" -j "$JOBS" "${targets[@]}" >"build/ci-$preset-build.log" 2>&1; then
    grep -E -B2 -A6 "error|Error" "build/ci-$preset-build.log" | head -n 80
    record "$preset" FAIL "build (log: build/ci-$preset-build.log)"
    return
  fi
  if ! bash tools/ci/check-exports.sh "build/$preset"; then
    record "$preset" FAIL "module exports/imports"
    return
  fi
  local log="build/ci-$preset-test.log" status
  if [ "$runnable" = 0 ]; then
    if ! can_run_guest; then
      local reason="module built and checked; tests not run: this kernel cannot run 32-bit programs, and the guest needs qemu-system-x86, debootstrap and root"
      if [ "$QUORL_ALLOW_WIN32_SKIP" = 1 ]; then
        record "$preset" SKIP "$reason"
      else
        record "$preset" FAIL "$reason (QUORL_ALLOW_WIN32_SKIP=1 allows that)"
      fi
      return
    fi
    if [ -n "$GUEST_IMAGE_PID" ]; then
      local waited=$SECONDS
      wait "$GUEST_IMAGE_PID"
      status=$?
      GUEST_IMAGE_PID=
      timing "$preset waiting for the guest image" $((SECONDS - waited))
      guest_timings "$GUEST_IMAGE_LOG" "$preset (background) "
      if [ "$status" -ne 0 ]; then
        tail -n 20 "$GUEST_IMAGE_LOG"
        record "$preset" FAIL "the guest image could not be made (log: $GUEST_IMAGE_LOG)"
        return
      fi
    fi
    echo "== $preset: test in the 32-bit guest (log: $log)"
    local guest_start=$SECONDS
    bash tools/ci/win32-guest.sh >"$log" 2>&1
    status=$?
    grep -E "^== (guest|win32 guest)|tests passed|\*\*\*|^win32 guest:|FAILED" "$log"
    guest_timings "$log" "$preset "
    timing "$preset guest in all" $((SECONDS - guest_start))
  else
    echo "== $preset: test"
    local test_start=$SECONDS
    ctest --preset "$preset" --timeout "$TEST_TIMEOUT" -j "$JOBS" 2>&1 | tee "$log" | grep -E "tests passed|\*\*\*"
    status=${PIPESTATUS[0]}
    timing "$preset test" $((SECONDS - test_start))
  fi
  local tally
  tally=$(grep -E "tests passed" "$log" | tail -n 1)
  if [ "$status" -ne 0 ]; then
    grep -E "^\s+[0-9]+ - " "$log" || true
    record "$preset" FAIL "${tally:-tests did not run} (log: $log)"
  else
    record "$preset" OK "$tally, $((SECONDS - start)) s"
  fi
  case "$preset" in win*) WINEPREFIX="$ROOT/build/$preset/wineprefix" wineserver -k >/dev/null 2>&1 || true ;; esac
}

mkdir -p build
TOTAL_START=$SECONDS
# No file may include a header of a higher layer; it takes a moment, so it
# runs whatever presets were asked for.
if bash tools/ci/check-layers.sh >build/ci-layers.log 2>&1; then
  record layers OK "$(tail -n 1 build/ci-layers.log | sed 's/^== layers: //')"
else
  cat build/ci-layers.log
  record layers FAIL "includes of a higher layer (log: build/ci-layers.log)"
fi
# Making the guest image is mostly downloading and unpacking: it runs beside
# the other presets' builds, and the win32 tests wait for it.
GUEST_IMAGE_PID=
GUEST_IMAGE_LOG=build/ci-win32-guest-image.log
for preset in "${PRESETS[@]}"; do
  if { [ "$preset" = win32 ] || [ "$preset" = release ]; } && [ -z "$GUEST_IMAGE_PID" ] && ! can_run_32bit && can_run_guest; then
    bash tools/ci/win32-guest.sh --image >"$GUEST_IMAGE_LOG" 2>&1 &
    GUEST_IMAGE_PID=$!
    echo "== win32: making or checking the guest image in the background (log: $GUEST_IMAGE_LOG)"
  fi
done
for preset in "${PRESETS[@]}"; do
  run_preset "$preset"
done

echo
echo "== time per step"
printf '%s\n' "${TIMINGS[@]}"
echo "== summary ($((SECONDS - TOTAL_START)) s)"
printf '%s\n' "${SUMMARY[@]}"
if [ "$FAILED" -ne 0 ]; then
  echo "RESULT: FAILED"
  exit 1
fi
echo "RESULT: OK"
