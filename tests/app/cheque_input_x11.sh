#!/bin/bash
# What an operator types into the cheque window of the real program, on a real
# X display, with xdotool: characters GBK cannot hold are refused in the
# purpose and payee boxes with a message (the program goes on and saves what
# the boxes kept); a whole date typed after Ctrl+A is taken, and one that
# does not exist is refused; 50,000,000.00 shows its digits in the amount grid.
# Screen grabs go to $PEMVORA_TEST_PICTURES (when set) as input-*.png.
#
#   xvfb-run -a -s "-screen 0 1280x1024x24" cheque_input_x11.sh PEMVORA PEMVORA_CLI SCREEN_GRAB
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
  "$grab" "$shots/input-failure.png" || true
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
click() { xdotool mousemove --window "$1" $(($2 + 20)) $(($3 + 12)) click 1; }
alive() { kill -0 "$pid" 2>/dev/null || fail "the program ended"; }
# The message box of a refusal: grabbed, then closed with Enter.
refused() {
  local box
  box=$(window "提示") || fail "no message for $1"
  sleep 0.3
  "$grab" "$shots/input-$2.png"
  xdotool windowfocus --sync "$box"
  key Return
  no_window "提示" || fail "the message stayed open"
  alive
  xdotool windowfocus --sync "$form"
}
row_of() { "$cli" cheques --db "$work/banck.mdb" | awk -F'\t' -v n="$1" '$1 == n'; }

cd "$work"
"$cli" make-db banck.mdb --demo >/dev/null
PEMVORA_PRINTERS=none "$program" >"$work/program.log" 2>&1 &
pid=$!

login=$(window "Pemvora－登录") || fail "no login window"
xdotool windowfocus --sync "$login"
key ctrl+a
type_text admin
xdotool mousemove --window "$login" 132 49 click 1
type_text 579
key Return

form=$(window "Pemvora V2.0") || fail "no cheque window"
xdotool windowfocus --sync "$form"

click "$form" 217 307   # 增加
sleep 0.3
key Tab                 # the date box
key ctrl+a
type_text 2008-2-30
refused "2008-2-30" date-refused
key ctrl+a
type_text 2026-01-10
key Tab                 # the amount
type_text 50000000
key Tab Tab
type_text 中关村科技园物业管理有限公司
type_text 😀
refused "😀 in the payee" payee-refused
key Tab
type_text 90000001
key Tab
type_text 建设银行北京朝阳支行
key Tab Tab
type_text 房租
type_text 한
refused "한 in the purpose" purpose-refused
sleep 0.3
"$grab" "$shots/input-filled.png"
click "$form" 285 307   # 保存
row=
for _ in $(seq 50); do
  row=$(row_of 90000001)
  [ -n "$row" ] && break
  sleep 0.2
done
no_window "提示" || fail "保存 was refused"
alive
[ -n "$row" ] || fail "the cheque was not saved"
echo "$row" | grep -q $'^90000001\t2026-01-10\t50000000.00\t转帐\t建设银行北京朝阳支行\t房租\t中关村科技园物业管理有限公司$' \
  || fail "the saved cheque holds other values: $row"
"$grab" "$shots/input-saved.png"
echo "cheque_input_x11: passed"
