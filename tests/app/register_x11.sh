#!/bin/bash
# The register window in the real program on a real X display, driven with
# xdotool like an operator: 支票登记簿 opens it from the cheque window, a payee
# is typed into its payee filter, a click on 金额 sorts by amount, and a
# double-click on the first row shows that cheque in the cheque window, where
# the amount is changed and saved: the changed row is the smaller of the two
# cheques of that payee, so the filter, the sort and the double-click all
# worked. Screen grabs go to $PEMVORA_TEST_PICTURES (when set) as register-*.png.
#
#   xvfb-run -a -s "-screen 0 1280x1024x24" register_x11.sh PEMVORA PEMVORA_CLI SCREEN_GRAB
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
  "$grab" "$shots/register-failure.png" || true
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
gone() {
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  return 1
}

type_text() { xdotool type --delay 120 "$1"; sleep 0.2; }
type_chinese() { xdotool type --delay 300 "$1"; sleep 0.3; }
key() { xdotool key --delay 60 "$@"; }
amount_of() { "$cli" cheques --db "$work/banck.mdb" | awk -F'\t' -v n="$1" '$1 == n { print $3 }'; }

cd "$work"
"$cli" make-db banck.mdb --demo >/dev/null
"$cli" make-templates . >/dev/null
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
xdotool mousemove --window "$form" 398 25 click 1   # 支票登记簿, the seventh button of the toolbar
register=$(window "支票登记簿") || fail "支票登记簿 opened no window"
xdotool windowfocus --sync "$register"
sleep 1
"$grab" "$shots/register-open.png"

# The focus starts in the first date box; the payee filter is the fourth box.
key Tab Tab Tab
key ctrl+a
type_chinese 北京瑞丰科技有限公司
sleep 1.5
"$grab" "$shots/register-payee.png"

# 金额's title (the eighth column), then the first row.
xdotool mousemove --window "$register" 836 87 click 1
sleep 1
"$grab" "$shots/register-sorted.png"
xdotool mousemove --window "$register" 100 109 click --repeat 2 --delay 80 1
sleep 1
"$grab" "$shots/register-opened-cheque.png"

# In the cheque window: the amount of the cheque shown, changed and saved.
xdotool windowfocus --sync "$form"
xdotool mousemove --window "$form" 110 203 click 1   # the amount box
key ctrl+a
type_text 4711
xdotool mousemove --window "$form" 305 319 click 1   # 保存
question=$(window "提示") || fail "保存 of the changed cheque asked nothing"
xdotool windowfocus --sync "$question"
key y
gone "提示" || fail "the question did not close"
[ "$(amount_of 40120086)" = 4711.00 ] ||
  fail "the double-click did not show 40120086 (the smaller cheque of the payee): $("$cli" cheques --db banck.mdb)"
[ "$(amount_of 10203302)" = 8000.00 ] || fail "another cheque changed"
echo "register on a real display: filter, sort and double-click hold"
