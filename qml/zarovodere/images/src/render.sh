#!/bin/sh
# Renders the SVG sources into the PNG files the scene loads: each icon at
# its own size and at twice that ("name@2x.png").  Qt Quick picks the "@2x"
# file on a screen scaled by more than 1 (QT_SCALE_FACTOR 1.5 or 2, a high
# density display), so that the icons stay sharp there instead of being
# blown up from the small one.
set -e
cd "$(dirname "$0")"
for svg in *.svg; do
    name=${svg%.svg}
    # Sources of other files (the window icon) have no PNG of their own.
    [ -f "../$name.png" ] || continue
    rsvg-convert "$svg" -o "../$name.png"
    rsvg-convert -z 2 "$svg" -o "../$name@2x.png"
done
