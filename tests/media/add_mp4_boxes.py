#!/usr/bin/env python3
"""Adds boxes to the first sample entry of the first track of an MP4 file, in place.

    add_mp4_boxes.py FILE ENTRY KIND...

ENTRY is the sample entry's four-character code ("hvc1", "avc1"). Each KIND adds one box
the muxer does not write from the encoder's settings, with fixed test values:
  mdcv  mastering display colour volume: G(13250,34500) B(7500,3000) R(34000,16000)
        WP(15635,16450), luminance 10000000 / 50 (units of 0.0001 cd/m2)
  clli  content light level: MaxCLL 1000, MaxFALL 400
  dvcC  Dolby Vision configuration 1.0, profile 8, level 4, RPU and BL present, compatibility 1
  st3d  stereo 3D, side by side
  sv3d  spherical video, equirectangular, yaw 90
The file's moov box must follow its media data (the muxer's default), so that no chunk
offset moves; the sizes of the boxes around the entry grow by what was added.
"""
import struct
import sys


def box(kind, payload):
    return struct.pack('>I', 8 + len(payload)) + kind + payload


FULL = b'\0\0\0\0'
BOXES = {
    'mdcv': box(b'mdcv', struct.pack('>8H2I', 13250, 34500, 7500, 3000, 34000, 16000, 15635, 16450, 10000000, 50)),
    'clli': box(b'clli', struct.pack('>2H', 1000, 400)),
    'dvcC': box(b'dvcC', struct.pack('>BBHB', 1, 0, (8 << 9) | (4 << 3) | (1 << 2) | 1, 1 << 4) + bytes(19)),
    'st3d': box(b'st3d', FULL + bytes([2])),
    'sv3d': box(b'sv3d', box(b'svhd', FULL + b'kn\0') +
                box(b'proj', box(b'prhd', FULL + struct.pack('>3i', 90 << 16, 0, 0)) + box(b'equi', FULL + bytes(16)))),
}


def main():
    path, entry, kinds = sys.argv[1], sys.argv[2].encode(), sys.argv[3:]
    data = bytearray(open(path, 'rb').read())
    extra = b''.join(BOXES[k] for k in kinds)

    def find(start, end, kind):
        p = start
        while p + 8 <= end:
            size, name = struct.unpack('>I4s', data[p:p + 8])
            if name == kind:
                return p, size
            if size < 8:
                break
            p += size
        sys.exit('%s: no %s box' % (path, kind.decode()))

    # Each box of the path and where its children start (stsd has a version, flags and count).
    chain = []
    start, end = 0, len(data)
    for kind, header in ((b'moov', 8), (b'trak', 8), (b'mdia', 8), (b'minf', 8), (b'stbl', 8), (b'stsd', 16),
                         (entry, 0)):
        p, size = find(start, end, kind)
        chain.append(p)
        start, end = p + header, p + size
    if data.find(b'mdat') > chain[0]:
        sys.exit('%s: the moov box comes before the media data' % path)
    entry_end = chain[-1] + struct.unpack('>I', data[chain[-1]:chain[-1] + 4])[0]
    data[entry_end:entry_end] = extra
    for p in chain:
        size = struct.unpack('>I', data[p:p + 4])[0]
        data[p:p + 4] = struct.pack('>I', size + len(extra))
    open(path, 'wb').write(data)


if __name__ == '__main__':
    main()
