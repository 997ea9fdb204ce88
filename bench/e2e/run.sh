#!/bin/sh
# Usage: bench/e2e/run.sh [REPEAT]
#
# End-to-end figures, printed as tables:
#  1. catalogue download of a ~60 MB content.db (46,000 generated songs) over
#     loopback: the client library against vyn-devsim, pumped like the device
#     adapter (50 ms timer) and continuously, beside a plain socket copy of
#     the same bytes into a file in the same run (REPEAT runs each, default 5,
#     medians);
#  2. the program's start to "Ready" against vyn-devsim on a virtual X server:
#     first start (download and index build) and second start (index cache)
#     for 30,000, 60,000 and 100,000 songs, with the program's peak resident
#     memory.
# Everything runs inside a private network namespace with only loopback up.
set -eu
cd "$(dirname "$0")/../.."
ROOT=$(pwd)
REPEAT=${1:-5}
BUILD="$ROOT/build/bench-e2e"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$BUILD" -j 2 --target vyn-bench-download vyn-bench-startup vyn-devsim vynmanager
DEVSIM="$BUILD/tools/devsim/vyn-devsim"
"$DEVSIM" --generate 46000 --out "$WORK/cat46k" > /dev/null

inner="ip link set lo up
'$DEVSIM' --bind 127.0.0.160 --data '$WORK/cat46k' > '$WORK/devsim.out' 2>&1 < /dev/null &
D=\$!
i=0
until grep -q '^listening' '$WORK/devsim.out'; do
    i=\$((i + 1)); [ \$i -gt 300 ] && exit 1; sleep 0.1
done
status=0
'$BUILD/bench/e2e/vyn-bench-download' --device 127.0.0.160 --catalogue '$WORK/cat46k/content.db' \
    --work '$WORK' --repeat $REPEAT || status=\$?
kill \$D; wait \$D 2>/dev/null
[ \$status -eq 0 ] || exit \$status
echo
mkdir -p '$WORK/start'
'$BUILD/bench/e2e/vyn-bench-startup' --device 127.0.0.160 --work '$WORK/start' 30000 60000 100000"
if [ "$(id -u)" -eq 0 ]; then
    unshare -n sh -c "$inner"
else
    unshare -rn sh -c "$inner"
fi
