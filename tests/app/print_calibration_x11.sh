#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
# The window "打印校准" in the real program on a real X display with a real
# printer (the private CUPS queue), driven with xdotool like an operator: the
# toolbar button opens it; a horizontal offset typed as 한 or 25 is refused
# with a message and nothing is stored; 测试打印 on the queue set to refuse
# jobs says the sheet did not print; 1.5 and -0.8 print the calibration
# sheet through the queue with its boxes moved by exactly that, and 保存
# stores them for the queue and the transfer form. Two more queues, 한국 and
# 한글, whose names GBK cannot hold (both "??" as the report engine's text),
# are offered by their names and each keeps the offsets saved for it: a cheque
# printed with `pemvora-cli print-cheque --printer 한국` (or 한글) is moved by
# that queue's offsets, and `calibration-sheet --printer 한글` by its own.
# Screen grabs go to $PEMVORA_TEST_PICTURES (when set) as calibration-*.png.
#
#   private-cups.sh xvfb-run -a -s "-screen 0 1280x1024x24" print_calibration_x11.sh PEMVORA PEMVORA_CLI SCREEN_GRAB
set -euo pipefail
source "$(dirname "$0")/../support/x11.sh"
x11_begin calibration "$@"
source=$(cd "$x11_support/../.." && pwd)

settings=$XDG_CONFIG_HOME/pemvora/Vorlentrix/Pemvora.conf
stored_offsets() { cat "$settings" 2>/dev/null | grep -c "^${PEMVORA_CUPS_QUEUE,,}\\\\transfer\\\\" || true; }

demo_database templates
for queue in 한국 한글; do
  "$PEMVORA_CUPS_LPADMIN" -p "$queue" -E -v cups-pdf:/ -P "$PEMVORA_CUPS_PPD" 2>/dev/null ||
    fail "lpadmin could not add the queue $queue"
done
"$cli" printers | grep -qx 한국 && "$cli" printers | grep -qx 한글 ||
  fail "pemvora-cli printers does not name 한국 and 한글: $("$cli" printers | tr '\n' ' ')"
start_program
log_in
shot toolbar

# The sixth toolbar button, before 退出.
toolbar 5
dialog=$(window "打印校准") || fail "the toolbar button opened no 打印校准 window"
focus "$dialog"
sleep 0.5
shot window

# Hostile offsets: refused with a message, nothing stored, nothing printed.
for bad in 한 25 1.55; do
  key Tab Tab          # printer, family, on to the horizontal offset
  key ctrl+a
  type_text "$bad"
  key Tab Tab Tab      # vertical, 测试打印, on to 保存
  key space
  message=$(window "提示") || fail "the offset $bad was taken without a word"
  [ "$bad" = 한 ] && shot refused
  focus "$message"
  key Return
  gone "提示" || fail "the message did not close"
  focus "$dialog"
  # Back to the first box for the next round.
  key shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
