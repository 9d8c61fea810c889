#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The cheque window in daily use, tried in the real program on a real X
# display with xdotool like an operator:
#  - the login shows admin and waits in the password box: 579 and Enter log in;
#  - Down moves on from the number box to the bank box and changes neither;
#    in the bank box, a list, Down picks the next bank and the focus stays;
#  - the amount box emptied leaves the capital amount empty too;
#  - a new cheque started by mistake is given up with Esc (asked first, as a
#    number was typed into it) and with 取消 (nothing typed: not asked), and
#    the cheque shown before comes back;
#  - 批量打印 of two cheques while a third is shown, with no printer: they go
#    into a PDF file instead, the window still shows the third cheque as it
#    was, and 退出 asks only whether to quit; nothing stored changed.
# Screen grabs go to $PEMVORA_TEST_PICTURES (when set) as window-*.png.
#
#   tests/support/xvfb.sh cheque_window_x11.sh PEMVORA PEMVORA_CLI SCREEN_GRAB
set -euo pipefail
source "$(dirname "$0")/../support/x11.sh"
x11_begin window "$@"

failure_details() { "$cli" cheques --db "$work/banck.mdb"; }
number_box() { click_at "$form" 660 112; }
amount_box() { click_at "$form" 110 203; }
# The capital amount's box, inside its frame.
capital_ink() { ink "$form" 233 196 390 15; }
# The focused box holds the text (read by copying it).
holds() { [ "$(copied_text)" = "$1" ]; }

demo_database templates
PEMVORA_PRINTERS=none start_program
log_in                  # only the password is typed
shot logged-in
before=$(cheques)

# ---- Down moves on from a box it does not change, and a list keeps it.
nav first
nav next
nav next                # 20451120, paid from 建设银行北京朝阳支行
number_box
holds 20451120 || fail "the number box does not show 20451120"
key Down
holds 建设银行北京朝阳支行 || fail "Down from the number box did not reach the bank box, or changed it"
key Down
holds 农业银行北京丰台支行 || fail "Down in the bank box did not pick the next bank there"
shot bank-down
key Up
holds 建设银行北京朝阳支行 || fail "Up in the bank box did not pick the bank back"

# ---- The amount box emptied: no capital amount either.
[ "$(capital_ink)" -gt 0 ] || fail "no capital amount is shown"
amount_box
key ctrl+a BackSpace
sleep 0.3
shot amount-emptied
[ "$(capital_ink)" -eq 0 ] || fail "the capital amount still shows with the amount box empty"
type_text 120034.56
[ "$(capital_ink)" -gt 0 ] || fail "the capital amount did not come back"

# ---- A new cheque given up: Esc asks, as a number was typed; 取消 of an empty one does not.
new_button
number_box
type_text 70000009
key Escape
question=$(window "提示") || fail "Esc on a new cheque with a number asked nothing"
sleep 0.3
shot give-up-question
focus "$question"
key y                   # 是: give it up
gone "提示" || fail "the question did not close"
focus "$form"
number_box
holds 20451120 || fail "Esc did not bring back the cheque shown before"
new_button
cancel_button
no_window "提示" || fail "取消 of an untouched new cheque asked something"
number_box
holds 20451120 || fail "取消 did not bring back the cheque shown before"
nav next
number_box
holds 20451121 || fail "the navigator does not move after 取消"
nav prior
[ "$(cheques)" = "$before" ] || fail "a given-up cheque was stored"

# ---- 批量打印 of the two cheques of March while 20451120 is shown, no printer.
batch_button
dialog=$(window "批量打印") || fail "批量打印 opened no window"
focus "$dialog"
sleep 0.5
key ctrl+a              # the from-date has the focus
type_text 2008-03-01
key Tab ctrl+a          # the to-date
type_text 2008-03-31
key Tab
sleep 0.3
shot batch-march
key alt+a                        # 全选
key alt+p                        # 打印
offer=$(window "提示") || fail "打印 without a printer said nothing"
focus "$offer"
key y                            # 是: into a PDF file instead
asked=$(window "打印到 PDF 文件") || fail "no file was asked for"
focus "$asked"
key ctrl+a
type_text "$work/march.pdf"
key Return
message=$(window "提示") || fail "the batch ended without a word"
sleep 0.5
shot batch-printed
focus "$message"
key Return
gone "提示" || fail "the message did not close"
[ "$(pdfinfo "$work/march.pdf" | sed -n 's/^Pages: *//p')" = 2 ] || fail "the PDF file does not hold the two cheques"
focus "$dialog"
key Escape
gone "批量打印" || fail "the batch window did not close"

focus "$form"
number_box
holds 20451120 || fail "after the batch the window shows another cheque's number"
key Down
holds 建设银行北京朝阳支行 || fail "after the batch the window shows another bank"
amount_box
holds 120034.56 || fail "after the batch the window shows another amount"
shot after-batch
quit_button
window "确认" >/dev/null || fail "退出 after the batch did not ask whether to quit"
no_window "提示" || fail "退出 after the batch asked to save a cheque nobody changed"
focus "$(window "确认")"
key n                   # 否: stay
window "Pemvora V2.0" >/dev/null || fail "the cheque window closed"
[ "$(cheques)" = "$before" ] || fail "the stored cheques changed"

echo "cheque window on X: all checks passed; pictures in $shots"
