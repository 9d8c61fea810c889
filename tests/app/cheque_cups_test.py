#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
"""Cheques printed through a real CUPS queue, read back from the PDF it writes.

Run inside tests/support/private-cups.sh (the private server and its cups-pdf
queue):  private-cups.sh cheque_cups_test.py PEMVORA_CLI

For a transfer cheque (printed "特殊": body and stub) and a cash cheque,
`pemvora-cli print-cheque --printer QUEUE` goes through QPrinter, the CUPS
filters and cups-pdf as the cheque window's print does. The glyphs of the
PDF the queue writes are compared, one by one by their origins, with those of
the same cheque written by `--pdf` (whose words lie inside the form's boxes,
as test_cheque_pdf shows):
  * without offsets every glyph is where the PDF has it (0.3 mm): the queue
    keeps the 225 x 80 mm paper and nothing scales or moves the page;
  * with --offset 1.5,-0.8 every glyph is moved by exactly that;
  * offsets stored for the queue and the form family move the page the same
    way without --offset, --offset 0,0 prints over them unmoved, and a PDF
    file gets none of them;
  * the calibration sheet on the queue has its box outlines moved by the
    stored offsets, and unmoved shows every box edge, ruler tick and cross
    that the PDF file shows;
  * each print job is titled with what it is (支票 N, 批量打印 N 张, 现金支票校准页),
    so two cheques printed one after the other are two files on the queue;
  * the print journal has a line for each of these prints, naming the queue
    or the file and the offsets applied, and a print of a cheque printed
    before is refused without --reprint;
  * on a queue that refuses jobs (cupsreject) a cheque, a batch, a deposit
    slip and the calibration sheet each fail (exit 1) with the printer and
    CUPS's reason, the queue gets
    no job, the journal stays empty and the cheque is not locked: once the
    queue accepts again it prints without --reprint, journalled once.
"""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import calibration_marks  # noqa: E402
import pdf_marks  # noqa: E402

TOLERANCE = 0.3

CLI = os.path.realpath(sys.argv[1])
SOURCE = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
QUEUE = os.environ["PEMVORA_CUPS_QUEUE"]
OUT = os.environ["PEMVORA_CUPS_OUT"]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, file=sys.stderr)


def pages_of(pdf):
    """Per page: its size in mm and the origins of its glyphs, in drawing order."""
    return [((page.width, page.height), page.glyphs) for page in pdf_marks.pages_of(pdf)]


def cli(work, *args):
    run = subprocess.run([CLI, *args], cwd=work, capture_output=True, text=True, timeout=120)
    if run.returncode != 0:
        raise RuntimeError("pemvora-cli %s failed (%d): %s" % (" ".join(args), run.returncode, run.stderr))
    return run.stdout


def print_on_queue(work, *args, keep=False):
    """Prints through the queue; the PDF cups-pdf wrote, once the job is done.
    With `keep`, the files of earlier jobs stay: the newest is returned."""
    if not keep:
        for old in glob.glob(os.path.join(OUT, "*")):
            os.remove(old)
    jobs_before = len(job_titles())
    cli(work, *args, "--printer", QUEUE)
    deadline = time.monotonic() + 90
    while time.monotonic() < deadline:
        busy = subprocess.run(["lpstat", "-o", QUEUE], capture_output=True, text=True).stdout.strip()
        written = glob.glob(os.path.join(OUT, "*.pdf"))
        if not busy and len(job_titles()) > jobs_before and written:
            return max(written, key=os.path.getmtime)
        time.sleep(0.2)
    raise RuntimeError("the queue wrote no PDF for %s; log: %s" % (" ".join(args),
                                                                   open(os.environ["PEMVORA_CUPS_LOG"]).read()))


def job_titles():
    """The titles of the queue's jobs so far, oldest first, from the server's
    page log (a line per page: queue, user, job, time, page, copies, billing,
    host, the job's title, media, sides)."""
    log = os.path.join(os.path.dirname(os.environ["PEMVORA_CUPS_LOG"]), "page_log")
    titles = {}
    for line in open(log, encoding="utf-8") if os.path.exists(log) else []:
        m = re.match(r"^\S+ \S+ (\d+) \[[^\]]*\] \S+ \S+ \S+ \S+ (.*) \S+ \S+$", line.rstrip("\n"))
        if m:
            titles[int(m.group(1))] = m.group(2)
    return [titles[job] for job in sorted(titles)]


