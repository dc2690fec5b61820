#!/bin/sh
# Makes the clips on which the colour, HDR, side-data, disposition, chapter, program and
# attachment facts of the probe are checked against ffprobe. Generated with the ffmpeg
# command-line tool from its lavfi sources; where the muxer writes no box for a fact, the box is
# added by tests/media/add_mp4_boxes.py.
#
#   tests/media/make_field_media.sh OUTDIR
#
# Files made in OUTDIR (0.4 s, small pictures):
#   hdr10.mp4       HEVC Main 10 (x265 with HDR10 mastering-display and max-cll parameters),
#                   BT.2020 / PQ, with mastering display and content light level boxes
#   dolby.mp4       the same with a Dolby Vision configuration (profile 8, compatibility 1)
#   hlg.mkv         HEVC Main 10, BT.2020 / HLG
#   rotated.mp4     H.264 in a track turned by 90 degrees (display matrix)
#   vr.mp4          H.264, stereo 3D side by side, equirectangular projection
#   interlaced.mpg  interlaced MPEG-2, top field first
#   chapters.mkv    MPEG-4 part 2 with two titled chapters and an attached font
#   programs.ts     MPEG-TS with two programs: video + audio, and a second video
#   subs.mkv        MPEG-4 part 2 and two SubRip streams: default+forced (French, titled),
#                   hearing impaired (English)
# Exit status 0 when every file was made.
set -eu
out=${1:?usage: make_field_media.sh OUTDIR}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
v="testsrc2=size=64x48:rate=25:duration=0.4"
pq="colorprim=bt2020:transfer=smpte2084:colormatrix=bt2020nc"

ff -f lavfi -i "$v" -c:v libx265 -pix_fmt yuv420p10le -tag:v hvc1 \
   -x265-params "log-level=none:$pq:master-display=G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,50):max-cll=1000,400:hdr10=1" \
   -color_primaries bt2020 -color_trc smpte2084 -colorspace bt2020nc "$out/hdr10.mp4"
cp "$out/hdr10.mp4" "$out/dolby.mp4"
python3 "$here/add_mp4_boxes.py" "$out/hdr10.mp4" hvc1 mdcv clli
python3 "$here/add_mp4_boxes.py" "$out/dolby.mp4" hvc1 dvcC mdcv clli

ff -f lavfi -i "$v" -c:v libx265 -pix_fmt yuv420p10le \
   -x265-params "log-level=none:colorprim=bt2020:transfer=arib-std-b67:colormatrix=bt2020nc" \
   -color_primaries bt2020 -color_trc arib-std-b67 -colorspace bt2020nc "$out/hlg.mkv"

# The muxer takes the turn from the stream's "rotate" tag when the stream is copied.
ff -f lavfi -i "$v" -c:v libx264 -preset ultrafast -pix_fmt yuv420p "$out/upright.mp4"
ff -i "$out/upright.mp4" -c copy -metadata:s:v:0 rotate=90 "$out/rotated.mp4"
ff -f lavfi -i "$v" -c:v libx264 -preset ultrafast -pix_fmt yuv420p "$out/vr.mp4"
python3 "$here/add_mp4_boxes.py" "$out/vr.mp4" avc1 st3d sv3d
rm -f "$out/upright.mp4"

ff -f lavfi -i "$v" -c:v mpeg2video -flags +ilme+ildct -top 1 -b:v 500k "$out/interlaced.mpg"

printf ';FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=200\ntitle=Opening\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=200\nEND=400\ntitle=Closing\n' \
   > "$out/chapters.txt"
# Any bytes do for the attached "font": the probe reads its name, type and size.
head -c 3000 /dev/zero > "$out/font.ttf"
ff -f lavfi -i "$v" -i "$out/chapters.txt" -map 0:v -map_chapters 1 -c:v mpeg4 \
   -attach "$out/font.ttf" -metadata:s:t:0 mimetype=application/x-truetype-font "$out/chapters.mkv"
rm -f "$out/chapters.txt" "$out/font.ttf"

ff -f lavfi -i "$v" -f lavfi -i "sine=duration=0.4" -map 0:v -map 1:a -map 0:v -c:v mpeg2video -c:a mp2 \
   -program title=One:program_num=1:st=0:st=1 -program title=Two:program_num=2:st=2 -f mpegts "$out/programs.ts"

printf '1\n00:00:00,000 --> 00:00:00,300\nHello\n' > "$out/subs.srt"
ff -f lavfi -i "$v" -i "$out/subs.srt" -i "$out/subs.srt" -map 0:v -map 1:s -map 2:s -c:v mpeg4 -c:s srt \
   -disposition:s:0 default+forced -disposition:s:1 hearing_impaired \
   -metadata:s:s:0 language=fra -metadata:s:s:0 title=Forced -metadata:s:s:1 language=eng "$out/subs.mkv"
rm -f "$out/subs.srt"
