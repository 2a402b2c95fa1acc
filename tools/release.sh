#!/usr/bin/env bash
# Makes the release files of this commit in dist/:
#   Quorl-VERSION-windows-x86.zip  Quorl-VERSION-windows-x64.zip
#   Quorl-VERSION-linux-x86_64.tar.gz  quorl_VERSION_amd64.deb  SHA256SUMS
#
#   bash tools/release.sh              build the three systems in release mode,
#                                      run their tests, then pack
#   bash tools/release.sh --no-tests   build only what ships, then pack
#
# The version comes from cmake/QuorlVersion.cmake. The files are reproducible:
# every date inside them is the commit's date (SOURCE_DATE_EPOCH), and two runs
# of one commit in different folders give the same bytes. A checkout with
# uncommitted changes is refused: its files would claim a version they are not.
# The files appear in dist/ only when all of them are made; a failed run leaves
# dist/ as it was.
set -eu -o pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"

# What ships, by the names the build gives it.
PRESETS=(linux win32 win64)
SHIP_TARGETS=(Quorl quorl-host)
# Linux ships the LV2 bundle as well.
LINUX_TARGETS=(quorl_lv2)
JOBS=$(nproc 2>/dev/null || echo 2)

run_tests=1
for arg in "$@"; do
  case "$arg" in
    --no-tests) run_tests=0 ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "release: unknown argument '$arg' (see --help)" >&2; exit 2 ;;
  esac
done

fail() {
  echo "release: $*" >&2
  exit 1
}

git rev-parse --git-dir >/dev/null 2>&1 || fail "$ROOT is not a git checkout"
if [ -n "$(git status --porcelain)" ]; then
  git status --short >&2
  fail "the checkout has uncommitted changes: commit or stash them first (a release is made from a commit only)"
fi

VERSION=$(sed -n 's/^set(QUORL_VERSION \([^) ]*\))$/\1/p' cmake/QuorlVersion.cmake)
RELEASE_DATE=$(sed -n 's/^set(QUORL_RELEASE_DATE \([^) ]*\))$/\1/p' cmake/QuorlVersion.cmake)
[ -n "$VERSION" ] && [ -n "$RELEASE_DATE" ] || fail "no version or release date in cmake/QuorlVersion.cmake"
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C
umask 022
echo "== release: Quorl $VERSION ($RELEASE_DATE), commit $(git rev-parse --short HEAD), dated $(date -u -d "@$SOURCE_DATE_EPOCH" '+%F %T') UTC"

start=$SECONDS
bash tools/ci/install-packages.sh
if [ "$run_tests" = 1 ]; then
  bash tools/ci/test-all.sh "${PRESETS[@]}" || fail "the tests failed: nothing was packed"
fi
mkdir -p build
for preset in "${PRESETS[@]}"; do
  targets=("${SHIP_TARGETS[@]}")
  [ "$preset" = linux ] && targets+=("${LINUX_TARGETS[@]}")
  echo "== release: building $preset (${targets[*]})"
  log=build/release-$preset.log
  { cmake --preset "$preset" && cmake --build --preset "$preset" -j "$JOBS" --target "${targets[@]}"; } >"$log" 2>&1 ||
    { tail -n 40 "$log"; fail "building $preset failed (log: $log)"; }
  bash tools/ci/check-exports.sh "build/$preset" || fail "the $preset module exports or imports the wrong symbols"
done
echo "== release: built in $((SECONDS - start)) s"

mkdir -p dist
STAGE=$(mktemp -d "$ROOT/dist/.release.XXXXXX")
trap 'rm -rf "$STAGE"' EXIT
trap 'exit 130' INT TERM

# The program file of quorl-host in a build folder.
host_program() {
  find "build/$1" -type f -name "$2" -not -path '*/CMakeFiles/*' | sort | head -n 1
}

# copy_stripped TOOL_PREFIX SOURCE TARGET MODE: the shipped copy, without the
# symbol tables a user does not need.
copy_stripped() {
  "${1}strip" --strip-unneeded --remove-section=.comment -o "$3" "$2"
  chmod "$4" "$3"
}

