#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
#
# A printed cheque is locked, tried in the real program on a real X display
# with xdotool like an operator: the demo's cheque 50336019 is printed (by
# print-cheque, as 打印 prints it) from a registered cheque book; in the
# window its amount is changed and 保存 is refused with the message that says
# how to go on; 作废并重开 with a reason voids it and opens a new cheque with
# the changed amount and the book's next blank number, which 保存 stores.
# Screen grabs go to $PEMVORA_TEST_PICTURES (when set) as life-*.png.
#
#   xvfb-run -a -s "-screen 0 1280x1024x24" cheque_life_x11.sh PEMVORA PEMVORA_CLI SCREEN_GRAB
set -euo pipefail
source "$(dirname "$0")/../support/x11.sh"
x11_begin life "$@"

failure_details() { "$cli" cheques --db "$work/banck.mdb" | tail -n 3; "$cli" history 50336019 --db "$work/banck.mdb"; }

demo_database templates
"$cli" cheque-book add --account 110902345610801 --type transfer --first 50336001 --count 50 >/dev/null \
  || fail "the cheque book was not registered"
"$cli" print-cheque 50336019 --pdf "$work/printed.pdf" >/dev/null || fail "print-cheque did not print 50336019"
PEMVORA_PRINTERS=none start_program
log_in
before=$(stored)
shot printed
[ "$(row_of 50336019 | cut -f1)" = 50336019 ] || fail "the demo's last cheque is missing"

# ---- The amount changed, 保存: refused, with the way on.
click_at "$form" 110 203   # the amount box
key ctrl+a
type_text 12345.67
key Tab
sleep 0.3
save_button
message=$(window "提示") || fail "保存 of a changed printed cheque said nothing"
sleep 0.5
shot locked
focus "$message"
key n                      # 否: nothing changes
gone "提示" || fail "the message did not close"
amount_is 50336019 19850.00 || fail "the printed cheque was changed: $(amount_of 50336019)"
[ "$(stored)" -eq "$before" ] || fail "a row was stored"

# ---- 保存 again, 是: 作废并重开 asks the reason, then opens the new cheque.
focus "$form"
save_button
message=$(window "提示") || fail "the second 保存 said nothing"
focus "$message"
key y                      # 是: 作废并重开
reason=$(window "作废并重开") || fail "no box for the reason"
focus "$reason"
paste_text 金额写错
sleep 0.3
shot reason
key Return
gone "作废并重开" || fail "the reason box did not close"
sleep 0.5
shot reissued
focus "$form"
[ "$("$cli" register --status void --csv "$work/void.csv" >/dev/null; tail -n +2 "$work/void.csv" | cut -d, -f1)" = 50336019 ] \
  || fail "50336019 was not voided"
"$cli" history 50336019 | grep -q $'\t作废\t状态 已打印 → 作废\t金额写错' || fail "the void is not in the history"
save_button
eventually amount_is 50336001 12345.67 || fail "the new cheque was not stored under 50336001"
sleep 0.3
shot stored
[ "$(stored)" -eq $((before + 1)) ] || fail "not exactly one cheque was stored"
amount_is 50336019 19850.00 || fail "the voided cheque changed"
"$cli" history 50336001 | grep -q $'\t重开\t' || fail "the new cheque's history does not say it was reissued"

# ---- The voided cheque cannot be printed.
"$cli" print-cheque 50336019 --pdf "$work/again.pdf" --reprint >/dev/null 2>"$work/refused.txt" \
  && fail "print-cheque printed a voided cheque"
grep -q "已作废,不能打印" "$work/refused.txt" || fail "print-cheque did not say why: $(cat "$work/refused.txt")"
[ ! -e "$work/again.pdf" ] || fail "a PDF of the voided cheque was written"

echo "cheque life on X: all checks passed; pictures in $shots"
