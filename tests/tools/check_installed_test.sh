#!/bin/sh
# tools/check-installed.sh finds each kind of fault it is there for: on a copy of a good
# install with one fault put in, it fails and names that fault.
# Arguments: the build folder, a scratch folder, the version and its release date.
set -eu
build=$1
scratch=$2
version=$3
date=$4
top=$(cd "$(dirname "$0")/../.." && pwd)
check="$top/tools/check-installed.sh"
app_id=io.github.quilvane.Kinoptic
rm -rf "$scratch"
good="$scratch/good/usr"
cmake --install "$build" --prefix "$good" >/dev/null
"$check" "$good" "$version" "$date" || { echo "a good install fails the check"; exit 1; }

failed=0
# case NAME, what the message must say, then a command run inside the faulty copy's prefix.
case_() {
    name=$1
    expect=$2
    shift 2
    rm -rf "$scratch/bad"
    cp -a "$scratch/good" "$scratch/bad"
    (cd "$scratch/bad/usr" && "$@")
    if out=$("$check" "$scratch/bad/usr" "$version" "$date" 2>&1); then
        echo "$name: the check passed"
        failed=1
    elif ! printf '%s\n' "$out" | grep -qF "$expect"; then
        echo "$name: the check does not say '$expect': $out"
        failed=1
    fi
}
case_ "manual page with a warning" "kinoptic.1 warns" \
    sh -c 'printf ".UNDEFINED\n" >> share/man/man1/kinoptic.1'
case_ "manual page of another version" "kinoptic-info.1 does not carry version" \
    sed -i "1s/Kinoptic $version/Kinoptic 0.0/" share/man/man1/kinoptic-info.1
case_ "media type missing from the AppStream data" "media types differ" \
    sed -i '0,/<mediatype>/{/<mediatype>/d}' "share/metainfo/$app_id.metainfo.xml"
case_ "AppStream data that does not validate" "appstreamcli finds fault" \
    sed -i 's/GPL-2.0-or-later/not a licence/' "share/metainfo/$app_id.metainfo.xml"
case_ "icon missing" "missing: the 48x48 icon" \
    rm share/icons/hicolor/48x48/apps/kinoptic.png
case_ "icon of the wrong size" "icon 24x24 is 22x22" \
    cp share/icons/hicolor/22x22/apps/kinoptic.png share/icons/hicolor/24x24/apps/kinoptic.png
[ "$failed" -eq 0 ] || exit 1
echo "check-installed: every fault found"
