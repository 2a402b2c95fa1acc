#!/usr/bin/env bash
# Runs the win32 preset's tests where this machine's kernel cannot run 32-bit
# programs: inside a software-emulated Debian guest whose kernel can, with
# 32-bit Wine. The guest boots once, with the source tree (and the build tree
# inside it) shared in at the same path, and runs:
#   - ctest --preset win32, inside Xvfb, with a persistent wineserver;
#   - quorl-host.exe info, validate and render --demo on the built Quorl.dll.
# Exits with ctest's status (or the first failing quorl-host step's), and
# prints ctest's summary line. build/win32 must have been built already.
#
#   bash tools/ci/win32-guest.sh           make or reuse the image, run the tests
#   bash tools/ci/win32-guest.sh -R Stack  the same, passing arguments to ctest
#   bash tools/ci/win32-guest.sh --image   only make sure the image is ready
#   bash tools/ci/win32-guest.sh --unpacked DIR
#                                          no ctest: run quorl-host.exe from DIR
#                                          (an unpacked release archive inside
#                                          the source tree) on DIR's Quorl.dll
#
# The guest image is made from Debian's registry only (debootstrap from the
# mirror this machine uses) and cached, keyed by its recipe, in
#   QUORL_GUEST_CACHE    default /var/cache/quorl/win32-guest
# Limits (seconds): QUORL_GUEST_BUILD_TIMEOUT for making the image (default
# 1500), QUORL_GUEST_TIMEOUT for the whole test boot (default 1500),
# QUORL_GUEST_STEP_TIMEOUT for any one step of a boot other than ctest and the
# Wine prefix (default 300: a guest that stops booting fails within minutes).
# Under emulation every test takes about 30 times as long as on the host: a
# test without a limit of its own gets QUORL_GUEST_TEST_TIMEOUT (default 1200).
# QUORL_GUEST_MEMORY sets the guest's memory in MB (default 4096).
# Needs root (or sudo) to make the image; one guest runs at a time per cache.
set -u -o pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=$ROOT/build/win32
CACHE=${QUORL_GUEST_CACHE:-/var/cache/quorl/win32-guest}
BUILD_TIMEOUT=${QUORL_GUEST_BUILD_TIMEOUT:-1500}
RUN_TIMEOUT=${QUORL_GUEST_TIMEOUT:-1500}
STEP_TIMEOUT=${QUORL_GUEST_STEP_TIMEOUT:-300}
TEST_TIMEOUT=${QUORL_GUEST_TEST_TIMEOUT:-1200}
MEMORY=${QUORL_GUEST_MEMORY:-4096}
# Emulated processors beyond the host's cores only slow each other down.
CPUS=$(nproc 2>/dev/null || echo 2)
[ "$CPUS" -le 4 ] || CPUS=4
SUITE=bookworm
PREFIX_IN_IMAGE=/opt/quorl/wineprefix

# Recommends stay off to keep the image small; the X libraries Wine's display
# driver loads at run time and Wine's fonts are named instead.
GUEST_PACKAGES=(
  linux-image-amd64 kmod
  wine wine32:i386 cmake xvfb xauth xdotool
  fonts-wine fonts-liberation
  libxrender1:i386 libxcursor1:i386 libxi6:i386 libxrandr2:i386 libxinerama1:i386
  libxcomposite1:i386 libxfixes3:i386 libxxf86vm1:i386
)

# PID 1 of the guest: mounts what every job needs, runs the job found on the
# job share, powers off. The job itself comes from this script at each boot.
GUEST_INIT='#!/bin/sh
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
# The initrd has mounted some of these already.
mount -t proc proc /proc 2>/dev/null
mount -t sysfs sysfs /sys 2>/dev/null
mount -t devtmpfs devtmpfs /dev 2>/dev/null
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts 2>/dev/null
mount -t tmpfs tmpfs /dev/shm
mount -t tmpfs tmpfs /tmp
mount -t tmpfs tmpfs /run 2>/dev/null
hostname quorl-guest
modprobe 9pnet_virtio
modprobe 9p
mkdir -p /quorl-job
if mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144 quorljob /quorl-job; then
  bash /quorl-job/job.sh </dev/null >/dev/console 2>&1
else
  echo "guest: the job share did not mount" >/dev/console
fi
sync
mount -o remount,ro / 2>/dev/null
echo o >/proc/sysrq-trigger
sleep 30
'

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

