#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
#
# A printed cheque is locked, tried in the real program on a real X display
# with xdotool like an operator: the demo's cheque 50336019 is printed (by
# print-cheque, as 打印 prints it) from a registered cheque book; in the
# window its amount is changed and 保存 is refused with the message that says
# how to go on; 作废并重开 with a reason voids it and opens a new cheque with
# the changed amount, the book's next blank number and today's date, which
# 保存 stores. A deposit slip printed for another cheque (print-deposit-slip)
# locks that cheque's amount the same way.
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

# ---- A payment password typed into the printed cheque: refused, it is locked too.
click_at "$form" 630 272   # the 支付密码 box
type_text 0123456789012345
key Tab
save_button
message=$(window "提示") || fail "保存 of a printed cheque's new payment password said nothing"
sleep 0.5
shot password-locked
focus "$message"
key n                      # 否: nothing changes
gone "提示" || fail "the message did not close"
"$cli" register --csv "$work/passwords.csv" --with-password >/dev/null || fail "register --with-password failed"
! grep -q 0123456789012345 "$work/passwords.csv" || fail "the printed cheque's payment password was stored"
focus "$form"
click_at "$form" 630 272
key ctrl+a BackSpace Tab   # the box as stored again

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
click_at "$form" 630 294   # the 附加信息 box of the new cheque
paste_text 补开
key Tab
save_button
eventually amount_is 50336001 12345.67 || fail "the new cheque was not stored under 50336001"
sleep 0.3
shot stored
[ "$(stored)" -eq $((before + 1)) ] || fail "not exactly one cheque was stored"
amount_is 50336019 19850.00 || fail "the voided cheque changed"
[ "$(field_of 50336001 2)" = "$(date +%F)" ] \
  || fail "the new cheque is not dated today but $(field_of 50336001 2) (the voided one's $(field_of 50336019 2))"
"$cli" history 50336001 | grep -q $'\t重开\t' || fail "the new cheque's history does not say it was reissued"
"$cli" history 50336001 | grep -q '附加信息 补开' || fail "the new cheque's history does not name its note"
"$cli" register --csv "$work/passwords.csv" --with-password >/dev/null || fail "register --with-password failed"
tr -d '\r' <"$work/passwords.csv" | grep -q '^50336001,.*,$' \
  || fail "the new cheque took a payment password: $(grep ^50336001 "$work/passwords.csv")"

# ---- A deposit slip printed for a cheque (from the command line) locks its amount.
printf '收款单位,金额,用途,开户银行,账号\n北京顺达物流有限公司,3100.00,货款,工商银行北京中关村支行,6222020200112345678\n' \
  >"$work/payments.csv"
"$cli" import-payments "$work/payments.csv" --account 110902345610801 --type transfer --add-payees >/dev/null \
  || fail "the payment list was not stored"
"$cli" print-deposit-slip 50336002 --pdf "$work/slip.pdf" >/dev/null || fail "print-deposit-slip did not print 50336002"
focus "$form"
key F5
nav last
click_at "$form" 110 203   # the amount box
key ctrl+a
type_text 3900
key Tab
sleep 0.3
save_button
message=$(window "提示") || fail "保存 of a cheque whose slip was printed said nothing"
sleep 0.5
shot slip-locked
focus "$message"
key n                      # 否: nothing changes
gone "提示" || fail "the message did not close"
amount_is 50336002 3100.00 || fail "the cheque whose slip was printed was changed: $(amount_of 50336002)"

# ---- The voided cheque cannot be printed.
"$cli" print-cheque 50336019 --pdf "$work/again.pdf" --reprint >/dev/null 2>"$work/refused.txt" \
  && fail "print-cheque printed a voided cheque"
grep -q "已作废,不能打印" "$work/refused.txt" || fail "print-cheque did not say why: $(cat "$work/refused.txt")"
[ ! -e "$work/again.pdf" ] || fail "a PDF of the voided cheque was written"

echo "cheque life on X: all checks passed; pictures in $shots"
