#!/usr/bin/env bash
# Checks an installed Kinoptic under PREFIX (what `cmake --install` or the Debian package put
# there): every piece a desktop and a user look for is in place, the manual pages render
# without a warning, the desktop entry and the AppStream data agree and validate, and the
# programs, the manual pages and the AppStream data carry VERSION of DATE.
#
#   tools/check-installed.sh PREFIX VERSION DATE
#
# Manual pages may be gzipped (as a package holds them). Each failure is named; the exit
# status is 1 when any check failed.
set -eu
prefix=$1
version=$2
date=$3
app_id=io.github.quilvane.Kinoptic
desktop="$prefix/share/applications/$app_id.desktop"
metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"

failures=0
fail() {
    echo "check-installed: $*" >&2
    failures=$((failures + 1))
}

# The manual page of a program, plain or gzipped; empty when there is none.
page_of() {
    for f in "$prefix/share/man/man1/$1.1" "$prefix/share/man/man1/$1.1.gz"; do
        if [ -s "$f" ]; then
            echo "$f"
            return
        fi
    done
}

for f in bin/kinoptic bin/kinoptic-info "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
         share/kinoptic/kinoptic-report.xsd; do
    [ -s "$prefix/$f" ] || fail "missing: $f"
done
for s in 16 22 24 32 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${s}x${s}/apps/kinoptic.png"
    if [ ! -s "$icon" ]; then
        fail "missing: the ${s}x${s} icon"
        continue
    fi
    # The icons are the sizes their folders say.
    size=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$icon")
    [ "$size" = "${s}x${s}" ] || fail "icon ${s}x${s} is $size"
done

# The manual pages render without a warning (man -l, through groff -ww) and carry the version.
for program in kinoptic kinoptic-info; do
    page=$(page_of "$program")
    if [ -z "$page" ]; then
        fail "missing: the manual page $program.1"
        continue
    fi
    if command -v man >/dev/null; then
        warnings=$(LC_ALL=C.UTF-8 MANROFFOPT=-ww man -l "$page" 2>&1 >/dev/null) || fail "man -l $program.1 failed"
    else
        warnings=$(zcat -f "$page" | groff -t -man -ww -z 2>&1) || fail "groff $program.1 failed"
    fi
    [ -z "$warnings" ] || fail "$program.1 warns: $warnings"
    zcat -f "$page" | grep -q "^\.TH .* \"$date\" \"Kinoptic $version\"" ||
        fail "$program.1 does not carry version $version of $date"
done

if [ -s "$desktop" ]; then
    # The desktop entry starts the installed program by its name.
    grep -q '^Exec=kinoptic ' "$desktop" || fail "the desktop entry does not start kinoptic"
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate --no-hints "$desktop" || fail "desktop-file-validate finds fault with the desktop entry"
    fi
fi
if [ -s "$metainfo" ]; then
    if command -v appstreamcli >/dev/null; then
        appstreamcli validate --no-net "$metainfo" >/dev/null ||
            fail "appstreamcli finds fault with the AppStream data: $(appstreamcli validate --no-net "$metainfo" 2>&1)"
    fi
    grep -qF "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
        fail "the AppStream data does not launch $app_id.desktop"
    grep -qF "<release version=\"$version\" date=\"$date\"" "$metainfo" ||
        fail "the AppStream data does not name release $version of $date"
    # The media types it lists are the desktop entry's, no more and no fewer.
    listed=$(sed -n 's:.*<mediatype>\(.*\)</mediatype>.*:\1:p' "$metainfo" | sort)
    entry=$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n' | sed '/^$/d' | sort)
    [ -n "$listed" ] && [ "$listed" = "$entry" ] || fail "the AppStream media types differ from the desktop entry's"
fi

# The installed programs run from their place and say the version.
for program in kinoptic kinoptic-info; do
    [ -x "$prefix/bin/$program" ] || continue
    said=$("$prefix/bin/$program" --version 2>&1) || true
    [ "$said" = "$program $version" ] || fail "$program --version says '$said', not '$program $version'"
done

[ "$failures" -eq 0 ] || exit 1
