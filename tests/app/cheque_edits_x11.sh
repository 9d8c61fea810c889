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

program=$(realpath "$1")
cli=$(realpath "$2")
grab=$(realpath "$3")

work=$(mktemp -d)
shots=${PEMVORA_TEST_PICTURES:-$work/shots}
mkdir -p "$shots"
shots=$(realpath "$shots")
export XDG_CONFIG_HOME=$work/config
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  "$grab" "$shots/edits-failure.png" || true
  cat "$work/program.log" >&2 || true
  "$cli" cheques --db "$work/banck.mdb" >&2 || true
  exit 1
}

# The id of the visible window with this exact title, waiting up to 10 s.
window() {
  local id
  for _ in $(seq 50); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}

# Waits up to 10 s for the window to go.
gone() {
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  return 1
}

# Watches for 2 s that no window with this exact title appears.
no_window() {
  for _ in $(seq 10); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && return 1
    sleep 0.2
  done
  return 0
}

type_text() { xdotool type --delay 120 "$1"; sleep 0.2; }
# Characters outside the keyboard map are typed by remapping a key for each;
# on a busy machine a quick remap can lose the character, so these go slowly.
type_chinese() { xdotool type --delay 300 "$1"; sleep 0.3; }
key() { xdotool key --delay 60 "$@"; }
# Clicks at (x, y) of the window.
click_at() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }
# Clicks the button whose top-left corner is (x, y) in the window.
click() { click_at "$1" $(($2 + 20)) $(($3 + 12)); }
# The cheque window's controls (client coordinates).
new_button() { click "$form" 217 307; }    # 增加
save_button() { click "$form" 285 307; }   # 保存
print_button() { click "$form" 353 307; }  # 打印
nav() {                                    # the navigator: first prior next last
  local i
  case $1 in first) i=0 ;; prior) i=1 ;; next) i=2 ;; last) i=3 ;; esac
  click_at "$form" $((9 + 42 * i + 21)) 321
}
toolbar() { click_at "$form" $((60 * $1 + 30)) 25; }   # 0 收款单位 ... 5 打印校准, then 支票登记簿 (76 wide)
quit_button() { click_at "$form" $((60 * 6 + 76 + 30)) 25; }   # 退出, the last button

cheques() { "$cli" cheques --db "$work/banck.mdb" | tail -n +2; }
sql() { sqlcipher "$work/banck.mdb" "PRAGMA key = 'quendr7251'; $1"; }
stored() { cheques | wc -l; }
field_of() { cheques | awk -F'\t' -v n="$1" -v f="$2" '$1 == n { print $f }'; }

cd "$work"
"$cli" make-db banck.mdb --demo >/dev/null
"$cli" make-templates . >/dev/null
# The payee of cheque 20451121 (the fourth) is deleted behind the program's back.
sql "DELETE FROM skdw WHERE dw_dh = 4;" >/dev/null
[ "$(field_of 20451121 7)" = "" ] || fail "the payee row was not deleted"
PEMVORA_PRINTERS=none "$program" >"$work/program.log" 2>&1 &
pid=$!

login=$(window "Pemvora－登录") || fail "no login window"
xdotool windowfocus --sync "$login"
key ctrl+a
type_text admin
xdotool mousemove --window "$login" 132 49 click 1   # the password box
type_text 579
key Return

form=$(window "Pemvora V2.0") || fail "no cheque window"
xdotool windowfocus --sync "$form"
before=$(stored)

# ---- Browsing to the cheque whose payee is gone: the box is empty, 打印 refused.
nav first
nav next
nav next   # 20451120: payee 中关村科技园物业管理有限公司
nav next   # 20451121: its payee row is gone
sleep 0.5
"$grab" "$shots/edits-payee-gone.png"
no_window "提示" || fail "browsing asked something"
print_button
message=$(window "提示") || fail "打印 of a cheque without its payee said nothing"
sleep 0.5
"$grab" "$shots/edits-payee-gone-print.png"
no_window "Preview" || fail "a cheque without its payee was previewed"
xdotool windowfocus --sync "$message"
key Return
gone "提示" || fail "the message did not close"
[ "$(stored)" -eq "$before" ] || fail "a row was saved"