def compare(what, reference, printed, dx, dy):
    """Every glyph of `printed` is the glyph of `reference` moved by (dx, dy) mm."""
    ((width, height), expected) = reference[0]
    check(len(printed) == 1, "%s: %d pages" % (what, len(printed)))
    ((pw, ph), got) = printed[0]
    check(abs(pw - 225) < 0.5 and abs(ph - 80) < 0.5, "%s: the page is %.2f x %.2f mm" % (what, pw, ph))
    check(len(got) == len(expected) and len(got) > 40,
          "%s: %d glyphs where the PDF file has %d" % (what, len(got), len(expected)))
    worst = 0.0
    for i, ((ex, ey), (gx, gy)) in enumerate(zip(expected, got)):
        error = max(abs(gx - ex - dx), abs(gy - ey - dy))
        worst = max(worst, error)
        check(error <= TOLERANCE, "%s: glyph %d at (%.2f, %.2f), expected (%.2f, %.2f)"
              % (what, i, gx, gy, ex + dx, ey + dy))
    print("%s: page %.2f x %.2f mm, %d glyphs, moved by (%.1f, %.1f) mm within %.2f mm"
          % (what, pw, ph, len(got), dx, dy, worst))


def cups_admin(command):
    subprocess.run([shutil.which(command) or os.path.join("/usr/sbin", command), QUEUE], check=True, timeout=30)


