#!/bin/sh
# Renders the icon set's vector sources into the PNG files the scene loads,
# each at its own size and at twice it ("name@2x.png", which Qt Quick picks
# on a screen scaled by more than 1, so that icons stay sharp at 1.5 and 2),
# and the application icons "app.ico" and "app.icns".
# Needs rsvg-convert (librsvg2-bin) and png2icns (icnsutils).
set -eu
cd "$(dirname "$0")"
python3 generate.py
for svg in *.svg; do
    name=${svg%.svg}
    [ "$name" = app ] && continue
    rsvg-convert -o "../$name.png" "$svg"
    rsvg-convert -z 2 -o "../$name@2x.png" "$svg"
done
tmp=$(mktemp -d)
for size in 16 32 48 128 256; do
    rsvg-convert -w $size -h $size -o "$tmp/app_$size.png" app.svg
done
python3 make_ico.py ../app.ico "$tmp/app_16.png" "$tmp/app_32.png" "$tmp/app_48.png" "$tmp/app_256.png"
png2icns ../app.icns "$tmp/app_16.png" "$tmp/app_32.png" "$tmp/app_48.png" "$tmp/app_128.png" \
    "$tmp/app_256.png" >/dev/null
rm -rf "$tmp"
