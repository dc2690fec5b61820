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
# Prints, per file, the mean time of each program and the ratio kinoptic-info / ffprobe
# (below 1: kinoptic-info is faster), then the geometric mean of the ratios and the ratio of
# the summed means.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build-rel}
info=$build/tools/kinoptic-info
runs=${RUNS:-30}
warmup=${WARMUP:-3}
info_args=${INFO_ARGS:---all}

for tool in hyperfine ffprobe python3; do
  command -v "$tool" >/dev/null || { echo "compare_ffprobe: $tool is not installed" >&2; exit 2; }
done
[ -x "$info" ] || { echo "compare_ffprobe: $info not found; build the tree first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sh "$top/tests/media/make_media.sh" "$work/media"

for file in "$work"/media/good/*; do
  name=$(basename "$file")
  hyperfine -N --style none --warmup "$warmup" --runs "$runs" --export-json "$work/$name.json" \
    "$info $info_args $file" "ffprobe -v error -show_format -show_streams $file" >/dev/null
done

python3 - "$work" <<'PY'
import glob, json, math, os, sys
rows = []
for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.json"))):
    with open(path) as f:
        results = json.load(f)["results"]
    info, ffprobe = results[0]["mean"], results[1]["mean"]
    rows.append((os.path.basename(path)[:-5], info, ffprobe))
print(f"{'file':<18} {'kinoptic-info':>14} {'ffprobe':>10} {'ratio':>7}")
for name, info, ffprobe in rows:
    print(f"{name:<18} {info * 1000:11.2f} ms {ffprobe * 1000:7.2f} ms {info / ffprobe:7.2f}")
geo = math.exp(sum(math.log(i / f) for _, i, f in rows) / len(rows))
total = sum(i for _, i, _ in rows) / sum(f for _, _, f in rows)
print(f"overall: geometric mean of ratios {geo:.2f}, ratio of summed means {total:.2f}")
PY
