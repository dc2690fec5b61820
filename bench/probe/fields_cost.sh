#!/usr/bin/env bash
# What the further probe facts (colour, HDR, side data, dispositions, tags, chapters, programs,
# attachments) cost: the instructions of the probe of one build against those of another,
# file by file, on the same files.
#
#   bench/probe/fields_cost.sh BASE_BUILD [BUILD_DIR]
#
# BASE_BUILD holds a built tree without the further facts (for instance the main branch built
# with the same options), BUILD_DIR the one with them (default: build). The files are those of
# tests/media/make_media.sh (good/) and tests/media/make_field_media.sh, made into a temporary
# folder. For each file and build, `kinoptic-info --json FILE` runs once under valgrind's
# callgrind and the instructions spent inside s::video::probeMedia (everything it calls
# included: FFmpeg's opening and reading of the file, the record) are taken; loading the
# libraries and writing the output are not in them. The counts repeat to a fraction of a
# percent however busy the machine is.
# Prints per file both counts and their ratio, then the ratio of the sums; the goal is at most
# 1.05.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
base=${1:?usage: fields_cost.sh BASE_BUILD [BUILD_DIR]}
build=${2:-$top/build}
for tool in valgrind callgrind_annotate python3 ffmpeg; do
  command -v "$tool" >/dev/null || { echo "fields_cost: $tool is not installed" >&2; exit 2; }
done
for dir in "$base" "$build"; do
  [ -x "$dir/tools/kinoptic-info" ] || { echo "fields_cost: $dir/tools/kinoptic-info not found" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sh "$top/tests/media/make_media.sh" "$work/media"
sh "$top/tests/media/make_field_media.sh" "$work/fields"

# Inclusive instructions of the probe in one run.
probe_cost() {
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$1/tools/kinoptic-info" --json "$2" \
    >/dev/null 2>&1
  callgrind_annotate --inclusive=yes --threshold=100 "$work/cg.out" 2>/dev/null |
    sed -n 's/^ *\([0-9,]*\) .*s::video::probeMedia(.*$/\1/p' | head -n 1 | tr -d ,
}

for file in "$work"/media/good/* "$work"/fields/*; do
  echo "$(basename "$file") $(probe_cost "$base" "$file") $(probe_cost "$build" "$file")"
done | python3 -c '
import sys
rows = [line.split() for line in sys.stdin if len(line.split()) == 3]
print("%-16s %14s %14s %6s" % ("file", "base", "with facts", "ratio"))
for name, a, b in rows:
    print(f"{name:<16} {int(a):14,} {int(b):14,} {int(b) / int(a):6.3f}")
total = sum(int(b) for _, _, b in rows) / sum(int(a) for _, a, _ in rows)
print(f"probe instructions with the further facts / without: {total:.3f} (goal: at most 1.05)")'
