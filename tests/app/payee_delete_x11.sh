#!/bin/bash
# The payee window in the real program on a real X display, driven with
# xdotool like an operator: deleting a payee that a stored cheque uses is
# refused with a message that counts the cheques, and the cheque keeps its
# payee; deleting one that no cheque uses asks first and then deletes it.
# Screen grabs go to $PEMVORA_TEST_PICTURES (when set) as payee-*.png.
#
#   xvfb-run -a -s "-screen 0 1280x1024x24" payee_delete_x11.sh PEMVORA PEMVORA_CLI SCREEN_GRAB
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
  "$grab" "$shots/payee-failure.png" || true
  cat "$work/program.log" >&2 || true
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

no_window() {
  for _ in $(seq 25); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  return 1
}

type_text() { xdotool type --delay 120 "$1"; sleep 0.2; }
key() { xdotool key --delay 60 "$@"; }
payee_of() { "$cli" cheques --db "$work/banck.mdb" | awk -F'\t' -v n="$1" '$1 == n { print $7 }'; }
payees() { "$cli" payees --db "$work/banck.mdb" | tail -n +2 | cut -f2; }

cd "$work"
"$cli" make-db banck.mdb --demo >/dev/null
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
sleep 0.5
[ "$(payee_of 10203301)" = 北京华联商厦有限公司 ] || fail "the demo cheque has another payee"

# ---- 收款单位 on the toolbar opens the payee window on its first row,
# 北京华联商厦有限公司, which cheque 10203301 uses.
xdotool mousemove --window "$form" 30 26 click 1
list=$(window "收款单位") || fail "no payee window"
xdotool windowfocus --sync "$list"
sleep 0.5
"$grab" "$shots/payee-window.png"
eval "$(xdotool getwindowgeometry --shell "$list")"   # WIDTH, HEIGHT
# The navigator's delete button: the sixth of seven along the bottom.
delete_x=$((2 + (WIDTH - 4) * 11 / 14))
delete_y=$((HEIGHT - 14))
xdotool mousemove --window "$list" "$delete_x" "$delete_y" click 1
message=$(window "提示") || fail "deleting a payee in use showed no message"
sleep 0.5
"$grab" "$shots/payee-in-use.png"
no_window "确认" || fail "a payee in use was offered for deletion"
xdotool windowfocus --sync "$message"
key Return
no_window "提示" || fail "the message did not close"
payees | grep -qx 北京华联商厦有限公司 || fail "the payee in use was deleted"
[ "$(payee_of 10203301)" = 北京华联商厦有限公司 ] || fail "the cheque lost its payee"

# ---- 国网北京市电力公司, the third row, is used by no cheque: asked, then deleted.
xdotool windowfocus --sync "$list"
xdotool mousemove --window "$list" 60 60 click 1   # a row of the grid
key ctrl+Home Down Down
sleep 0.3
xdotool mousemove --window "$list" "$delete_x" "$delete_y" click 1
question=$(window "确认") || fail "deleting an unused payee asked nothing"
sleep 0.5
"$grab" "$shots/payee-delete-question.png"
xdotool windowfocus --sync "$question"
key Return
no_window "确认" || fail "the question did not close"
sleep 0.5
payees | grep -qx 国网北京市电力公司 && fail "the unused payee was not deleted"
[ "$(payees | wc -l)" -eq 6 ] || fail "another payee went too"
"$grab" "$shots/payee-deleted.png"

echo "payee deletion on X: all checks passed; pictures in $shots"
