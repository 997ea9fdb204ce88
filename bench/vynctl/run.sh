#!/bin/sh
# Usage: bench/vynctl/run.sh [BUILD] [SECONDS]
#
# What waiting costs vynctl: `vynctl status` against a device that takes the
# connection and never answers (vyn-devsim --mute-handshake), with a timeout
# of SECONDS (default 10).  Prints the wall time and the CPU time (user and
# system) that vynctl alone spent until it gave up.  A wait that sleeps costs
# next to nothing; one that spins costs about its whole length.
#
# Everything runs inside a private network namespace with only loopback up;
# the device listens on 127.0.0.171.
set -eu

if [ "${1:-}" = "--inside" ]; then
    DEVSIM=$2 VYNCTL=$3 WORK=$4 WAIT=$5
    ip link set lo up
    "$DEVSIM" --bind 127.0.0.171 --songs 100 --data "$WORK/device" --mute-handshake \
        > "$WORK/devsim.out" 2>&1 < /dev/null &
    device=$!
    i=0
    until grep -qs '^listening' "$WORK/devsim.out"; do
        i=$((i + 1)); [ $i -gt 300 ] && exit 1; sleep 0.1
    done
    start=$(date +%s.%N)
    # In a subshell of its own, whose children are vynctl alone: the second
    # line of `times` is their user and system time.
    cpu=$( (
        "$VYNCTL" --host 127.0.0.171 --data "$WORK/client" --timeout "$WAIT" status \
            > /dev/null 2> "$WORK/vynctl.err" || echo $? > "$WORK/code"
        times
    ) | sed -n 2p)
    end=$(date +%s.%N)
    kill $device
    wait $device 2> /dev/null || true
    echo "vynctl status, mute device, --timeout $WAIT: exit $(cat "$WORK/code" 2> /dev/null || echo 0)"
    echo "  wall: $(echo "$end - $start" | bc) s"
    echo "  CPU of vynctl (user, system): $cpu"
    echo "  vynctl said: $(cat "$WORK/vynctl.err")"
    exit 0
fi

cd "$(dirname "$0")/../.."
ROOT=$(pwd)
BUILD=${1:-"$ROOT/build/dev"}
WAIT=${2:-10}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

cmake --build "$BUILD" -j 2 --target vynctl vyn-devsim > /dev/null
set -- "$ROOT/bench/vynctl/run.sh" --inside "$BUILD/tools/devsim/vyn-devsim" \
    "$BUILD/tools/vynctl/vynctl" "$WORK" "$WAIT"
if [ "$(id -u)" -eq 0 ]; then
    unshare -n sh "$@"
else
    unshare -r -n sh "$@"
fi
