# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a printed calibration sheet must show, and what it lacks: every box of
the reference form (app/templates/cheque-form.json) outlined, every tick of
the millimetre rulers along the top and the left edge (longer each 5 and 10
mm) and the crosses at their points, all moved by the offsets it was printed
with; with `words`, each box's name inside it. Shared by the tests that read
a sheet back from `pemvora-cli calibration-sheet --pdf` and from the CUPS
queue (whose PDF, written by Ghostscript, holds no readable text)."""

import json
import os
import re
import subprocess
import unicodedata

import pdf_marks

TOLERANCE = 0.2
CROSSES = [(30, 20), (110, 72), (210, 60), (200, 6)]
ARM = 2.5
PAPER = (225, 80)


def form_boxes(source):
    """The boxes of the reference form, from the description (JSON with // comments)."""
    text = open(os.path.join(source, "app", "templates", "cheque-form.json"), encoding="utf-8").read()
    return json.loads(re.sub(r"//[^\n]*", "", text))["boxes"]


def expected_boxes(source):
    """[(label, [left, top, right, bottom])]: the eleven digit boxes one by one."""
    boxes = form_boxes(source)
    named = [("年", "year"), ("月", "month"), ("日", "day"), ("付款行名称", "dkhh"), ("收款人", "dskdw"),
             ("出票人账号", "dyhzh"), ("人民币（大写）", "dx"), ("用途", "dskyt"),
             ("存根 收款人", "stub_payee"), ("存根 金额", "stub_amount"), ("存根 用途", "stub_purpose")]
    out = [(label, boxes[key]) for label, key in named]
    left, top, right, bottom = boxes["mm"]
    width = (right - left) / 11
    for i, unit in enumerate("亿千百十万千百十元角分"):
        out.append((unit, [left + i * width, top, left + (i + 1) * width, bottom]))
    return out


def tick(mm):
    return 3.0 if mm % 10 == 0 else 2.0 if mm % 5 == 0 else 1.0


def as_printed(text):
    """CJK fonts share glyphs between ideographs and radicals (工 and ⼯), and
    the PDF's character map may name the radical: both are the same printed
    character."""
    return unicodedata.normalize("NFKC", text).replace("\u2EC6", "角").replace("\u2EA0", "民")


def words(pdf):
    """pdftotext's words: (text, left, top, right, bottom) in mm."""
    html = subprocess.run(["pdftotext", "-bbox", pdf, "-"], check=True, capture_output=True, text=True).stdout
    mm = 25.4 / 72
    return [(as_printed(m.group(5)), float(m.group(1)) * mm, float(m.group(2)) * mm, float(m.group(3)) * mm,
             float(m.group(4)) * mm)
            for m in re.finditer(r'<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>',
                                 html)]


def sheet_faults(pdf, source, dx=0.0, dy=0.0, read_words=True):
    """What the one-page sheet in `pdf`, printed moved by (dx, dy) mm, lacks:
    one line per missing mark; empty when it shows everything."""
    faults = []
    pages = pdf_marks.pages_of(pdf)
    if len(pages) != 1:
        return ["%d pages" % len(pages)]
    page = pages[0]
    if abs(page.width - PAPER[0]) > 0.5 or abs(page.height - PAPER[1]) > 0.5:
        faults.append("the page is %.2f x %.2f mm" % (page.width, page.height))
    boxes = expected_boxes(source)
    for label, (left, top, right, bottom) in boxes:
        left, right, top, bottom = left + dx, right + dx, top + dy, bottom + dy
        for edge, present in (("top", pdf_marks.has_horizontal(page, top, left, right, TOLERANCE)),
                              ("bottom", pdf_marks.has_horizontal(page, bottom, left, right, TOLERANCE)),
                              ("left", pdf_marks.has_vertical(page, left, top, bottom, TOLERANCE)),
                              ("right", pdf_marks.has_vertical(page, right, top, bottom, TOLERANCE))):
            if not present:
                faults.append("box %s has no %s edge at (%.1f, %.1f)-(%.1f, %.1f)" % (label, edge, left, top, right, bottom))
    if read_words:
        shown = words(pdf)
        for label, (left, top, right, bottom) in boxes:
            name = as_printed(label.split(" ")[-1])
            if not any(w[0] == name and w[1] >= left + dx - 0.2 and w[3] <= right + dx + 0.2 and
                       w[2] >= top + dy - 0.2 and w[4] <= bottom + dy + 0.2 for w in shown):
                faults.append("box %s does not hold its name" % label)
    for mm in range(1, PAPER[0]):
        if not pdf_marks.has_vertical(page, mm + dx, dy, tick(mm) + dy, TOLERANCE):
            faults.append("no tick at %d mm on the top ruler" % mm)
    for mm in range(1, PAPER[1]):
        if not pdf_marks.has_horizontal(page, mm + dy, dx, tick(mm) + dx, TOLERANCE):
            faults.append("no tick at %d mm on the left ruler" % mm)
    for x, y in CROSSES:
        if not (pdf_marks.has_horizontal(page, y + dy, x - ARM + dx, x + ARM + dx, TOLERANCE) and
                pdf_marks.has_vertical(page, x + dx, y - ARM + dy, y + ARM + dy, TOLERANCE)):
            faults.append("no cross at (%d, %d)" % (x, y))
    return faults