# The DLLs a Windows program loads from its own folder: those it imports that
# are not Windows' own (the same list check-exports.sh keeps to).
private_dlls() {
  objdump -p "$1" | awk '/DLL Name:/{print $3}' |
    grep -viE '^(kernel32|msvcrt|user32|gdi32|ole32|oleaut32|advapi32|shell32|comdlg32|msimg32|ws2_32|api-ms-win-.*)\.dll$' || true
}

# fill_common FOLDER INSTALL_TEMPLATE BITS OTHER_NOTE
fill_common() {
  sed -e "s|@VERSION@|$VERSION|g" -e "s|@DATE@|$RELEASE_DATE|g" -e "s|@BITS@|${3:-}|g" -e "s|@OTHER_NOTE@|${4:-}|g" \
    "tools/release/$2" >"$1/INSTALL.txt"
  install -m 0644 LICENSE THIRD-PARTY-NOTICES "$1/"
}

# The version the built tool reports must be the one being packed.
reported=$("$(host_program linux quorl-host)" --version)
case "$reported" in
  "quorl-host $VERSION ("*) ;;
  *) fail "the build reports '$reported', not version $VERSION" ;;
esac

echo "== release: packing"
name=Quorl-$VERSION-linux-x86_64
mkdir -p "$STAGE/$name"
copy_stripped "" build/linux/Quorl.so "$STAGE/$name/Quorl.so" 0644
copy_stripped "" "$(host_program linux quorl-host)" "$STAGE/$name/quorl-host" 0755
# The bundle's own files only: a test run may have left a map file beside them.
copy_lv2_bundle() {
  mkdir -p "$1/Quorl.lv2"
  install -m 0644 build/linux/Quorl.lv2/manifest.ttl build/linux/Quorl.lv2/Quorl.ttl "$1/Quorl.lv2/"
  for binary in Quorl.so Quorl_ui.so; do
    copy_stripped "" "build/linux/Quorl.lv2/$binary" "$1/Quorl.lv2/$binary" 0644
  done
}
copy_lv2_bundle "$STAGE/$name"
linux_bundle=$STAGE/$name/Quorl.lv2
fill_common "$STAGE/$name" INSTALL-linux.txt
tar --sort=name --format=gnu --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
  -C "$STAGE" -cf - "$name" | gzip -9n >"$STAGE/$name.tar.gz"

for bits in 32 64; do
  if [ "$bits" = 32 ]; then
    preset=win32 arch=x86 tools=i686-w64-mingw32- other="For a 64-bit host, take the x64 archive."
  else
    preset=win64 arch=x64 tools=x86_64-w64-mingw32- other="For a 32-bit host, take the x86 archive."
  fi
  name=Quorl-$VERSION-windows-$arch
  mkdir -p "$STAGE/$name"
  copy_stripped "$tools" "build/$preset/Quorl.dll" "$STAGE/$name/Quorl.dll" 0755
  host=$(host_program "$preset" quorl-host.exe)
  copy_stripped "$tools" "$host" "$STAGE/$name/quorl-host.exe" 0755
  for dll in $(private_dlls "$host"); do
    [ -f "$(dirname "$host")/$dll" ] || fail "quorl-host.exe needs $dll, which is not beside it in build/$preset"
    copy_stripped "$tools" "$(dirname "$host")/$dll" "$STAGE/$name/$dll" 0755
  done
  fill_common "$STAGE/$name" INSTALL-windows.txt "$bits" "$other"
  # Windows readers expect CR LF in text files.
  for text in INSTALL.txt LICENSE THIRD-PARTY-NOTICES; do
    sed -i 's/$/\r/' "$STAGE/$name/$text"
  done
  python3 tools/release/make_zip.py "$STAGE/$name.zip" "$STAGE/$name"
done

bash tools/release/make_deb.sh "$VERSION" build/linux/Quorl.so "$(host_program linux quorl-host)" "$linux_bundle" "$STAGE"

(cd "$STAGE" && sha256sum -- *.zip *.tar.gz *.deb >SHA256SUMS)
# SHA256SUMS goes last: while it is missing, dist/ holds no finished release.
rm -f dist/SHA256SUMS
files=$(cd "$STAGE" && ls -- *.zip *.tar.gz *.deb)
for file in $files SHA256SUMS; do
  mv -f "$STAGE/$file" "dist/$file"
done
files="$files SHA256SUMS"
echo "== release: done in $((SECONDS - start)) s"
(cd dist && ls -l $files && cat SHA256SUMS)