done
[ "$(stored_offsets)" = 0 ] || fail "a refused offset was stored"
ls "$PEMVORA_CUPS_OUT"/*.pdf >/dev/null 2>&1 && fail "a refused offset printed"

# 0 and 0: the test print through the queue shows all that `calibration-sheet
# --pdf` draws, every ruler tick along the paper's edges and every box edge up
# to the form's right edge (the queue's driver prints to the paper's edge).
key Tab Tab
key ctrl+a
type_text 0
key Tab
key ctrl+a
type_text 0
key Tab
key space              # 测试打印
queue_done || fail "测试打印 wrote nothing on the queue"
sleep 0.3
shot printed
"$cli" calibration-sheet --family 转帐 --pdf reference.pdf >/dev/null
sheet=$(ls "$PEMVORA_CUPS_OUT"/*.pdf | head -1)
/usr/bin/python3 - "$sheet" reference.pdf "$support" "$source" <<'PY' || fail "the sheet on the queue lacks what the PDF shows"
import sys
sys.path.insert(0, sys.argv[3])
import calibration_marks
for what, pdf, words in (("the queue's sheet", sys.argv[1], False), ("calibration-sheet --pdf", sys.argv[2], True)):
    faults = calibration_marks.sheet_faults(pdf, sys.argv[4], read_words=words)
    assert not faults, "%s: %s" % (what, "; ".join(faults))
PY
rm -f "$PEMVORA_CUPS_OUT"/*.pdf
focus "$dialog"
key shift+Tab shift+Tab shift+Tab shift+Tab

# A queue that refuses jobs: 测试打印 says the sheet did not print.
cupsreject "$PEMVORA_CUPS_QUEUE"
key Tab Tab Tab Tab    # family, horizontal, vertical, on to 测试打印
key space
message=$(window "提示") || { cupsaccept "$PEMVORA_CUPS_QUEUE"; fail "测试打印 on a refusing queue said nothing"; }
sleep 0.3
shot refused-queue
focus "$message"
key Return
gone "提示" || fail "the message did not close"
cupsaccept "$PEMVORA_CUPS_QUEUE"
ls "$PEMVORA_CUPS_OUT"/*.pdf >/dev/null 2>&1 && fail "the refusing queue printed"
focus "$dialog"
key shift+Tab shift+Tab shift+Tab shift+Tab

# 1.5 and -0.8: the test print goes through the queue, moved by them.
key Tab Tab
key ctrl+a
type_text 1.5
key Tab
key ctrl+a
type_text -0.8
sleep 0.3
shot typed
key Tab
key space              # 测试打印
queue_done || fail "测试打印 wrote nothing on the queue"
sheet=$(ls "$PEMVORA_CUPS_OUT"/*.pdf | head -1)
/usr/bin/python3 - "$sheet" "$support" <<'PY' || fail "the calibration sheet is not moved by (1.5, -0.8)"
import sys
sys.path.insert(0, sys.argv[2])
import pdf_marks
page = pdf_marks.pages_of(sys.argv[1])[0]
for left, top, right, bottom in ((84, 12, 104, 19), (68, 20, 150, 27), (12, 64, 53, 70)):
    assert pdf_marks.has_horizontal(page, top - 0.8, left + 1.5, right + 1.5, 0.3), (left, top)
    assert pdf_marks.has_vertical(page, left + 1.5, top - 0.8, bottom - 0.8, 0.3), (left, top)
PY
[ "$(stored_offsets)" = 0 ] || fail "a test print stored the offsets"
focus "$dialog"
key Tab
key space              # 保存
eventually grep -q "^${PEMVORA_CUPS_QUEUE,,}\\\\transfer\\\\x=15$" "$settings" || fail "保存 did not store 1.5"
grep -q "^${PEMVORA_CUPS_QUEUE,,}\\\\transfer\\\\y=-8$" "$settings" || fail "保存 did not store -0.8"
shot saved

# 한국 and 한글, next in the printer box: each its own offsets, saved.
key shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
for offsets in "2.0 1.0" "-1.0 0.5"; do
  key Down             # the next printer, its stored offsets shown
  key Tab Tab
  key ctrl+a
  type_text "${offsets% *}"
  key Tab
  key ctrl+a
  type_text "${offsets#* }"
  key Tab Tab
  key space            # 保存
  sleep 0.5
  key shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
done
shot hangul-saved
grep -q '%253F' "$settings" && fail "offsets were saved under \"??\": $(cat "$settings")"
key Tab Tab Tab Tab Tab Tab
key space              # 退出
gone "打印校准" || fail "退出 did not close the window"

# The cheque printed on each of them is moved by what was saved for it.
"$cli" print-cheque 10203301 --pdf cheque.pdf >/dev/null
for printed in "한국 2.0 1.0" "한글 -1.0 0.5"; do
  read -r queue dx dy <<<"$printed"
  rm -f "$PEMVORA_CUPS_OUT"/*.pdf
  "$cli" print-cheque 10203301 --printer "$queue" --reprint >/dev/null || fail "print-cheque --printer $queue failed"
  queue_done || fail "print-cheque --printer $queue wrote nothing"
  /usr/bin/python3 - "$(ls "$PEMVORA_CUPS_OUT"/*.pdf | head -1)" cheque.pdf "$support" "$dx" "$dy" <<'PY' ||
import sys
sys.path.insert(0, sys.argv[3])
import pdf_marks
dx, dy = float(sys.argv[4]), float(sys.argv[5])
(got,), (want,) = pdf_marks.pages_of(sys.argv[1]), pdf_marks.pages_of(sys.argv[2])
assert len(got.glyphs) == len(want.glyphs) > 40, (len(got.glyphs), len(want.glyphs))
for (gx, gy), (wx, wy) in zip(got.glyphs, want.glyphs):
    assert abs(gx - wx - dx) <= 0.3 and abs(gy - wy - dy) <= 0.3, (gx, gy, wx, wy)
PY
    fail "the cheque printed on $queue is not moved by ($dx, $dy)"
done

# The calibration sheet chosen by the command line, moved by the queue's own offsets.
rm -f "$PEMVORA_CUPS_OUT"/*.pdf
"$cli" calibration-sheet --printer 한글 >/dev/null || fail "calibration-sheet --printer 한글 failed"
queue_done || fail "calibration-sheet --printer 한글 wrote nothing"
/usr/bin/python3 - "$(ls "$PEMVORA_CUPS_OUT"/*.pdf | head -1)" "$support" <<'PY' || fail "the sheet on 한글 is not moved by (-1.0, 0.5)"
import sys
sys.path.insert(0, sys.argv[2])
import pdf_marks
page = pdf_marks.pages_of(sys.argv[1])[0]
for left, top, right, bottom in ((84, 12, 104, 19), (68, 20, 150, 27), (12, 64, 53, 70)):
    assert pdf_marks.has_horizontal(page, top + 0.5, left - 1.0, right - 1.0, 0.3), (left, top)
    assert pdf_marks.has_vertical(page, left - 1.0, top + 0.5, bottom + 0.5, 0.3), (left, top)
PY

echo "打印校准 on X: all checks passed; pictures in $shots"
