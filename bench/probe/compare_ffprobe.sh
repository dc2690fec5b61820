#!/usr/bin/env bash
# Times kinoptic-info against ffprobe on the test media, file by file, with hyperfine.
#
#   bench/probe/compare_ffprobe.sh [BUILD_DIR]
#
# BUILD_DIR holds the built tree (default: build-rel, see CONTRIBUTING.md; build it with
# -DCMAKE_BUILD_TYPE=Release). The corpus is made by tests/media/make_media.sh into a temporary
# folder. Both programs read every stream and the container of each file:
#   kinoptic-info $INFO_ARGS FILE        (INFO_ARGS defaults to --all: Summary and Detailed text)
#   ffprobe -v error -show_format -show_streams FILE
# RUNS (default 30) and WARMUP (default 3) set hyperfine's counts.
# Prints, per file, the mean wall time and the mean CPU time (user + system) of each program
# and the ratios kinoptic-info / ffprobe (below 1: kinoptic-info is faster), then the geometric
# mean of the ratios and the ratio of the summed means. On a busy machine the CPU times are
# the steadier figures.
#
# INSTRUCTIONS=1 counts instead the instructions each program runs in user space (dynamic
# loader included) under valgrind's callgrind, one run per program and file: the counts repeat
# to a fraction of a percent however busy the machine is. Kernel time is not in them.
#
# FIELDS=1 compares instead the values of the further facts (colour, HDR and other side data,
# dispositions, tags, chapters, programs, attachments) with ffprobe's on the clips of
# tests/media/make_field_media.sh, and prints how many fields agree. It runs the comparison of
# BUILD_DIR/tests/video/video_fields_tests (built with the tests).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build-rel}
info=$build/tools/kinoptic-info
runs=${RUNS:-30}
warmup=${WARMUP:-3}
info_args=${INFO_ARGS:---all}

if [ "${FIELDS:-0}" = 1 ]; then
  fields=$build/tests/video/video_fields_tests
  [ -x "$fields" ] || { echo "compare_ffprobe: $fields not found; build the tests first" >&2; exit 2; }
  "$fields" --gtest_filter=FieldTest.EveryFieldAgreesWithFfprobe | grep -E "fields agreeing|Failure|FAILED|PASSED"
  exit 0
fi

tools="hyperfine ffprobe python3"
[ "${INSTRUCTIONS:-0}" = 1 ] && tools="valgrind ffprobe python3"
for tool in $tools; do
  command -v "$tool" >/dev/null || { echo "compare_ffprobe: $tool is not installed" >&2; exit 2; }
done
[ -x "$info" ] || { echo "compare_ffprobe: $info not found; build the tree first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sh "$top/tests/media/make_media.sh" "$work/media"

if [ "${INSTRUCTIONS:-0}" = 1 ]; then
  count() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
      sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p'
  }
  printf '%-16s %15s %15s %6s\n' file kinoptic-info ffprobe ratio
  for file in "$work"/media/good/*; do
    a=$(count "$info" $info_args "$file")
    b=$(count ffprobe -v error -show_format -show_streams "$file")
    echo "$(basename "$file") $a $b"
  done | python3 -c '
import math, sys
rows = [line.split() for line in sys.stdin if line.strip()]
for name, a, b in rows:
    print(f"{name:<16} {int(a):15,} {int(b):15,} {int(a) / int(b):6.2f}")
geo = math.exp(sum(math.log(int(a) / int(b)) for _, a, b in rows) / len(rows))
total = sum(int(a) for _, a, _ in rows) / sum(int(b) for _, _, b in rows)
print(f"overall instructions: geometric mean of ratios {geo:.2f}, ratio of the sums {total:.2f}")'
  exit 0
fi

for file in "$work"/media/good/*; do
  name=$(basename "$file")
  hyperfine -N --style none --warmup "$warmup" --runs "$runs" --export-json "$work/$name.json" \
    "$info $info_args $file" "ffprobe -v error -show_format -show_streams $file" >/dev/null 2>&1
done

python3 - "$work" <<'PY'
import glob, json, math, os, sys
rows = []
for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.json"))):
    with open(path) as f:
        results = json.load(f)["results"]
    cpu = [r["user"] + r["system"] for r in results]
    rows.append((os.path.basename(path)[:-5], results[0]["mean"], results[1]["mean"], cpu[0], cpu[1]))
print(f"{'file':<16} {'kinoptic-info':>14} {'ffprobe':>10} {'ratio':>6}   {'cpu kinoptic':>12} {'cpu ffprobe':>11} {'ratio':>6}")
for name, info, ffp, cinfo, cffp in rows:
    print(f"{name:<16} {info * 1000:11.1f} ms {ffp * 1000:7.1f} ms {info / ffp:6.2f}   "
          f"{cinfo * 1000:9.1f} ms {cffp * 1000:8.1f} ms {cinfo / cffp:6.2f}")
def overall(i, f):
    geo = math.exp(sum(math.log(r[i] / r[f]) for r in rows) / len(rows))
    total = sum(r[i] for r in rows) / sum(r[f] for r in rows)
    return f"geometric mean of ratios {geo:.2f}, ratio of summed means {total:.2f}"
print("overall wall time:", overall(1, 2))
print("overall cpu time (user + system):", overall(3, 4))
PY