# ---- A payee added in the payee window, then used in a new cheque.
xdotool windowfocus --sync "$form"
toolbar 0
payees=$(window "收款单位") || fail "no payee window"
xdotool windowfocus --sync "$payees"
sleep 0.3
read -r width height < <(xdotool getwindowgeometry --shell "$payees" | awk -F= '/WIDTH/ { w = $2 } /HEIGHT/ { h = $2 } END { print w, h }')
# The navigator along the bottom: first prior next last insert delete post.
navigator_button() { click_at "$payees" $((2 + (width - 4) * (2 * $1 + 1) / 14)) $((height - 14)); }
navigator_button 4   # insert: a new row, the grid's current cell on it
sleep 0.3
key F2
type_chinese 首都机场集团有限公司
key Return
navigator_button 6   # post
sleep 0.3
no_window "提示" || fail "posting the new payee was refused"
"$grab" "$shots/edits-payee-added.png"
[ "$(sql "SELECT skdw FROM skdw WHERE dw_dh = 8;")" = 首都机场集团有限公司 ] ||
  fail "the payee window did not store the new payee with id 8"
xdotool windowfocus --sync "$payees"
key Escape
gone "收款单位" || fail "the payee window did not close"

xdotool windowfocus --sync "$form"
new_button
key Tab Tab             # the date stays today's; on to the amount
type_text 3600
key Tab Tab             # over the print mode to the payee
type_chinese 首都机场集团有限公司
key Tab
type_text 70000001
key Tab
type_chinese 工商银行北京海淀支行
key Tab Tab
type_chinese 房租
sleep 0.3
"$grab" "$shots/edits-new-payee-filled.png"
save_button
no_window "提示" || fail "保存 of a cheque for the new payee asked or refused"
[ "$(stored)" -eq $((before + 1)) ] || fail "保存 did not store the cheque"
[ "$(sql "SELECT dw_h FROM ZPJE WHERE zphm = '70000001';")" = 8 ] || fail "the cheque was not stored with the new payee's id"
[ "$(field_of 70000001 7)" = 首都机场集团有限公司 ] || fail "the cheque shows another payee"

# ---- The stored cheque changed and saved: asked, then updated in place.
xdotool mousemove --window "$form" 110 203 click 1   # the amount box
key ctrl+a
type_text 3650
save_button
question=$(window "提示") || fail "保存 of a changed stored cheque asked nothing"
sleep 0.5
"$grab" "$shots/edits-update-question.png"
xdotool windowfocus --sync "$question"
key y                   # 是
gone "提示" || fail "the question did not close"
no_window "提示" || fail "the update was refused"
[ "$(stored)" -eq $((before + 1)) ] || fail "the update stored another row"
[ "$(field_of 70000001 3)" = 3650.00 ] || fail "the update was not stored"

# ---- 退出 with a filled, unsaved new cheque: asked; cancel keeps it.
xdotool windowfocus --sync "$form"
new_button
key Tab Tab
type_text 880
key Tab Tab Tab
type_text 70000002
sleep 0.3
quit_button
question=$(window "提示") || fail "退出 with an unsaved cheque asked nothing"
sleep 0.5
"$grab" "$shots/edits-quit-question.png"
xdotool windowfocus --sync "$question"
key Escape              # 取消
gone "提示" || fail "the question did not close"
window "Pemvora V2.0" >/dev/null || fail "the cheque window closed on cancel"
kill -0 "$pid" || fail "the program ended on cancel"
"$grab" "$shots/edits-quit-cancelled.png"

# ---- ... and discard ends the program without storing it.
xdotool windowfocus --sync "$form"
quit_button
question=$(window "提示") || fail "退出 asked nothing the second time"
xdotool windowfocus --sync "$question"
key n                   # 否: discard
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$pid" 2>/dev/null && fail "the program did not end after discarding"
wait "$pid" || fail "the program ended with an error"
pid=
[ "$(stored)" -eq $((before + 1)) ] || fail "the discarded cheque was stored"
[ -z "$(field_of 70000002 1)" ] || fail "the discarded cheque was stored"

echo "cheque edits on X: all checks passed; pictures in $shots"
