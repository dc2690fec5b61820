#!/bin/sh
# Makes the small media files that the video tests (and any other test that needs real media)
# probe. Everything is generated with the ffmpeg command-line tool from its lavfi sources, so no
# binary media lives in the tree.
#
#   tests/media/make_media.sh OUTDIR
#
# OUTDIR is created when missing. Files made there (1 second, 64x48 pictures unless noted):
#   good/h264_aac.mp4      H.264 + AAC (44.1 kHz stereo), container title "Kinoptic Test"
#   good/vp9_opus.mkv      VP9 + Opus + SubRip subtitle; the audio stream carries language "eng"
#                          and a title "Opus Track"; the container has a title
#   good/vp9_opus.webm     VP9 + Opus
#   good/mpeg4_mp3.avi     MPEG-4 part 2 + MP3
#   good/mpeg2_mp2.ts      MPEG-2 video + MP2 in an MPEG transport stream
#   good/pcm_s16.wav       PCM signed 16-bit, stereo, 44100 Hz
#   good/sound.flac        FLAC, mono, 48000 Hz
#   good/vorbis.ogg        Vorbis in Ogg, stereo, 44100 Hz
#   good/sar_16_15.mp4     H.264 720x576 (0.2 s) with sample aspect ratio 16:15
#   good/two_video.mkv     two MPEG-4 video streams, 64x48 then 32x24, no stated bit rates
#   good/timecode.mov      H.264 with time code 01:02:03:04: a "tmcd" data stream (no decoder)
#                          and a "timecode" tag on the video stream
#   bad/truncated.mp4      the first 2000 bytes of good/h264_aac.mp4 (moov box at the end is cut)
#   bad/random.bin         4096 bytes of fixed noise
#   bad/empty.mp4          an empty file
#   bad/folder.mkv/        a directory
#   bad/pipe.mkv           a FIFO (named pipe) nobody writes to
# Exit status 0 when every file was made. The script is quiet unless ffmpeg fails.
set -eu
out=${1:?usage: make_media.sh OUTDIR}
mkdir -p "$out/good" "$out/bad"
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
v="testsrc=size=64x48:rate=25:duration=1"
a="sine=frequency=440:sample_rate=44100:duration=1"

ff -f lavfi -i "$v" -f lavfi -i "$a" -ac 2 -c:v libx264 -preset ultrafast -pix_fmt yuv420p \
   -c:a aac -b:a 64k -metadata title="Kinoptic Test" "$out/good/h264_aac.mp4"

printf '1\n00:00:00,000 --> 00:00:00,800\nHello\n' > "$out/good/subs.srt"
ff -f lavfi -i "$v" -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=1" \
   -i "$out/good/subs.srt" -map 0:v -map 1:a -map 2:s \
   -c:v libvpx-vp9 -pix_fmt yuv420p -deadline realtime -cpu-used 8 -b:v 100k -c:a libopus -b:a 32k -c:s srt \
   -metadata title="Matroska Test" -metadata:s:a:0 language=eng -metadata:s:a:0 title="Opus Track" \
   "$out/good/vp9_opus.mkv"
rm -f "$out/good/subs.srt"

ff -f lavfi -i "$v" -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=1" \
   -c:v libvpx-vp9 -pix_fmt yuv420p -deadline realtime -cpu-used 8 -b:v 100k -c:a libopus -b:a 32k \
   "$out/good/vp9_opus.webm"

ff -f lavfi -i "$v" -f lavfi -i "$a" -c:v mpeg4 -q:v 5 -c:a libmp3lame -b:a 64k \
   "$out/good/mpeg4_mp3.avi"

ff -f lavfi -i "$v" -f lavfi -i "$a" -c:v mpeg2video -q:v 5 -c:a mp2 -b:a 64k \
   "$out/good/mpeg2_mp2.ts"

ff -f lavfi -i "$a" -ac 2 -c:a pcm_s16le "$out/good/pcm_s16.wav"

ff -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=1" -c:a flac "$out/good/sound.flac"

ff -f lavfi -i "$a" -ac 2 -c:a libvorbis -q:a 1 "$out/good/vorbis.ogg"

ff -f lavfi -i "testsrc=size=720x576:rate=25:duration=0.2" -vf setsar=16/15 \
   -c:v libx264 -preset ultrafast -pix_fmt yuv420p "$out/good/sar_16_15.mp4"

ff -f lavfi -i "$v" -f lavfi -i "testsrc=size=32x24:rate=25:duration=1" -map 0 -map 1 \
   -c:v mpeg4 -q:v 5 "$out/good/two_video.mkv"

ff -f lavfi -i "$v" -c:v libx264 -preset ultrafast -pix_fmt yuv420p -timecode 01:02:03:04 \
   "$out/good/timecode.mov"

head -c 2000 "$out/good/h264_aac.mp4" > "$out/bad/truncated.mp4"
# Noise, the same every time: bytes drawn afresh could, now and then, begin like a text
# format ("[" starts LRC lyrics) that FFmpeg then opens.
LC_ALL=C awk 'BEGIN { x = 1; for (i = 0; i < 4096; i++) { x = (x * 16807) % 2147483647; printf "%c", 1 + x % 255 } }' \
    > "$out/bad/random.bin"
: > "$out/bad/empty.mp4"
mkdir -p "$out/bad/folder.mkv"
rm -f "$out/bad/pipe.mkv"
mkfifo "$out/bad/pipe.mkv"
