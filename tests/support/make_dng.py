#!/usr/bin/python3
"""Makes a small DNG camera raw file from a picture, for tests and benchmarks.

usage: make_dng.py IN.ppm PREVIEW.jpg OUT.dng [ORIENTATION]

IN.ppm (8-bit P6) becomes the sensor data: its sRGB colours made linear and sampled through
an RGGB colour filter as 16-bit values, with a colour matrix that makes the camera's RGB
linear sRGB, so that developing the file gives back about the picture. PREVIEW.jpg is stored
as the camera's embedded preview (the first directory, as cameras do), ORIENTATION (1..8) as
the file's orientation tag.
"""
import struct
import sys


def read_ppm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or int(fields[3]) != 255:
        sys.exit("make_dng: IN must be an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:at + 1 + width * height * 3]


def jpeg_size(data):
    at = 2
    while at + 9 < len(data):
        marker, length = data[at + 1], struct.unpack(">H", data[at + 2:at + 4])[0]
        if marker in (0xC0, 0xC1, 0xC2):
            height, width = struct.unpack(">HH", data[at + 5:at + 9])
            return width, height
        at += 2 + length
    sys.exit("make_dng: PREVIEW has no frame header")


def linear16(level):
    c = level / 255.0
    c = c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    return int(c * 65535 + 0.5)


class Directory:
    TYPES = {1: ("B", 1), 2: ("s", 1), 3: ("H", 2), 4: ("I", 4), 5: ("II", 8), 10: ("ii", 8)}

    def __init__(self):
        self.entries = []

    def add(self, tag, kind, values):
        self.entries.append((tag, kind, values))

    def size(self):
        return 2 + 12 * len(self.entries) + 4 + sum(self.extra(e) for e in self.entries)

    def payload(self, kind, values):
        fmt, unit = self.TYPES[kind]
        if kind == 2:
            return values.encode() + b"\0"
        if kind in (5, 10):
            return b"".join(struct.pack("<" + fmt, *v) for v in values)
        return struct.pack("<%d%s" % (len(values), fmt), *values)

    def extra(self, entry):
        n = len(self.payload(entry[1], entry[2]))
        return 0 if n <= 4 else n + (n & 1)

    def pack(self, offset, next_offset=0):
        out = struct.pack("<H", len(self.entries))
        tail, tail_at = b"", offset + 2 + 12 * len(self.entries) + 4
        for tag, kind, values in sorted(self.entries):
            data = self.payload(kind, values)
            count = len(data) if kind in (1, 2) else len(data) // self.TYPES[kind][1]
            if len(data) <= 4:
                out += struct.pack("<HHI", tag, kind, count) + data.ljust(4, b"\0")
            else:
                out += struct.pack("<HHII", tag, kind, count, tail_at + len(tail))
                tail += data + (b"\0" if len(data) & 1 else b"")
        return out + struct.pack("<I", next_offset) + tail


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    width, height, rgb = read_ppm(sys.argv[1])
    preview = open(sys.argv[2], "rb").read()
    orientation = int(sys.argv[4]) if len(sys.argv) == 5 else 1
    table = [linear16(v) for v in range(256)]
    sensor = bytearray(width * height * 2)
    for y in range(height):
        row = y * width
        for x in range(width):
            channel = (y & 1) + (x & 1)  # R G / G B
            struct.pack_into("<H", sensor, (row + x) * 2, table[rgb[(row + x) * 3 + channel]])
    pw, ph = jpeg_size(preview)

    main_dir, raw_dir = Directory(), Directory()
    # Offsets: header, first directory, raw directory, preview bytes, sensor bytes.
    main_dir.add(254, 4, [1])
    main_dir.add(256, 4, [pw])
    main_dir.add(257, 4, [ph])
    main_dir.add(258, 3, [8, 8, 8])
    main_dir.add(259, 3, [7])
    main_dir.add(262, 3, [6])
    main_dir.add(271, 2, "Vuemark")
    main_dir.add(272, 2, "Test DNG")
    main_dir.add(274, 3, [orientation])
    main_dir.add(277, 3, [3])
    main_dir.add(278, 4, [ph])
    main_dir.add(284, 3, [1])
    main_dir.add(273, 4, [0])
    main_dir.add(279, 4, [len(preview)])
    main_dir.add(330, 4, [0])
    main_dir.add(50706, 1, [1, 4, 0, 0])
    main_dir.add(50707, 1, [1, 1, 0, 0])
    main_dir.add(50708, 2, "Vuemark Test DNG")
    xyz_to_srgb = [(32406, 10000), (-15372, 10000), (-4986, 10000), (-9689, 10000), (18758, 10000),
                   (415, 10000), (557, 10000), (-2040, 10000), (10570, 10000)]
    main_dir.add(50721, 10, xyz_to_srgb)
    main_dir.add(50778, 3, [21])
    main_dir.add(50728, 5, [(1, 1), (1, 1), (1, 1)])

    raw_dir.add(254, 4, [0])
    raw_dir.add(256, 4, [width])
    raw_dir.add(257, 4, [height])
    raw_dir.add(258, 3, [16])
    raw_dir.add(259, 3, [1])
    raw_dir.add(262, 3, [32803])
    raw_dir.add(273, 4, [0])
    raw_dir.add(277, 3, [1])
    raw_dir.add(278, 4, [height])
    raw_dir.add(279, 4, [len(sensor)])
    raw_dir.add(284, 3, [1])
    raw_dir.add(33421, 3, [2, 2])
    raw_dir.add(33422, 1, [0, 1, 1, 2])
    raw_dir.add(50717, 4, [65535])

    main_at = 8
    raw_at = main_at + main_dir.size()
    preview_at = raw_at + raw_dir.size()
    sensor_at = preview_at + len(preview) + (len(preview) & 1)
    main_dir.entries = [(t, k, [preview_at] if t == 273 else [raw_at] if t == 330 else v) for t, k, v in main_dir.entries]
    raw_dir.entries = [(t, k, [sensor_at] if t == 273 else v) for t, k, v in raw_dir.entries]
    with open(sys.argv[3], "wb") as out:
        out.write(b"II*\0" + struct.pack("<I", main_at))
        out.write(main_dir.pack(main_at))
        out.write(raw_dir.pack(raw_at))
        out.write(preview + (b"\0" if len(preview) & 1 else b""))
        out.write(bytes(sensor))


main()
