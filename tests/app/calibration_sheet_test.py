#!/usr/bin/python3
"""The calibration sheet as `pemvora-cli calibration-sheet --pdf` writes it,
read back with pdfminer: for both form families every box of the reference
form (app/templates/cheque-form.json) is outlined where the form has it,
with its name inside; the rulers have a tick at every millimetre along the
top and the left edge (longer each 5 and 10 mm); the crosses stand at their
points. With --offset 1.5,-0.8 all of it is moved by exactly that; without,
offsets stored for printers do not reach a PDF file.

  calibration_sheet_test.py PEMVORA_CLI SOURCE_DIR
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import pdf_marks  # noqa: E402

CLI = os.path.realpath(sys.argv[1])
SOURCE = sys.argv[2]
TOLERANCE = 0.2

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, file=sys.stderr)


def form_boxes():
    """The boxes of the reference form, from the description (JSON with // comments)."""
    text = open(os.path.join(SOURCE, "app", "templates", "cheque-form.json"), encoding="utf-8").read()
    text = re.sub(r"//[^\n]*", "", text)
    return json.loads(text)["boxes"]


def expected_boxes(family):
    """[(label, [left, top, right, bottom])]: the eleven digit boxes one by one."""
    boxes = form_boxes()
    named = [("年", "year"), ("月", "month"), ("日", "day"), ("付款行名称", "dkhh"), ("收款人", "dskdw"),
             ("出票人账号", "dyhzh"), ("人民币（大写）", "dx"), ("用途", "dskyt"),
             ("存根 收款人", "stub_payee"), ("存根 金额", "stub_amount"), ("存根 用途", "stub_purpose")]
    out = [(label, boxes[key]) for label, key in named]
    left, top, right, bottom = boxes["mm"]
    width = (right - left) / 11
    for i, unit in enumerate("亿千百十万千百十元角分"):
        out.append((unit, [left + i * width, top, left + (i + 1) * width, bottom]))
    return out


CROSSES = [(30, 20), (110, 72), (210, 60), (200, 6)]
ARM = 2.5


def tick(mm):
    return 3.0 if mm % 10 == 0 else 2.0 if mm % 5 == 0 else 1.0


def as_printed(text):
    """CJK fonts share glyphs between ideographs and radicals (工 and ⼯), and
    the PDF's character map may name the radical: both are the same printed
    character."""
    return unicodedata.normalize("NFKC", text).replace("\u2EC6", "角").replace("\u2EA0", "民")


def words(pdf, work):
    """pdftotext's words: (text, left, top, right, bottom) in mm."""
    html = os.path.join(work, "words.html")
    subprocess.run(["pdftotext", "-bbox", pdf, html], check=True)
    mm = 25.4 / 72
    found = []
    for m in re.finditer(r'<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>',
                         open(html, encoding="utf-8").read()):
        found.append((as_printed(m.group(5)), float(m.group(1)) * mm, float(m.group(2)) * mm, float(m.group(3)) * mm,
                      float(m.group(4)) * mm))
    return found


def check_sheet(what, pdf, dx, dy, work, read_words=True):
    pages = pdf_marks.pages_of(pdf)
    check(len(pages) == 1, "%s: %d pages" % (what, len(pages)))
    page = pages[0]
    check(abs(page.width - 225) < 0.5 and abs(page.height - 80) < 0.5,
          "%s: the page is %.2f x %.2f mm" % (what, page.width, page.height))
    family = "现金" if "现金" in what else "转帐"
    boxes = expected_boxes(family)
    for label, (left, top, right, bottom) in boxes:
        left, right, top, bottom = left + dx, right + dx, top + dy, bottom + dy
        outlined = (pdf_marks.has_horizontal(page, top, left, right, TOLERANCE) and
                    pdf_marks.has_horizontal(page, bottom, left, right, TOLERANCE) and
                    pdf_marks.has_vertical(page, left, top, bottom, TOLERANCE) and
                    pdf_marks.has_vertical(page, right, top, bottom, TOLERANCE))
        check(outlined, "%s: box %s is not outlined at (%.1f, %.1f)-(%.1f, %.1f)" % (what, label, left, top, right, bottom))
    if read_words:
        shown = words(pdf, work)
        for label, (left, top, right, bottom) in boxes:
            inside = [w for w in shown if w[0] == as_printed(label.split(" ")[-1]) and w[1] >= left + dx - 0.2 and
                      w[3] <= right + dx + 0.2 and w[2] >= top + dy - 0.2 and w[4] <= bottom + dy + 0.2]
            check(inside, "%s: box %s does not hold its name" % (what, label))
    for mm in range(1, 225):
        check(pdf_marks.has_vertical(page, mm + dx, dy, tick(mm) + dy, TOLERANCE),
              "%s: no tick at %d mm on the top ruler" % (what, mm))
    for mm in range(1, 80):
        check(pdf_marks.has_horizontal(page, mm + dy, dx, tick(mm) + dx, TOLERANCE),
              "%s: no tick at %d mm on the left ruler" % (what, mm))
    for x, y in CROSSES:
        check(pdf_marks.has_horizontal(page, y + dy, x - ARM + dx, x + ARM + dx, TOLERANCE) and
              pdf_marks.has_vertical(page, x + dx, y - ARM + dy, y + ARM + dy, TOLERANCE),
              "%s: no cross at (%d, %d)" % (what, x, y))
    print("%s: %d boxes, 303 ruler ticks and %d crosses where they belong, moved by (%.1f, %.1f) mm"
          % (what, len(boxes), len(CROSSES), dx, dy))


def main():
    work = tempfile.mkdtemp(prefix="pemvora-calibration-test-")
    try:
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"))
        # Offsets stored for a printer named as the PDF printer are no PDF's.
        os.makedirs(os.path.join(work, "config", "Vorlentrix"))
        with open(os.path.join(work, "config", "Vorlentrix", "Pemvora.conf"), "w") as f:
            f.write("[PrintOffsets]\npdf%2520file\\transfer\\x=30\npdf%2520file\\transfer\\y=30\n")

        def sheet(*args):
            run = subprocess.run([CLI, "calibration-sheet", *args], cwd=work, env=env, capture_output=True,
                                 text=True, timeout=120)
            check(run.returncode == 0, "calibration-sheet %s: %s" % (" ".join(args), run.stderr))
            return run

        for family in ("转帐", "现金"):
            sheet("--family", family, "--pdf", "sheet.pdf")
            check_sheet(family + " sheet", os.path.join(work, "sheet.pdf"), 0, 0, work)
            sheet("--family", family, "--pdf", "moved.pdf", "--offset", "1.5,-0.8")
            check_sheet(family + " sheet, --offset 1.5,-0.8", os.path.join(work, "moved.pdf"), 1.5, -0.8, work)

        for args, code in ((["--family", "转账"], 2), (["--offset", "20.5,0"], 2), (["--offset", "한,0"], 2),
                           (["--pdf", "a.pdf", "--printer", "x"], 2), (["--printer", "NoSuchPrinter"], 1)):
            run = subprocess.run([CLI, "calibration-sheet", *args], cwd=work, env=env, capture_output=True,
                                 text=True, timeout=120)
            check(run.returncode == code and run.stderr.strip() and not run.stdout.strip(),
                  "calibration-sheet %s: exit %d, stdout %r" % (" ".join(args), run.returncode, run.stdout))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("%d failures" % len(failures), file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
