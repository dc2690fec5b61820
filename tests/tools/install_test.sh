#!/bin/sh
# Installs the build into a scratch prefix and checks that every installed piece is where
# a desktop and a user look for it, and that what is installed works from there
# (tools/check-installed.sh, which the Debian package's check runs too).
# Arguments: the build folder, a scratch folder, the version and its release date.
set -eu
build=$1
scratch=$2
version=$3
date=$4
top=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$scratch"
prefix="$scratch/usr"
cmake --install "$build" --prefix "$prefix" >/dev/null

# The licence beside the documentation (the package keeps it in its copyright file instead).
[ -s "$prefix/share/doc/Kinoptic/LICENSE" ] || { echo "missing: share/doc/Kinoptic/LICENSE"; exit 1; }
"$top/tools/check-installed.sh" "$prefix" "$version" "$date"
echo "install: all pieces in place"
