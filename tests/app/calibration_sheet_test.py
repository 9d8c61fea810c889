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

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import calibration_marks  # noqa: E402

CLI = os.path.realpath(sys.argv[1])
SOURCE = sys.argv[2]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, file=sys.stderr)


def check_sheet(what, pdf, dx, dy):
    for fault in calibration_marks.sheet_faults(pdf, SOURCE, dx, dy):
        check(False, "%s: %s" % (what, fault))
    print("%s: %d boxes, 303 ruler ticks and %d crosses where they belong, moved by (%.1f, %.1f) mm"
          % (what, len(calibration_marks.expected_boxes(SOURCE)), len(calibration_marks.CROSSES), dx, dy))


def main():
    work = tempfile.mkdtemp(prefix="pemvora-calibration-test-")
    try:
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"))
        # Offsets stored for a printer named as the PDF printer are no PDF's.
        os.makedirs(os.path.join(work, "config", "pemvora", "Vorlentrix"))
        with open(os.path.join(work, "config", "pemvora", "Vorlentrix", "Pemvora.conf"), "w") as f:
            f.write("[PrintOffsets]\npdf%2520file\\transfer\\x=30\npdf%2520file\\transfer\\y=30\n")

        def sheet(*args):
            run = subprocess.run([CLI, "calibration-sheet", *args], cwd=work, env=env, capture_output=True,
                                 text=True, timeout=120)
            check(run.returncode == 0, "calibration-sheet %s: %s" % (" ".join(args), run.stderr))
            return run

        for family in ("转帐", "现金"):
            sheet("--family", family, "--pdf", "sheet.pdf")
            check_sheet(family + " sheet", os.path.join(work, "sheet.pdf"), 0, 0)
            sheet("--family", family, "--pdf", "moved.pdf", "--offset", "1.5,-0.8")
            check_sheet(family + " sheet, --offset 1.5,-0.8", os.path.join(work, "moved.pdf"), 1.5, -0.8)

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
