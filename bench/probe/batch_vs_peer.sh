#!/usr/bin/env bash
# Many files in one call: kinoptic-info with one job and with two against mediainfo, side by
# side on the same 300 files.
#
#   bench/probe/batch_vs_peer.sh [BUILD_DIR]
#
# BUILD_DIR holds the built tree (default: build-rel, see CONTRIBUTING.md; build it with
# -DCMAKE_BUILD_TYPE=Release). The corpus is 300 short clips (1 s, 160x120) in ten containers
# made with ffmpeg's lavfi sources, kept under BUILD_DIR/bench-corpus/probe-300 so later runs
# reuse it. The three commands, each given all 300 files at once:
#   kinoptic-info --jobs 1 $INFO_ARGS FILES     (INFO_ARGS defaults to --all; INFO_ARGS= for the Summary)
#   kinoptic-info --jobs 2 $INFO_ARGS FILES
#   mediainfo FILES
# run in turns, RUNS times each (default 7) after one uncounted round. Prints the median wall
# time of each and the two goals: --jobs 2 at most 0.6 times --jobs 1, and at most 0.5 times
# mediainfo.
#
# mediainfo is a peer for this measurement only: when it is missing the script installs it
# with apt-get; nothing else uses it.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$top/build-rel}" && pwd)
info=$build/tools/kinoptic-info
runs=${RUNS:-7}
info_args=${INFO_ARGS---all}

for tool in ffmpeg python3; do
  command -v "$tool" >/dev/null || { echo "batch_vs_peer: $tool is not installed" >&2; exit 2; }
done
[ -x "$info" ] || { echo "batch_vs_peer: $info not found; build the tree first" >&2; exit 2; }
if ! command -v mediainfo >/dev/null; then
  echo "batch_vs_peer: installing mediainfo for this benchmark" >&2
  apt-get install -y -qq mediainfo >/dev/null
fi

corpus=$build/bench-corpus/probe-300
if [ ! -f "$corpus/.complete" ]; then
  rm -rf "$corpus"
  mkdir -p "$corpus"
  # Ten containers, 30 clips each; the clips differ in their test picture and tone.
  make_clip() {  # index
    local i=$1 kind=$(( $1 % 10 )) v a out
    v="testsrc2=size=160x120:rate=25:duration=1,hue=h=$(( $1 * 7 % 360 ))"
    a="sine=frequency=$(( 200 + $1 * 3 )):sample_rate=44100:duration=1"
    local ff="ffmpeg -nostdin -hide_banner -loglevel error -y"
    case $kind in
      0) $ff -f lavfi -i "$v" -f lavfi -i "$a" -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac "$corpus/clip$i.mp4" ;;
      1) $ff -f lavfi -i "$v" -f lavfi -i "$a" -c:v mpeg4 -c:a libmp3lame "$corpus/clip$i.mkv" ;;
      2) $ff -f lavfi -i "$v" -f lavfi -i "$a" -c:v mpeg4 -c:a libmp3lame "$corpus/clip$i.avi" ;;
      3) $ff -f lavfi -i "$v" -f lavfi -i "$a" -c:v mpeg2video -c:a mp2 "$corpus/clip$i.ts" ;;
      4) $ff -f lavfi -i "$v" -f lavfi -i "$a" -c:v mpeg1video -c:a mp2 -f mpeg "$corpus/clip$i.mpg" ;;
      5) $ff -f lavfi -i "$v" -f lavfi -i "$a" -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac "$corpus/clip$i.mov" ;;
      6) $ff -f lavfi -i "$a" -ac 2 -c:a pcm_s16le "$corpus/clip$i.wav" ;;
      7) $ff -f lavfi -i "$a" -c:a flac "$corpus/clip$i.flac" ;;
      8) $ff -f lavfi -i "$a" -ac 2 -c:a libvorbis "$corpus/clip$i.ogg" ;;
      9) $ff -f lavfi -i "$v" -f lavfi -i "$a" -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -b:v 100k \
           -c:a libopus "$corpus/clip$i.webm" ;;
    esac
  }
  export -f make_clip
  export corpus
  seq 0 299 | xargs -P 2 -I{} bash -c 'make_clip {}'
  touch "$corpus/.complete"
fi

python3 - "$info" "$info_args" "$runs" "$corpus" <<'PY'
import glob, os, statistics, subprocess, sys, time
info, info_args, runs, corpus = sys.argv[1], sys.argv[2].split(), int(sys.argv[3]), sys.argv[4]
files = sorted(p for p in glob.glob(os.path.join(corpus, "clip*")))
commands = {
    "kinoptic-info --jobs 1": [info, "--jobs", "1", *info_args, *files],
    "kinoptic-info --jobs 2": [info, "--jobs", "2", *info_args, *files],
    "mediainfo": ["mediainfo", *files],
}
times = {name: [] for name in commands}
for round in range(runs + 1):
    for name, argv in commands.items():
        start = time.perf_counter()
        done = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        took = time.perf_counter() - start
        if done.returncode != 0:
            sys.exit(f"batch_vs_peer: {name} failed with status {done.returncode}")
        if round:  # the first round only warms the caches
            times[name].append(took)
print(f"{len(files)} files, {runs} runs each, median wall time:")
median = {name: statistics.median(t) for name, t in times.items()}
for name, m in median.items():
    print(f"  {name:<24} {m * 1000:9.1f} ms   (min {min(times[name]) * 1000:.1f} ms, max {max(times[name]) * 1000:.1f} ms)")
one, two, peer = median["kinoptic-info --jobs 1"], median["kinoptic-info --jobs 2"], median["mediainfo"]
print(f"--jobs 2 / --jobs 1 = {two / one:.2f}  (goal <= 0.60: {'met' if two / one <= 0.6 else 'NOT met'})")
print(f"--jobs 2 / mediainfo = {two / peer:.2f}  (goal <= 0.50: {'met' if two / peer <= 0.5 else 'NOT met'})")
PY
