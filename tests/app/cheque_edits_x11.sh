#!/bin/bash
# The cheque window keeps cheques right in daily use, tried in the real
# program on a real X display with xdotool like an operator:
#  - a cheque whose payee row was deleted shows an empty payee box (not the
#    previous cheque's) and 打印 refuses it, naming what is missing;
#  - a payee added in the payee window is found by the cheque window at once:
#    保存 stores the cheque with the new payee's id;
#  - 保存 on a changed stored cheque asks, then updates it (no "支票号码重复");
#  - 退出 with a filled, unsaved cheque asks save / discard / cancel: cancel
#    keeps the window, discard ends the program and stores nothing.
# Screen grabs go to $PEMVORA_TEST_PICTURES (when set) as edits-*.png.
#
#   xvfb-run -a -s "-screen 0 1280x1024x24" cheque_edits_x11.sh PEMVORA PEMVORA_CLI SCREEN_GRAB
set -euo pipefail
source "$(dirname "$0")/../support/x11.sh"
x11_begin edits "$@"

failure_details() { "$cli" cheques --db "$work/banck.mdb"; }
sql() { sqlcipher "$work/banck.mdb" "PRAGMA key = 'quendr7251'; $1"; }

demo_database templates
# The payee of cheque 20451121 (the fourth) is deleted behind the program's back.
sql "DELETE FROM skdw WHERE dw_dh = 4;" >/dev/null
[ "$(payee_of 20451121)" = "" ] || fail "the payee row was not deleted"
PEMVORA_PRINTERS=none start_program
log_in
before=$(stored)

# ---- Browsing to the cheque whose payee is gone: the box is empty, 打印 refused.
nav first
nav next
nav next   # 20451120: payee 中关村科技园物业管理有限公司
nav next   # 20451121: its payee row is gone
sleep 0.5
shot payee-gone
no_window "提示" || fail "browsing asked something"
print_button
message=$(window "提示") || fail "打印 of a cheque without its payee said nothing"
sleep 0.5
shot payee-gone-print
no_window "Preview - 支票 20451121" || fail "a cheque without its payee was previewed"
focus "$message"
key Return
gone "提示" || fail "the message did not close"
[ "$(stored)" -eq "$before" ] || fail "a row was saved"

# ---- A payee added in the payee window, then used in a new cheque.
focus "$form"
toolbar 0
payees=$(window "收款单位") || fail "no payee window"
focus "$payees"
sleep 0.3
navigator_button "$payees" 4   # insert: a new row, the grid's current cell on it
sleep 0.3
key F2
paste_text 首都机场集团有限公司
key Return
navigator_button "$payees" 6   # post
sleep 0.3
no_window "提示" || fail "posting the new payee was refused"
shot payee-added
[ "$(sql "SELECT skdw FROM skdw WHERE dw_dh = 8;")" = 首都机场集团有限公司 ] ||
  fail "the payee window did not store the new payee with id 8"
focus "$payees"
key Escape
gone "收款单位" || fail "the payee window did not close"

focus "$form"
new_cheque 3600 首都机场集团有限公司 70000001 工商银行北京海淀支行 房租
shot new-payee-filled
save_button
no_window "提示" || fail "保存 of a cheque for the new payee asked or refused"
[ "$(stored)" -eq $((before + 1)) ] || fail "保存 did not store the cheque"
[ "$(sql "SELECT dw_h FROM ZPJE WHERE zphm = '70000001';")" = 8 ] || fail "the cheque was not stored with the new payee's id"
[ "$(payee_of 70000001)" = 首都机场集团有限公司 ] || fail "the cheque shows another payee"

# ---- The stored cheque changed and saved: asked, then updated in place.
xdotool mousemove --window "$form" 110 203 click 1   # the amount box
key ctrl+a
type_text 3650
save_button
question=$(window "提示") || fail "保存 of a changed stored cheque asked nothing"
sleep 0.5
shot update-question
focus "$question"
key y                   # 是
gone "提示" || fail "the question did not close"
no_window "提示" || fail "the update was refused"
[ "$(stored)" -eq $((before + 1)) ] || fail "the update stored another row"
[ "$(amount_of 70000001)" = 3650.00 ] || fail "the update was not stored"

# ---- 退出 with a filled, unsaved new cheque: asked; cancel keeps it.
focus "$form"
new_button
key Tab Tab
type_text 880
key Tab Tab Tab
type_text 70000002
sleep 0.3
quit_button
question=$(window "提示") || fail "退出 with an unsaved cheque asked nothing"
sleep 0.5
shot quit-question
focus "$question"
key Escape              # 取消
gone "提示" || fail "the question did not close"
window "Pemvora V2.0" >/dev/null || fail "the cheque window closed on cancel"
kill -0 "$pid" || fail "the program ended on cancel"
shot quit-cancelled

# ---- ... and discard ends the program without storing it.
focus "$form"
quit_button
question=$(window "提示") || fail "退出 asked nothing the second time"
focus "$question"
key n                   # 否: discard
ended || fail "the program did not end after discarding"
[ "$exit_code" -eq 0 ] || fail "the program ended with exit code $exit_code"
[ "$(stored)" -eq $((before + 1)) ] || fail "the discarded cheque was stored"
[ -z "$(field_of 70000002 1)" ] || fail "the discarded cheque was stored"

echo "cheque edits on X: all checks passed; pictures in $shots"
