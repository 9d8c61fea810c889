# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a PDF page shows, read with pdfminer, in millimetres from the page's
top-left corner: the origins of its glyphs in drawing order, and its straight
strokes (thin filled rectangles or lines) as horizontal and vertical segments.
Shared by the printing tests."""

from pdfminer.converter import PDFPageAggregator
from pdfminer.layout import LTChar, LTCurve
from pdfminer.pdfinterp import PDFPageInterpreter, PDFResourceManager
from pdfminer.pdfpage import PDFPage

MM_PER_POINT = 25.4 / 72
# A stroke no thicker than this is a line.
THIN = 0.5


class Page:
    def __init__(self, width, height):
        self.width = width            # mm
        self.height = height
        self.glyphs = []              # (x, y) of each glyph's origin (on its baseline)
        self.horizontal = []          # (y, x0, x1)
        self.vertical = []            # (x, y0, y1)


def pages_of(pdf):
    manager = PDFResourceManager()
    device = PDFPageAggregator(manager, laparams=None)
    interpreter = PDFPageInterpreter(manager, device)
    pages = []
    with open(pdf, "rb") as f:
        for pdf_page in PDFPage.get_pages(f):
            interpreter.process_page(pdf_page)
            layout = device.get_result()
            top = layout.height
            page = Page(layout.width * MM_PER_POINT, layout.height * MM_PER_POINT)
            for item in layout:
                if isinstance(item, LTChar):
                    page.glyphs.append((item.matrix[4] * MM_PER_POINT, (top - item.matrix[5]) * MM_PER_POINT))
                elif isinstance(item, LTCurve):   # LTRect and LTLine too
                    x0, y0 = item.x0 * MM_PER_POINT, (top - item.y1) * MM_PER_POINT
                    x1, y1 = item.x1 * MM_PER_POINT, (top - item.y0) * MM_PER_POINT
                    if y1 - y0 <= THIN and x1 - x0 > THIN:
                        page.horizontal.append(((y0 + y1) / 2, x0, x1))
                    elif x1 - x0 <= THIN and y1 - y0 > THIN:
                        page.vertical.append(((x0 + x1) / 2, y0, y1))
            pages.append(page)
    return pages


def has_horizontal(page, y, x0, x1, tolerance):
    """A horizontal stroke at y from x0 to x1: its ends within the tolerance,
    or going on beyond them, as the edge that boxes side by side share and
    continue is one line across them all."""
    return any(abs(sy - y) <= tolerance and sx0 <= x0 + tolerance and sx1 >= x1 - tolerance
               for sy, sx0, sx1 in page.horizontal)


def has_vertical(page, x, y0, y1, tolerance):
    """A vertical stroke at x from y0 to y1, as has_horizontal."""
    return any(abs(sx - x) <= tolerance and sy0 <= y0 + tolerance and sy1 >= y1 - tolerance
               for sx, sy0, sy1 in page.vertical)