TIMINGS=()
STEP_START=$SECONDS
STEP_NAME=
begin_step() {
  STEP_NAME=$1
  STEP_START=$SECONDS
}
end_step() {
  TIMINGS+=("== time: win32 guest, $STEP_NAME${1:+ ($1)}: $((SECONDS - STEP_START)) s")
}
print_timings() { [ ${#TIMINGS[@]} -eq 0 ] || printf '%s\n' "${TIMINGS[@]}"; }

JOB=
MOUNTED=()
cleanup() {
  local m
  for ((m = ${#MOUNTED[@]} - 1; m >= 0; m--)); do
    as_root umount -l "${MOUNTED[m]}" 2>/dev/null
  done
  [ -n "$JOB" ] && rm -rf "$JOB"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

die() {
  echo "win32 guest: $*" >&2
  print_timings
  exit 1
}

for tool in qemu-system-x86_64 debootstrap mkfs.ext4 flock timeout; do
  command -v "$tool" >/dev/null || die "$tool is not installed (tools/ci/install-packages.sh installs it)"
done
IMAGE_ONLY=0
CTEST_ARGS=()
UNPACKED=
if [ "${1:-}" = --image ]; then
  IMAGE_ONLY=1
elif [ "${1:-}" = --unpacked ]; then
  [ $# -eq 2 ] && [ -f "$2/Quorl.dll" ] && [ -f "$2/quorl-host.exe" ] || die "--unpacked needs a folder with Quorl.dll and quorl-host.exe"
  UNPACKED=$(cd "$2" && pwd)
  case "$UNPACKED/" in "$ROOT"/*) ;; *) die "--unpacked: $UNPACKED is not inside $ROOT, which is all the guest sees" ;; esac
else
  CTEST_ARGS=("$@")
fi
if [ "$IMAGE_ONLY" = 0 ] && [ -z "$UNPACKED" ] && { [ ! -f "$BUILD/Quorl.dll" ] || [ ! -f "$BUILD/CTestTestfile.cmake" ]; }; then
  die "no win32 build in $BUILD: build the win32 preset first"
fi

mirror=$(bash "$ROOT/tools/ci/debian-mirror.sh" "$SUITE" | awk '$3 == "main" {print $1; exit}')
[ -n "$mirror" ] || die "no Debian mirror for $SUITE main is configured on this machine"

as_root mkdir -p "$CACHE" || die "cannot create the cache folder $CACHE"
as_root chmod 0755 "$CACHE"
# One guest at a time: the emulation takes every core it is given.
# (exec's redirections stay for the rest of the script: no 2> here.)
exec 8>>"$CACHE/.lock" || die "cannot open $CACHE/.lock"
if ! flock -n 8; then
  echo "== win32 guest: waiting for the other guest run to finish"
  flock -w "$((BUILD_TIMEOUT + RUN_TIMEOUT))" 8 || die "another guest run kept $CACHE/.lock too long"
fi

# The job share: job.sh and what the guest reports back (step, status, logs).
JOB=$(mktemp -d /tmp/quorl-guest-job.XXXXXX) || die "cannot make a job folder"
chmod 0777 "$JOB"

# How long one step of a boot may take: the step names come from the jobs.
step_limit() {
  case "$1" in
    ctest*) echo "$RUN_TIMEOUT" ;;
    "creating the Wine prefix") echo "$((STEP_TIMEOUT * 3))" ;;
    *) echo "$STEP_TIMEOUT" ;;
  esac
}

# Stops the guest when its current step (the job writes it to the job share)
# has run past its limit, and notes which step that was.
watch_steps() {
  local step changed limit pid
  while sleep 5; do
    step=$(cat "$JOB/step" 2>/dev/null) && changed=$(stat -c %Y "$JOB/step" 2>/dev/null) || continue
    limit=$(step_limit "$step")
    [ $(($(date +%s) - changed)) -gt "$limit" ] || continue
    echo "the step '$step' did not finish within $limit s" >"$JOB/stuck"
    pid=$(cat "$JOB/qemu.pid" 2>/dev/null) && as_root kill "$pid" 2>/dev/null
    return 0
  done
}

# Boots the image once. $1: the image folder, $2: limit in seconds,
# $3: "snapshot" to throw away what the guest writes, $4: what to call the boot.
boot() {
  local image=$1 limit=$2 mode=$3 what=$4 drive
  drive="file=$image/disk.img,if=virtio,format=raw"
  [ "$mode" = snapshot ] && drive+=",snapshot=on"
  rm -f "$JOB/status" "$JOB/step" "$JOB/stuck" "$JOB/qemu.pid"
  echo "booting (kernel and guest start-up)" >"$JOB/step"
  local run=()
  [ "$mode" = snapshot ] || run=(as_root)
  watch_steps &
  local watcher=$!
  # Without -smap: QEMU 7.2's emulated SMAP makes every 32-bit process oops.
  "${run[@]}" timeout -k 15 "$limit" qemu-system-x86_64 \
    -machine q35 -accel tcg,thread=multi -cpu max,-smap -smp "$CPUS" -m "$MEMORY" \
    -display none -monitor none -serial stdio -no-reboot -nic none -pidfile "$JOB/qemu.pid" \
    -kernel "$image/vmlinuz" -initrd "$image/initrd.img" \
    -append "root=/dev/vda rootfstype=ext4 rw console=ttyS0 quiet loglevel=3 panic=-1 init=/opt/quorl/guest-init" \
    -drive "$drive" \
    -virtfs "local,path=$JOB,mount_tag=quorljob,security_model=none" \
    -virtfs "local,path=$ROOT,mount_tag=quorlsrc,security_model=none" \
    </dev/null 2>&1 | sed -u 's/\r$//' | tee "$JOB/console.log"
  local qemu=${PIPESTATUS[0]}
  kill "$watcher" 2>/dev/null
  wait "$watcher" 2>/dev/null
  if [ -s "$JOB/stuck" ]; then
    echo "win32 guest: $what stopped: $(cat "$JOB/stuck")" >&2
    return 124
  fi
  if [ "$qemu" -eq 124 ] || [ "$qemu" -eq 137 ]; then
    echo "win32 guest: $what timed out after $limit s, during step: $(cat "$JOB/step" 2>/dev/null)" >&2
    return 124
  fi
  if [ ! -s "$JOB/status" ]; then
    echo "win32 guest: $what ended without a result (qemu status $qemu), during step: $(cat "$JOB/step" 2>/dev/null)" >&2
    return 1
  fi
  return "$(cat "$JOB/status")"
}

# The helpers every job starts with: step markers the host can read after a
# timeout, and a line per step with its time.
job_header() {
  cat <<'EOF'
set -u
export HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin TERM=dumb
step() {
  [ -n "${STEP:-}" ] && echo "== time: win32 guest, $STEP: $((SECONDS - STEP_START)) s"
  STEP=$1 STEP_START=$SECONDS
  [ -n "$1" ] && echo "$1" >/quorl-job/step && echo "== guest: $1"
  return 0
}
finish() { step ""; sync; echo "$1" >/quorl-job/status; exit "$1"; }
EOF
}

image_complete() {
  local file size
  [ -f "$1/complete" ] || return 1
  while read -r file size; do
    [ "$(stat -c %s "$1/$file" 2>/dev/null)" = "$size" ] || return 1
  done <"$1/complete"
}

# The image build as a whole has a limit; each step gets what is left of it.
left() {
  local rest=$((BUILD_DEADLINE - SECONDS))
  [ "$rest" -gt 0 ] || rest=1
  echo "$rest"
}

# Packages this machine has fetched already are offered to the image's
# installers, as hard links (nothing is copied); debootstrap and apt check
# each against the mirror's signed index and fetch whatever does not match.
offer_local_packages() {
  as_root mkdir -p "$1/var/cache/apt/archives/partial" &&
    as_root find /var/cache/apt/archives -maxdepth 1 -name '*.deb' \
      -exec cp -l -t "$1/var/cache/apt/archives/" {} + 2>/dev/null
  return 0
}

build_image() {
  local work=$CACHE/.build root log
  as_root rm -rf "$work" || return 1
  as_root mkdir -p "$work/root" || return 1
  root=$work/root
  log=$work/build.log
  as_root touch "$log" && as_root chmod 0666 "$log"

  echo "== win32 guest: making the image from $mirror (log: $log)"
  begin_step "image: debootstrap"
  offer_local_packages "$root"
  as_root timeout "$(left)" debootstrap --variant=minbase --arch=amd64 "$SUITE" "$root" "$mirror" >>"$log" 2>&1 ||
    { tail -n 20 "$log"; echo "win32 guest: debootstrap failed" >&2; return 1; }
  end_step

  begin_step "image: packages"
  offer_local_packages "$root"
  local m
  for m in proc sys dev; do
    as_root mount --bind "/$m" "$root/$m" && MOUNTED+=("$root/$m") || return 1
  done
  # Nothing starts services in the image while it is being made.
  printf '#!/bin/sh\nexit 101\n' | as_root tee "$root/usr/sbin/policy-rc.d" >/dev/null
  as_root chmod +x "$root/usr/sbin/policy-rc.d"
  as_root timeout "$(left)" chroot "$root" /bin/sh -c "
      set -e
      export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
      dpkg --add-architecture i386
      apt-get -q update
      # The initrd needs only what mounts the root and the shares: made once,
      # small, when the kernel is installed.
      apt-get -q install -y --no-install-recommends initramfs-tools
      echo MODULES=list >/etc/initramfs-tools/conf.d/quorl-guest
      printf '%s\n' virtio_pci virtio_blk ext4 9pnet_virtio 9p >>/etc/initramfs-tools/modules
      apt-get -q install -y --no-install-recommends ${GUEST_PACKAGES[*]}
      apt-get clean
      rm -rf /var/lib/apt/lists/*" >>"$log" 2>&1 ||
    { tail -n 30 "$log"; echo "win32 guest: installing the packages in the image failed" >&2; return 1; }
  for ((m = ${#MOUNTED[@]} - 1; m >= 0; m--)); do as_root umount "${MOUNTED[m]}" || return 1; done
  MOUNTED=()
  as_root rm -f "$root/usr/sbin/policy-rc.d"
  as_root mkdir -p "$root/opt/quorl"
  printf '%s' "$GUEST_INIT" | as_root tee "$root/opt/quorl/guest-init" >/dev/null
  as_root chmod 0755 "$root/opt/quorl/guest-init"
  local kernel initrd
  kernel=$(ls "$root"/boot/vmlinuz-* 2>/dev/null | head -n 1)
  initrd=$(ls "$root"/boot/initrd.img-* 2>/dev/null | head -n 1)
  [ -n "$kernel" ] && [ -n "$initrd" ] && as_root cp "$kernel" "$work/vmlinuz" && as_root cp "$initrd" "$work/initrd.img" ||
    { echo "win32 guest: the image has no kernel or initrd" >&2; return 1; }
  end_step

  begin_step "image: file system"
  # Room for the Wine prefix and for what the tests write.
  local megabytes
  megabytes=$(($(as_root du -sm "$root" | cut -f1) + 2560))
  as_root timeout "$(left)" mkfs.ext4 -q -F -L quorl-guest -d "$root" "$work/disk.img" "${megabytes}M" >>"$log" 2>&1 ||
    { tail -n 10 "$log"; echo "win32 guest: making the file system failed" >&2; return 1; }
  as_root rm -rf "$root"
  end_step

  # Making a 32-bit Wine prefix takes a minute under emulation: once, here.
  begin_step "image: Wine prefix (first boot)"
  { job_header; cat <<EOF
step "creating the Wine prefix"
export WINEPREFIX=$PREFIX_IN_IMAGE WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p /opt/quorl
xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
  wineboot -i </dev/null >/quorl-job/wineboot.log 2>&1 && wineserver -w &&
  wine reg add "HKCU\\Software\\Wine\\WineDbg" /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >>/quorl-job/wineboot.log 2>&1 &&
  wineserver -w'
status=\$?
[ -f $PREFIX_IN_IMAGE/system.reg ] || status=1
[ "\$status" -eq 0 ] || cat /quorl-job/wineboot.log
finish "\$status"
EOF
  } >"$JOB/job.sh"
  as_root chmod 0644 "$work/disk.img"
  boot "$work" "$(left)" write "the image's first boot" || { echo "win32 guest: making the Wine prefix failed" >&2; return 1; }
  end_step

  (cd "$work" && for f in disk.img vmlinuz initrd.img; do echo "$f $(stat -c %s "$f")"; done) >"$JOB/complete" &&
    as_root cp "$JOB/complete" "$work/complete" || return 1
  as_root rm -rf "$IMAGE" && as_root mv "$work" "$IMAGE" || return 1
  # Images of other recipes are of no further use.
  local other
  for other in "$CACHE"/*; do
    [ -d "$other" ] && [ "$other" != "$IMAGE" ] && as_root rm -rf "$other"
  done
  return 0
}

# The image's key: its package list and everything that goes into making it.
key=$(printf '%s\n' "$SUITE" "$mirror" "${GUEST_PACKAGES[*]}" "$PREFIX_IN_IMAGE" "$GUEST_INIT" "$(declare -f build_image offer_local_packages)" |
      sha256sum | cut -c1-16)
IMAGE=$CACHE/$key

begin_step "image"
if image_complete "$IMAGE"; then
  echo "== win32 guest: using the cached image $IMAGE"
  end_step cached
else
  [ -d "$IMAGE" ] && echo "== win32 guest: the cached image in $IMAGE is incomplete; making it again"
  image_start=$SECONDS
  BUILD_DEADLINE=$((SECONDS + BUILD_TIMEOUT))
  build_image || die "making the guest image failed (step: $STEP_NAME; limit for the whole image: $BUILD_TIMEOUT s)"
  TIMINGS+=("== time: win32 guest, image built: $((SECONDS - image_start)) s")
fi

if [ "$IMAGE_ONLY" = 1 ]; then
  print_timings
  exit 0
fi

# Inside the guest: the preset's prefix path is the image's ready prefix.
mkdir -p "$BUILD/wineprefix" || die "cannot create $BUILD/wineprefix"
to_windows() { local p=$1; echo "Z:${p//\//\\}"; }
CTEST_EXTRA=
[ ${#CTEST_ARGS[@]} -eq 0 ] || CTEST_EXTRA=$(printf '%q ' "${CTEST_ARGS[@]}")
# What the guest runs: the build's tests and tool, or an unpacked archive's tool.
if [ -n "$UNPACKED" ]; then
  HOST_EXE=$UNPACKED/quorl-host.exe MODULE=$UNPACKED/Quorl.dll OUTPUT=$UNPACKED/check
  # The panel too, as a user would open it (the tests open it in a build).
  EDIT_STEP="host edit edit '$(to_windows "$MODULE")' --screenshot '$(to_windows "$OUTPUT-panel.png")' --after 3000"
  CTEST_STEP="status=0"
  # The build's tests validate this module's code at length already.
  VALIDATE_CYCLES=5
else
  HOST_EXE=$BUILD/tools/host/quorl-host.exe MODULE=$BUILD/Quorl.dll OUTPUT=$BUILD/ci-guest
  EDIT_STEP=
  VALIDATE_CYCLES=20
  CTEST_STEP="step \"ctest --preset win32\"
cd \"$ROOT\" || finish 1
ctest --preset win32 --timeout $TEST_TIMEOUT -j $CPUS --output-log /quorl-job/ctest.log $CTEST_EXTRA</dev/null >/dev/console 2>&1
status=\$?"
fi
{ job_header; cat <<EOF
step "mounting the sources"
# cache=loose: without the page cache a read longer than the transfer size
# comes back short, and Wine, reading a program's sections at once, runs code
# pages that stayed zero. Nothing on the host changes the tree during the boot.
mkdir -p "$ROOT" && mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144,cache=loose quorlsrc "$ROOT" || finish 1
mount --bind $PREFIX_IN_IMAGE "$BUILD/wineprefix" || finish 1
step "starting the display"
xvfb-run -a -s "-screen 0 1024x768x24" bash /quorl-job/in-display.sh
[ -s /quorl-job/status ] || { echo "guest: the display session ended without a result"; finish 1; }
EOF
} >"$JOB/job.sh"
# Wine's output never goes through a pipe or \$(...) here: with a persistent
# wineserver the reader would never see the end.
{ job_header; cat <<EOF
export WINEPREFIX="$BUILD/wineprefix" WINEARCH=win32 WINEDEBUG=-all,err+module WINEDLLOVERRIDES="mscoree,mshtml="
step "starting Wine"
wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1
$CTEST_STEP
host() {
  local name=\$1
  shift
  step "quorl-host \$name"
  wine '$HOST_EXE' "\$@" </dev/null >/quorl-job/host.log 2>&1
  local result=\$?
  cat /quorl-job/host.log
  [ "\$result" -eq 0 ] || echo "quorl-host \$name: FAILED (exit status \$result)"
  [ "\$status" -ne 0 ] || status=\$result
}
host version --version
host info info '$(to_windows "$MODULE")'
# The test suite validates at full length already.
host validate validate '$(to_windows "$MODULE")' --cycles $VALIDATE_CYCLES
host render render '$(to_windows "$MODULE")' --demo '$(to_windows "$OUTPUT-demo.wav")' --tail 1
$EDIT_STEP
step "stopping Wine"
wineserver -k </dev/null >/dev/null 2>&1
finish "\$status"
EOF
} >"$JOB/in-display.sh"

begin_step "test boot"
boot "$IMAGE" "$RUN_TIMEOUT" snapshot "the test boot"
status=$?
end_step
echo
grep -E "tests passed" "$JOB/ctest.log" 2>/dev/null | tail -n 1
sed -n '/The following tests FAILED/,$p' "$JOB/ctest.log" 2>/dev/null
print_timings
exit "$status"
