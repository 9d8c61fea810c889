#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
"""Whether two PDF files of one report (say, written by two builds) show the
same pages: the same number of pages, the same text as `pdftotext -layout`
reads it, and the same pictures of sampled pages rendered by `pdftoppm` (the
first, the last and evenly spaced ones between), pixel by pixel, each colour
channel within TOLERANCE grey levels (0: the same to the pixel).

    bench/pdf_pages_compare.py OLD.pdf NEW.pdf [--pages 25] [--dpi 150] [--tolerance 0]

Prints what it found and exits 1 when the pages differ."""

import argparse
import re
import subprocess
import sys
import tempfile
from pathlib import Path


def page_count(pdf):
    info = subprocess.run(["pdfinfo", pdf], check=True, capture_output=True, text=True).stdout
    return int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))


def text_of(pdf):
    return subprocess.run(["pdftotext", "-layout", pdf, "-"], check=True, capture_output=True).stdout


def render(pdf, page, dpi, folder):
    prefix = Path(folder) / f"p{page}"
    subprocess.run(["pdftoppm", "-r", str(dpi), "-f", str(page), "-l", str(page), "-singlefile", pdf, str(prefix)],
                   check=True)
    return (prefix.with_suffix(".ppm")).read_bytes()


def pixels(ppm):
    """Width, height and the raw samples of a binary PPM (P6, 8-bit)."""
    fields = []
    at = 2
    while len(fields) < 3:
        while ppm[at:at + 1].isspace():
            at += 1
        if ppm[at:at + 1] == b"#":
            at = ppm.index(b"\n", at)
            continue
        end = at
        while not ppm[end:end + 1].isspace():
            end += 1
        fields.append(int(ppm[at:end]))
        at = end
    return fields[0], fields[1], ppm[at + 1:]


def difference(old, new):
    """Pixels that differ at all and the largest difference of a channel."""
    if old == new:
        return 0, 0
    w1, h1, a = pixels(old)
    w2, h2, b = pixels(new)
    if (w1, h1) != (w2, h2):
        return None, None
    differing = 0
    largest = 0
    for i in range(0, len(a), 3):
        if a[i:i + 3] != b[i:i + 3]:
            differing += 1
            largest = max(largest, *(abs(x - y) for x, y in zip(a[i:i + 3], b[i:i + 3])))
    return differing, largest


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--pages", type=int, default=25, help="pages rendered and compared (default 25)")
    parser.add_argument("--dpi", type=int, default=150)
    parser.add_argument("--tolerance", type=int, default=0, help="grey levels a channel may differ by")
    args = parser.parse_args()

    same = True
    pages = page_count(args.old)
    if page_count(args.new) != pages:
        print(f"pages: {pages} against {page_count(args.new)}")
        return 1
    old_text, new_text = text_of(args.old), text_of(args.new)
    if old_text == new_text:
        print(f"text (pdftotext -layout) of {pages} pages: the same, {len(old_text)} bytes")
    else:
        same = False
        old_lines, new_lines = old_text.splitlines(), new_text.splitlines()
        line = next((i for i, (a, b) in enumerate(zip(old_lines, new_lines)) if a != b), min(len(old_lines), len(new_lines)))
        print(f"text differs from line {line + 1}")

    count = max(2, min(args.pages, pages))
    sampled = sorted({1 + round(k * (pages - 1) / (count - 1)) for k in range(count)})
    worst_pixels = worst_level = 0
    with tempfile.TemporaryDirectory() as folder:
        for page in sampled:
            differing, largest = difference(render(args.old, page, args.dpi, folder),
                                            render(args.new, page, args.dpi, folder))
            if differing is None:
                print(f"page {page}: the pictures' sizes differ")
                same = False
                continue
            worst_pixels, worst_level = max(worst_pixels, differing), max(worst_level, largest)
            if largest > args.tolerance:
                print(f"page {page}: {differing} pixels differ, by up to {largest} levels")
                same = False
    print(f"pictures at {args.dpi} DPI of {len(sampled)} pages: at most {worst_pixels} pixels of a page differ, "
          f"by up to {worst_level} levels (tolerance {args.tolerance})")
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
