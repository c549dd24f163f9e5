#!/usr/bin/env python3
"""Turns PngSuite's JSON pixel references into PAM files, once.

Usage: pngsuite_references.py JSON_DIR PNG_DIR OUT_DIR

JSON_DIR holds NAME.json (a flat [r, g, b, a, ...] list, rows from the top) and, for some
16-bit files, NAME_to8.json (their 8-bit reduction); PNG_DIR the suite's PNG files, whose
header gives each reference its size. Every JSON file becomes OUT_DIR/NAME.pam (or
NAME_to8.pam) with TUPLTYPE RGB_ALPHA: MAXVAL 65535 for the 16-bit lists (NAME ending in 16), 255 for
the others, so the samples stay exactly as the JSON gives them.
"""
import json
import pathlib
import struct
import sys


def png_size(path):
    header = path.read_bytes()[:24]
    if header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR":
        raise ValueError(f"{path}: no PNG header")
    return struct.unpack(">II", header[16:24])


def pam_bytes(width, height, samples, wide):
    maxval = 65535 if wide else 255
    header = f"P7\nWIDTH {width}\nHEIGHT {height}\nDEPTH 4\nMAXVAL {maxval}\nTUPLTYPE RGB_ALPHA\nENDHDR\n"
    body = struct.pack(f">{len(samples)}H", *samples) if wide else bytes(samples)
    return header.encode("ascii") + body


def main(json_dir, png_dir, out_dir):
    out_dir.mkdir(parents=True, exist_ok=True)
    for source in sorted(json_dir.glob("*.json")):
        name = source.stem
        width, height = png_size(png_dir / (name.removesuffix("_to8") + ".png"))
        samples = json.loads(source.read_text())
        wide = name.endswith("16")
        if len(samples) != width * height * 4 or any(not 0 <= v <= (65535 if wide else 255) for v in samples):
            raise ValueError(f"{source}: {len(samples)} samples for {width} x {height}, or a value out of range")
        (out_dir / (name + ".pam")).write_bytes(pam_bytes(width, height, samples, wide))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*(pathlib.Path(a) for a in sys.argv[1:]))
