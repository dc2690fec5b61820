#!/bin/sh
# Installs the build into a scratch prefix and checks that every installed piece is where
# a desktop and a user look for it, and that what is installed works from there.
# Arguments: the build folder, a scratch folder.
set -eu
build=$1
scratch=$2
rm -rf "$scratch"
prefix="$scratch/usr"
cmake --install "$build" --prefix "$prefix" >/dev/null

fail=0
need() {
    if [ ! -s "$prefix/$1" ]; then
        echo "missing: $1"
        fail=1
    fi
}
need bin/kinoptic-info
need bin/kinoptic
need share/applications/kinoptic.desktop
need share/man/man1/kinoptic-info.1
need share/doc/Kinoptic/LICENSE
for s in 16 22 24 32 48 64 128 256; do
    need "share/icons/hicolor/${s}x${s}/apps/kinoptic.png"
done
[ "$fail" -eq 0 ] || exit 1

# The icons are the sizes their folders say.
for s in 16 22 24 32 48 64 128 256; do
    size=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' \
        "$prefix/share/icons/hicolor/${s}x${s}/apps/kinoptic.png")
    [ "$size" = "${s}x${s}" ] || { echo "icon ${s}x${s} is $size"; exit 1; }
done

# The manual page renders without a warning.
warnings=$(groff -t -man -ww -z "$prefix/share/man/man1/kinoptic-info.1" 2>&1)
[ -z "$warnings" ] || { echo "$warnings"; exit 1; }

# The desktop entry starts the installed program by its name.
grep -q '^Exec=kinoptic ' "$prefix/share/applications/kinoptic.desktop" || { echo "desktop entry does not start kinoptic"; exit 1; }

# The installed programs run from their new place.
"$prefix/bin/kinoptic-info" --version >/dev/null
"$prefix/bin/kinoptic" --version >/dev/null
echo "install: all pieces in place"
