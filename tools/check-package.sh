#!/usr/bin/env bash
# Builds the Debian package from a copy of the tree in a scratch folder (the tree itself gets
# no build files, and dpkg-buildpackage's results land in the scratch folder, not beside the
# tree), then checks it: the files it must hold, the FFmpeg packages in its Depends, lintian
# (no error, no warning), and what it installs (tools/check-installed.sh: the AppStream data
# with appstreamcli validate --no-net, the desktop entry, the icons, the manual pages with
# man -l under groff -ww, and the version everywhere).
#
#   tools/check-package.sh [OUT]    OUT: a folder that receives the built .deb files
#
# KN_PACKAGE_JOBS sets the build's parallel jobs (default 2). The exit status is 0 when every
# check passed, 1 otherwise; each failure is named on standard error.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-}
jobs=${KN_PACKAGE_JOBS:-2}

failures=0
fail() {
    echo "check-package: $*" >&2
    failures=$((failures + 1))
}

# The version and its date as CMakeLists.txt writes them; the package's version must carry it.
version=$(sed -n 's/^project(Kinoptic VERSION \([^ )]*\).*/\1/p' "$top/CMakeLists.txt")
date=$(sed -n 's/^set(KN_RELEASE_DATE \([^ )]*\))/\1/p' "$top/CMakeLists.txt")
[ -n "$version" ] && [ -n "$date" ] || { echo "check-package: no version or date in CMakeLists.txt" >&2; exit 1; }
package_version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
[ "${package_version%-*}" = "$version" ] ||
    fail "debian/changelog is at $package_version, CMakeLists.txt at $version"
arch=$(dpkg --print-architecture)

work=$(mktemp -d "${TMPDIR:-/tmp}/kn-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
src="$work/kinoptic-$version"
mkdir "$src"
# The tree without its build folders and version control.
tar -C "$top" --anchored --exclude=./.git --exclude='./build*' --exclude='./obj-*' \
    --exclude=./debian/kinoptic --exclude=./debian/.debhelper --exclude=./debian/tmp -cf - . |
    tar -C "$src" -xf -

echo "check-package: building kinoptic $package_version (jobs: $jobs)"
start=$SECONDS
if ! (cd "$src" && DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -b -us -uc) \
        >"$work/build.log" 2>&1; then
    tail -n 60 "$work/build.log" >&2
    echo "check-package: the package did not build (the log's end is above)" >&2
    exit 1
fi
echo "check-package: built in $((SECONDS - start)) s"

deb="$work/kinoptic_${package_version}_${arch}.deb"
changes="$work/kinoptic_${package_version}_${arch}.changes"
[ -s "$deb" ] || { echo "check-package: $(basename "$deb") was not made" >&2; exit 1; }
if [ -n "$out" ]; then
    mkdir -p "$out"
    cp "$work"/*.deb "$out/"
fi

# What Debian keeps of its own: the licence as the machine-readable copyright file, the
# package's changelog, and no second copy of the licence.
listing=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in ./usr/share/doc/kinoptic/copyright ./usr/share/doc/kinoptic/changelog.Debian.gz; do
    grep -qxF "$path" <<<"$listing" || fail "the package lacks $path"
done
if grep -q '/LICENSE$' <<<"$listing"; then
    fail "the package holds a second copy of the licence: $(grep '/LICENSE$' <<<"$listing")"
fi

# The programs open libavutil, libavcodec and libavformat by their sonames: the packages that
# hold those files here must be in Depends.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in avutil avcodec avformat; do
    soname="lib$lib.so.$(pkg-config --modversion "lib$lib" | cut -d. -f1)"
    holder=$(dpkg-query -S "/usr/lib/*/$soname" 2>/dev/null | head -n 1 | cut -d: -f1) || true
    if [ -z "$holder" ]; then
        fail "no installed package holds $soname"
    elif ! grep -qE "(^|, )$holder( |,|$)" <<<"$depends"; then
        fail "Depends lacks $holder (it holds $soname): $depends"
    fi
done

# lintian: no error and no warning.
echo "check-package: lintian"
if ! lintian --fail-on error,warning "$changes"; then
    fail "lintian reports errors or warnings (above)"
fi

# Everything a desktop and a user look for, as the package installs it: the programs, the
# desktop entry, the AppStream data (appstreamcli validate --no-net), the icons, the manual
# pages (man -l under groff -ww) and the version in each.
root="$work/root"
dpkg-deb -x "$deb" "$root"
"$top/tools/check-installed.sh" "$root/usr" "$version" "$date" || fail "the installed package fails its checks (above)"

if [ "$failures" -ne 0 ]; then
    echo "check-package: $failures check(s) failed" >&2
    exit 1
fi
echo "check-package: kinoptic_${package_version}_${arch}.deb passed every check"
