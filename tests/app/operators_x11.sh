#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Operators' passwords in the real program on a real X display, driven with
# xdotool like an operator: the operator window shows dots, never a password;
# admin sets his own with "修改口令" (the current one first; a character GBK
# lacks is refused with a message), adds 李会计 and sets his password (Alt+K);
# the next starts log in with the new passwords only, and the database holds
# neither in clear. Without a mouse, Tab reaches the buttons, a name is typed
# into the grid, and one Esc gives up a refused name. Screen grabs go to $PEMVORA_TEST_PICTURES (when set) as operators-*.png.
#
#   xvfb-run -a -s "-screen 0 1280x1024x24" operators_x11.sh PEMVORA PEMVORA_CLI SCREEN_GRAB
set -euo pipefail
source "$(dirname "$0")/../support/x11.sh"
x11_begin operators "$@"

# Answers the "提示" box that must come now, after a grab of it.
acknowledge() {
  local message
  message=$(window "提示") || fail "no message after $1"
  sleep 0.3
  shot "$1"
  focus "$message"
  key Return
  gone "提示" || fail "the message after $1 did not close"
}

# Logs in as $1 with the password $2 (typed as it is on the keyboard).
log_in_as() {
  login=$(window "Pemvora－登录") || fail "no login window"
  focus "$login"
  key shift+Tab   # the cursor waits in the password box under a name shown
  key ctrl+a
  paste_text "$1"
  click_at "$login" 132 49   # the password box
  type_text "$2"
  key Return
}

demo_database
PEMVORA_PRINTERS=none start_program
log_in
toolbar 4                    # 人员管理
operators=$(window "用户管理") || fail "no operator window"
focus "$operators"
sleep 0.5
shot window
change_button() { click_at "$operators" 221 229; }   # 修改口令

# ---- admin's own password: the current one, then a new one typed twice.
change_button
dialog=$(window "修改口令") || fail "修改口令 opened no dialog for the operator logged in"
focus "$dialog"
sleep 0.3
shot own-dialog
type_text 579
key Tab
paste_text "新口令😀"
key Tab
paste_text "新口令😀"
key Return
acknowledge refused-character
focus "$dialog"
type_text "k8'Q x"           # the cursor is back in the new password, emptied
key Tab
type_text "k8'Q x"
key Return
acknowledge changed
gone "修改口令" || fail "the dialog stayed after the password was changed"

# ---- A new operator, then his password, set by admin without knowing one.
focus "$operators"
click_at "$operators" 50 229  # 增 加: a new row, the grid's current cell on it
key F2
paste_text 李会计
key Return
click_at "$operators" 50 50   # back on admin's row: 李会计 is stored
sleep 0.3
click_at "$operators" 50 72   # 李会计's row: no password yet
sleep 0.3
shot new-operator
key alt+k                     # 修改口令(K), from the keyboard
dialog=$(window "重设口令") || fail "admin was not offered to set 李会计's password"
focus "$dialog"
type_text lk2026
key Tab
type_text lk2026
key Return
acknowledge reset
gone "重设口令" || fail "the reset dialog stayed"
focus "$operators"
sleep 0.3
shot dots

# ---- The keyboard alone: Tab goes on from the grid to the buttons, a name
# typed in the grid goes to its row with Return; a refused name is given up
# with one Esc, and the next closes the window.
click_at "$operators" 50 50   # admin's row, the grid has the focus
key Tab                       # 增 加
sleep 0.3
shot tab-to-button
key space                     # a new row, the cursor in it
type_text wang
key Return
key Up                        # wang is stored
key Down
key F2
key ctrl+a
type_text admin
key Return
key Up                        # refused: another's name
acknowledge refused-name
focus "$operators"
key Escape
sleep 0.3
shot escaped
xdotool search --onlyvisible --name "^用户管理\$" >/dev/null || fail "one Esc after a refused name closed the window"
key Escape
gone "用户管理" || fail "the second Esc did not close the operator window"
stop

dump=$(printf "PRAGMA key='quendr7251';\n.dump\n" | sqlcipher banck.mdb)
grep -q "李会计" <<<"$dump" || fail "李会计 is not stored"
names=$(printf "PRAGMA key='quendr7251';\nSELECT user_name FROM admin ORDER BY rowid;\n" | sqlcipher banck.mdb |
  grep -v '^ok$' | tr '\n' ' ')
[ "$names" = "admin 李会计 wang " ] || fail "the operators stored are $names (wang typed without a mouse, no refused name)"
grep -qF "k8'Q x" <<<"$dump" && fail "the database holds admin's password in clear"
grep -qF "k8''Q x" <<<"$dump" && fail "the database holds admin's password in clear"
grep -q "lk2026" <<<"$dump" && fail "the database holds 李会计's password in clear"

# ---- The next starts: 579 no longer logs in, the new passwords do.
PEMVORA_PRINTERS=none start_program
log_in_as admin 579
message=$(window "登录提示") || fail "579 still logged admin in"
shot old-password
focus "$message"
key Return
gone "登录提示" || fail "the login message did not close"
log_in_as 李会计 lk2026
window "Pemvora V2.0" >/dev/null || fail "李会计 did not log in with the password admin set"
stop
PEMVORA_PRINTERS=none start_program
log_in_as admin "k8'Q x"
window "Pemvora V2.0" >/dev/null || fail "admin did not log in with his new password"
shot logged-in
stop

echo "operator passwords on X: all checks passed; pictures in $shots"
