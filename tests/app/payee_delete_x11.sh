#!/bin/bash
# The payee window in the real program on a real X display, driven with
# xdotool like an operator: deleting a payee that a stored cheque uses is
# refused with a message that counts the cheques, and the cheque keeps its
# payee; deleting one that no cheque uses asks first and then deletes it. A
# name typed into a new row, with √ clicked while its cell is still being
# edited, is stored at once.
# Screen grabs go to $PEMVORA_TEST_PICTURES (when set) as payee-*.png.
#
#   xvfb-run -a -s "-screen 0 1280x1024x24" payee_delete_x11.sh PEMVORA PEMVORA_CLI SCREEN_GRAB
set -euo pipefail
source "$(dirname "$0")/../support/x11.sh"
x11_begin payee "$@"

payees() { "$cli" payees --db "$work/banck.mdb" | tail -n +2 | cut -f2; }
payees_hold() { payees | grep -qx "$1"; }

demo_database
PEMVORA_PRINTERS=none start_program
log_in
[ "$(payee_of 10203301)" = 北京华联商厦有限公司 ] || fail "the demo cheque has another payee"

# ---- 收款单位 on the toolbar opens the payee window on its first row,
# 北京华联商厦有限公司, which cheque 10203301 uses.
toolbar 0
list=$(window "收款单位") || fail "no payee window"
focus "$list"
sleep 0.5
shot window
navigator_button "$list" 5   # delete
message=$(window "提示") || fail "deleting a payee in use showed no message"
sleep 0.5
shot in-use
no_window "确认" || fail "a payee in use was offered for deletion"
focus "$message"
key Return
gone "提示" || fail "the message did not close"
payees | grep -qx 北京华联商厦有限公司 || fail "the payee in use was deleted"
[ "$(payee_of 10203301)" = 北京华联商厦有限公司 ] || fail "the cheque lost its payee"

# ---- 国网北京市电力公司, the third row, is used by no cheque: asked, then deleted.
focus "$list"
click_at "$list" 60 60   # a row of the grid
key ctrl+Home Down Down
sleep 0.3
navigator_button "$list" 5
question=$(window "确认") || fail "deleting an unused payee asked nothing"
sleep 0.5
shot delete-question
focus "$question"
key Return
gone "确认" || fail "the question did not close"
sleep 0.5
payees | grep -qx 国网北京市电力公司 && fail "the unused payee was not deleted"
[ "$(payees | wc -l)" -eq 6 ] || fail "another payee went too"
shot deleted

# ---- +, a name typed into the new row's cell and √ clicked while the cell is
# still being edited: the name is stored at once, without a word.
focus "$list"
navigator_button "$list" 4   # insert
sleep 0.3
key F2                       # the new row's name cell opens for editing
paste_text 北京新华书店
shot typed
navigator_button "$list" 6   # post, the cell still open
no_window "提示" || { shot post-refused; fail "√ refused the name typed in the open cell"; }
eventually payees_hold 北京新华书店 || fail "√ did not store the name typed in the open cell"
shot posted

echo "payee window on X: all checks passed; pictures in $shots"
