#!/bin/sh
# Runs a test program as an unprivileged user when started as root: folder
# permissions do not stop root, so tests of places a user cannot write would
# prove nothing. The program, and the module QUORL_TEST_MODULE names, are
# copied into a fresh folder that user can read, as the build folder may be
# out of its reach. Started by any other user, the program simply runs.
# Usage: run-as-user.sh PROGRAM [ARGUMENT...]
set -eu
program=$1
shift
if [ "$(id -u)" != 0 ]; then
    exec "$program" "$@"
fi
folder=$(mktemp -d /tmp/quorl-as-user.XXXXXX)
trap 'rm -rf "$folder"' EXIT
cp "$program" "$folder/"
if [ -n "${QUORL_TEST_MODULE:-}" ]; then
    cp "$QUORL_TEST_MODULE" "$folder/"
    QUORL_TEST_MODULE=$folder/$(basename "$QUORL_TEST_MODULE")
    export QUORL_TEST_MODULE
fi
chmod -R a+rX "$folder"
status=0
cd /tmp
TMPDIR=/tmp HOME=/nonexistent setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
    "$folder/$(basename "$program")" "$@" || status=$?
exit "$status"