def refused_by_the_queue():
    """With the queue refusing jobs nothing is printed, said printed or journalled."""
    work = tempfile.mkdtemp(prefix="pemvora-cups-refused-")
    try:
        os.environ["XDG_CONFIG_HOME"] = os.path.join(work, "config")
        cli(work, "make-db", "banck.mdb", "--demo")
        cli(work, "make-templates", ".")
        # A transfer cheque whose payee has the account and bank its deposit slip needs.
        with open(os.path.join(work, "payments.csv"), "w", encoding="utf-8") as f:
            f.write("支票号码,收款单位,金额,用途,开户银行,账号\n"
                    "50336030,北京顺达物流有限公司,3100.00,货款,工商银行北京中关村支行,6222020200112345678\n")
        cli(work, "import-payments", "payments.csv", "--account", "110902345610801", "--type", "transfer",
            "--add-payees")
        for old in glob.glob(os.path.join(OUT, "*")):
            os.remove(old)
        jobs_before = len(job_titles())
        cups_admin("cupsreject")
        try:
            for args in (["print-cheque", "10203302"], ["print-cheque", "10203301", "10203302"],
                         ["print-deposit-slip", "50336030"], ["calibration-sheet", "--family", "现金"]):
                run = subprocess.run([CLI, *args, "--printer", QUEUE], cwd=work, capture_output=True, text=True,
                                     timeout=120)
                check(run.returncode == 1 and QUEUE in run.stderr and "not accepting jobs" in run.stderr,
                      "%s on a refusing queue: exit %d, stdout %r, stderr %r"
                      % (" ".join(args), run.returncode, run.stdout, run.stderr))
                check("printed" not in run.stdout, "%s on a refusing queue says %r" % (" ".join(args), run.stdout))
        finally:
            cups_admin("cupsaccept")
        check(len(job_titles()) == jobs_before and not os.listdir(OUT),
              "the refusing queue printed %s" % os.listdir(OUT))
        journal = cli(work, "journal").splitlines()[1:]
        check(journal == [], "refused prints were journalled: %s" % journal)
        print_on_queue(work, "print-cheque", "10203302")
        # Each line: number, time, cheque number, operator, how, where ...
        journal = [tuple(line.split("\t")[i] for i in (2, 5)) for line in cli(work, "journal").splitlines()[1:]]
        check(journal == [("10203302", QUEUE)], "after the queue accepts again the journal holds %s" % journal)
        print("refusing queue: cheque, batch, slip and calibration sheet failed naming it, nothing journalled; accepting, printed once")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    refused_by_the_queue()
    work = tempfile.mkdtemp(prefix="pemvora-cups-test-")
    try:
        # The program's settings (the stored offsets) stay in the folder.
        os.environ["XDG_CONFIG_HOME"] = os.path.join(work, "config")
        cli(work, "make-db", "banck.mdb", "--demo")
        cli(work, "make-templates", ".")
        cheques = [("10203301", "特殊", "transfer", "转帐"), ("10203302", "普通", "cash", "现金")]
        for number, mode, key, family in cheques:
            what = "%s cheque %s" % (family, number)
            reference = pages_of(os.path.join(work, cli(work, "print-cheque", number, "--mode", mode,
                                                        "--pdf", number + ".pdf").split(" to ")[-1].strip()))
            # Printed once already (into the PDF file): each further print says --reprint.
            plain = pages_of(print_on_queue(work, "print-cheque", number, "--mode", mode, "--reprint"))
            compare(what + " on the queue", reference, plain, 0, 0)
            moved = pages_of(print_on_queue(work, "print-cheque", number, "--mode", mode, "--offset", "1.5,-0.8",
                                            "--reprint"))
            compare(what + " on the queue, --offset 1.5,-0.8", reference, moved, 1.5, -0.8)

        # Stored offsets: the queue's, per form family (another printer's are
        # not its), where the windowed program keeps them.
        config = os.path.join(work, "config", "pemvora", "Vorlentrix")
        os.makedirs(config)
        with open(os.path.join(config, "Pemvora.conf"), "w") as f:
            f.write("[PrintOffsets]\n%s\\transfer\\x=15\n%s\\transfer\\y=-8\n%s\\cash\\x=-7\n%s\\cash\\y=12\n"
                    "other\\cash\\x=100\n" % ((QUEUE.lower(),) * 4))
        stored = {"transfer": (1.5, -0.8), "cash": (-0.7, 1.2)}
        for number, mode, key, family in cheques:
            what = "%s cheque %s" % (family, number)
            reference = pages_of(os.path.join(work, number + ".pdf"))
            dx, dy = stored[key]
            moved = pages_of(print_on_queue(work, "print-cheque", number, "--mode", mode, "--reprint"))
            compare(what + " on the queue, stored offsets", reference, moved, dx, dy)
            unmoved = pages_of(print_on_queue(work, "print-cheque", number, "--mode", mode, "--offset", "0,0",
                                              "--reprint"))
            compare(what + " on the queue, --offset 0,0 over stored ones", reference, unmoved, 0, 0)
            cli(work, "print-cheque", number, "--mode", mode, "--pdf", "again.pdf", "--reprint")
            compare(what + " into a PDF file, stored offsets", reference,
                    pages_of(os.path.join(work, "again.pdf")), 0, 0)

        # The print journal: a line for each print of the cheque, the queue by
        # its name, a file by its path, with the offsets the pages got.
        here = os.path.realpath(work)
        for number, mode, key, family in cheques:
            lines = cli(work, "journal", "--cheque", number).splitlines()[1:]
            got = [(line.split("\t")[5], line.split("\t")[7]) for line in lines]
            dx, dy = stored[key]
            stored_text = "%.1f,%.1f" % (dx, dy)
            expected = [("PDF: " + os.path.join(here, number + ".pdf"), "0.0,0.0"), (QUEUE, "0.0,0.0"),
                        (QUEUE, "1.5,-0.8"), (QUEUE, stored_text), (QUEUE, "0.0,0.0"),
                        ("PDF: " + os.path.join(here, "again.pdf"), "0.0,0.0")]
            check(got == expected, "journal of %s: %s, expected %s" % (number, got, expected))
            # Without --reprint a cheque printed before is refused, naming where it went last.
            refused = subprocess.run([CLI, "print-cheque", number, "--mode", mode, "--printer", QUEUE], cwd=work,
                                     capture_output=True, text=True, timeout=120)
            check(refused.returncode == 1 and "again.pdf" in refused.stderr and "--reprint" in refused.stderr,
                  "a second print without --reprint: %d %s" % (refused.returncode, refused.stderr))
        print("journal: every print of both cheques recorded with its queue or file and its offsets")

        # Each job says what it is: two cheques printed one after the other are
        # two files on the queue (which names them after the jobs' titles), a
        # batch and the calibration sheet say so.
        first = print_on_queue(work, "print-cheque", "10203301", "--reprint")
        second = print_on_queue(work, "print-cheque", "10203302", "--reprint", keep=True)
        check(first != second and os.path.exists(first) and os.path.exists(second),
              "two cheques printed one after the other left %s" % os.listdir(OUT))
        print_on_queue(work, "print-cheque", "10203301", "10203302", "--reprint", keep=True)
        print_on_queue(work, "calibration-sheet", "--family", "现金", keep=True)
        titles = job_titles()[-4:]
        expected = ["支票 10203301", "支票 10203302", "批量打印 2 张", "现金支票校准页"]
        check(titles == expected and len(os.listdir(OUT)) == 4,
              "the jobs are titled %s, not %s; the queue wrote %s" % (titles, expected, os.listdir(OUT)))
        print("job titles: %s, each job a file of its own" % titles)

        # The calibration sheet through the queue, moved by the stored cash offsets.
        sheet = pdf_marks.pages_of(print_on_queue(work, "calibration-sheet", "--family", "现金"))
        check(len(sheet) == 1, "calibration sheet: %d pages" % len(sheet))
        dx, dy = stored["cash"]
        outlined = [(left, top, right, bottom) for left, top, right, bottom in
                    ((84, 12, 104, 19), (68, 20, 150, 27), (12, 64, 53, 70), (215, 33, 220, 41))
                    if pdf_marks.has_horizontal(sheet[0], top + dy, left + dx, right + dx, TOLERANCE)
                    and pdf_marks.has_vertical(sheet[0], left + dx, top + dy, bottom + dy, TOLERANCE)]
        check(len(outlined) == 4, "calibration sheet on the queue: boxes outlined at %s only" % outlined)
        print("calibration sheet 现金 on the queue: boxes moved by (%.1f, %.1f) mm" % (dx, dy))
        # Unmoved, it shows all that the PDF file shows: every ruler tick along
        # the paper's edges and every box edge up to the form's right edge.
        for fault in calibration_marks.sheet_faults(
                print_on_queue(work, "calibration-sheet", "--family", "转帐", "--offset", "0,0"), SOURCE,
                read_words=False):
            check(False, "calibration sheet 转帐 on the queue: " + fault)
        print("calibration sheet 转帐 on the queue: every box, ruler tick and cross")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("%d failures" % len(failures), file=sys.stderr)
        sys.exit(1)


main()
