#!/bin/sh
# Builds VYN Manager and starts it against a simulated device on 127.0.0.1,
# with a data folder of its own under run-data/, so nothing here ever talks
# to a real network or touches your own settings.  The simulated device is
# stopped when the program exits.
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD="$ROOT/build/run"
DATA="$ROOT/run-data"

sh scripts/install-deps.sh
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVYN_BUILD_TESTS=OFF
cmake --build "$BUILD" -j "$(nproc 2>/dev/null || echo 2)" --target vynmanager vyn-devsim

# The program's data folder is "$XDG_DATA_HOME/VYN Manager"; its settings
# store points it at the simulated device.
mkdir -p "$DATA/device" "$DATA/home/VYN Manager"
INI="$DATA/home/VYN Manager/ip.ini"
if [ -f "$INI" ] && grep -q '^\[net\]' "$INI"; then
    sed -i '/^\[net\]/,/^\[/ s/^ip=.*/ip=127.0.0.1/' "$INI"
else
    printf '\n[net]\nip=127.0.0.1\n' >> "$INI"
fi

# The device takes control commands on its standard input; a pipe that is
# never written keeps it waiting for them.
mkfifo "$DATA/devsim.in" 2>/dev/null || true
"$BUILD/tools/devsim/vyn-devsim" --bind 127.0.0.1 --data "$DATA/device" \
    --log "$DATA/devsim.log" < "$DATA/devsim.in" > "$DATA/devsim.out" 2>&1 &
DEVSIM=$!
exec 3> "$DATA/devsim.in"
stopped=0
stop_devsim() {
    [ "$stopped" = 1 ] && return
    stopped=1
    { echo quit >&3; } 2>/dev/null || true
    exec 3>&-
    sleep 1
    kill "$DEVSIM" 2>/dev/null || true
    wait "$DEVSIM" 2>/dev/null || true
}
trap stop_devsim EXIT
trap 'stop_devsim; exit 130' INT TERM

# A first start generates the catalogue of 30,000 songs; wait until the
# device listens.
i=0
until grep -q '^listening' "$DATA/devsim.out" 2>/dev/null; do
    i=$((i + 1))
    if [ "$i" -gt 600 ] || ! kill -0 "$DEVSIM" 2>/dev/null; then
        echo "The simulated device did not start; see $DATA/devsim.out" >&2
        exit 1
    fi
    sleep 0.1
done

status=0
XDG_DATA_HOME="$DATA/home" "$BUILD/app/vynmanager" "$@" || status=$?
exit "$status"
