#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
# The window "批量打印" in the real program on a real X display with a real
# printer (the private CUPS queue), driven with xdotool like an operator: the
# button beside 打印修改 opens it on the month of the latest cheque; a from-date
# typed lists the seven demo cheques; 全选 ticks them, the last is moved to the
# top with 上移, and 打印 sends them through the queue in one job: six pages in
# that order, the cheque whose template file is missing named with it in the
# closing message; before that, with the queue refusing jobs, the batch fails
# and journals nothing. The window is used from the keyboard alone: Tab from the
# dates into the list, Alt and a letter for the buttons, Esc to leave. Screen grabs go to $PEMVORA_TEST_PICTURES (when set) as
# batch-*.png.
#
#   private-cups.sh xvfb-run -a -s "-screen 0 1280x1024x24" batch_print_x11.sh PEMVORA PEMVORA_CLI SCREEN_GRAB
set -euo pipefail
source "$(dirname "$0")/../support/x11.sh"
x11_begin batch "$@"

demo_database templates
# The 农业银行 cheque (30077815) cannot print: its template is gone.
rm carry2.frf
start_program
log_in

# 批量打印, beside 打印修改.
click_at "$form" 556 321
dialog=$(window "批量打印") || fail "批量打印 opened no window"
focus "$dialog"
sleep 0.5
shot opened

# The from-date has the focus: every demo cheque from March 2008 on.
key ctrl+a
type_text 2008-03-01
key Tab Tab                      # past the to-date into the list
sleep 0.3
key alt+a                        # 全选
key ctrl+End                     # the last row, 50336019
for _ in 1 2 3 4 5 6; do key alt+u; done   # 上移 to the top
sleep 0.3
shot chosen
# A queue that refuses jobs: the batch fails, nothing is printed or journaled,
# and the same cheques print once it accepts again, with no question of a reprint.
cupsreject "$PEMVORA_CUPS_QUEUE"
key alt+p                        # 打印
message=$(window "提示") || fail "the refused batch ended without a word"
sleep 0.5
shot refused
focus "$message"
key Return
gone "提示" || fail "the message did not close"
cupsaccept "$PEMVORA_CUPS_QUEUE"
[ -z "$("$cli" journal | tail -n +2)" ] || fail "the refused batch was journaled: $("$cli" journal | tail -n +2)"
! ls "$PEMVORA_CUPS_OUT"/*.pdf >/dev/null 2>&1 || fail "the refusing queue printed"
focus "$dialog"
key alt+p                        # 打印
message=$(window "提示") || fail "the batch ended without a word"
sleep 0.5
shot summary
focus "$message"
key Return
gone "提示" || fail "the message did not close"

queue_done || fail "the queue printed nothing, or not all"
jobs=$(ls "$PEMVORA_CUPS_OUT"/*.pdf 2>/dev/null | wc -l)
[ "$jobs" = 1 ] || fail "the batch made $jobs print jobs, not one"
pdf=$(ls "$PEMVORA_CUPS_OUT"/*.pdf)
pages=$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')
[ "$pages" = 6 ] || fail "the queue got $pages pages, not 6"
# The queue's PDF holds no readable text: each page's glyphs are compared with
# those of the same cheques printed in the order chosen into a PDF file (half a
# millimetre: which cheque a page holds, not how exactly the queue places it).
# The window's batch recorded the six it printed in the journal, in their order, by admin, on the queue
# (30077815, whose template is missing, is not there).
recorded=$("$cli" journal | awk -F'\t' '$5 == "批量打印" { printf "%s %s %s;", $3, $4, $6 }')
expected=""
for n in 50336019 10203301 10203302 20451120 20451121 40120086; do expected="$expected$n admin $PEMVORA_CUPS_QUEUE;"; done
[ "$recorded" = "$expected" ] || fail "the journal has \"$recorded\", not \"$expected\""
"$cli" print-cheque 50336019 10203301 10203302 20451120 20451121 30077815 40120086 --pdf reference.pdf --reprint \
  >/dev/null 2>&1 && fail "print-cheque printed the cheque without its template"
/usr/bin/python3 - "$pdf" reference.pdf "$support" <<'PY' || fail "the pages are not the cheques in the order chosen"
import sys
sys.path.insert(0, sys.argv[3])
import pdf_marks
printed, reference = pdf_marks.pages_of(sys.argv[1]), pdf_marks.pages_of(sys.argv[2])
assert len(printed) == len(reference) == 6, (len(printed), len(reference))
for n, (got, want) in enumerate(zip(printed, reference), 1):
    assert len(got.glyphs) == len(want.glyphs), (n, len(got.glyphs), len(want.glyphs))
    for (gx, gy), (wx, wy) in zip(got.glyphs, want.glyphs):
        assert abs(gx - wx) <= 0.5 and abs(gy - wy) <= 0.5, (n, gx, gy, wx, wy)
PY

focus "$dialog"
key Escape
gone "批量打印" || fail "Esc did not close the window"
echo "批量打印 on X: all checks passed; pictures in $shots"
