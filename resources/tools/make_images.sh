#!/bin/sh
# Draws the program's pictures with ImageMagick and writes them into resources/images/:
#   icon16.png, icon32.png, icon64.png  the program icon (a film frame with a lens)
#   banner.jpg                          the banner at the top of the version window
#   drop.jpg                            the second picture (the drop motif)
# and the desktop's icon theme sizes into resources/icons/hicolor/NxN/apps/kinoptic.png.
# Run from anywhere; the outputs are committed, so the build does not need ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out="$here/../images"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"

# The icon is drawn once at 256 pixels and scaled down, which keeps the small sizes smooth.
# Film strip: a dark rounded frame with sprocket holes along the top and bottom edges.
holes=""
for x in 28 68 108 148 188 228; do
    holes="$holes roundrectangle $((x - 10)),22 $((x + 10)),40 4,4"
    holes="$holes roundrectangle $((x - 10)),216 $((x + 10)),234 4,4"
done
convert -size 256x256 xc:none \
    -fill '#1f2a38' -draw "roundrectangle 4,8 252,248 28,28" \
    -fill '#eef3f8' -draw "$holes" \
    -fill '#2f80c8' -draw "roundrectangle 20,52 236,204 10,10" \
    -fill '#1a1f26' -draw "circle 128,128 128,56" \
    -fill '#3c4a5c' -draw "circle 128,128 128,66" \
    -fill '#0e3d66' -draw "circle 128,128 128,82" \
    -fill '#1f6fb5' -draw "circle 128,128 128,100" \
    -fill '#7fc4ff' -draw "circle 128,128 128,116" \
    -fill '#ffffffd0' -draw "ellipse 110,110 12,8 0,360" \
    "$tmp/icon256.png"
for s in 16 32 64; do
    convert "$tmp/icon256.png" -filter Lanczos -resize ${s}x${s} -strip \
        -define png:exclude-chunks=date,time "$out/icon$s.png"
done

# The icon theme's sizes, installed for desktop entries and file managers.
for s in 16 22 24 32 48 64 128 256; do
    mkdir -p "$here/../icons/hicolor/${s}x${s}/apps"
    convert "$tmp/icon256.png" -filter Lanczos -resize ${s}x${s} -strip \
        -define png:exclude-chunks=date,time "$here/../icons/hicolor/${s}x${s}/apps/kinoptic.png"
done

# Banner, 336 x 72: a blue gradient with a row of film frames and the icon's lens on the left.
frames=""
for x in 96 150 204 258 312; do
    frames="$frames roundrectangle $x,18 $((x + 44)),54 4,4"
done
convert -size 72x336 gradient:'#0e3d66'-'#2f80c8' -rotate 90 \
    -fill '#00000050' -draw "rectangle 84,8 336,64" \
    -fill '#ffffff30' -draw "$frames" \
    -fill '#ffffff' -draw "rectangle 84,10 336,13 rectangle 84,59 336,62" \
    \( "$tmp/icon256.png" -resize 60x60 \) -geometry +14+6 -composite \
    -background '#2f80c8' -flatten -strip -quality 90 "$out/banner.jpg"

# Second picture, 128 x 128: a film frame dropping onto a tray, on white.
convert -size 128x128 xc:white \
    -fill '#d9e6f2' -draw "roundrectangle 14,92 114,116 8,8" \
    -fill '#9fb8cf' -draw "polygon 52,58 76,58 76,70 88,70 64,90 40,70 52,70" \
    \( "$tmp/icon256.png" -resize 56x56 \) -geometry +36+2 -composite \
    -background white -flatten -strip -quality 90 "$out/drop.jpg"

ls -l "$out"
