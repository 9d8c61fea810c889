#!/bin/bash
# The window "打印校准" in the real program on a real X display with a real
# printer (the private CUPS queue), driven with xdotool like an operator: the
# toolbar button opens it; a horizontal offset typed as 한 or 25 is refused
# with a message and nothing is stored; 1.5 and -0.8 print the calibration
# sheet through the queue with its boxes moved by exactly that, and 保存
# stores them for the queue and the transfer form. Screen grabs go to
# $PEMVORA_TEST_PICTURES (when set) as calibration-*.png.
#
#   private-cups.sh xvfb-run -a -s "-screen 0 1280x1024x24" print_calibration_x11.sh PEMVORA PEMVORA_CLI SCREEN_GRAB
set -euo pipefail

program=$(realpath "$1")
cli=$(realpath "$2")
grab=$(realpath "$3")
support=$(cd "$(dirname "$0")/../support" && pwd)

work=$(mktemp -d)
shots=${PEMVORA_TEST_PICTURES:-$work/shots}
mkdir -p "$shots"
shots=$(realpath "$shots")
export XDG_CONFIG_HOME=$work/config
settings=$XDG_CONFIG_HOME/pemvora/Vorlentrix/Pemvora.conf
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  "$grab" "$shots/calibration-failure.png" || true
  cat "$work/program.log" >&2 || true
  exit 1
}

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
  sleep 1
  ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1
}
type_text() { xdotool type --delay 120 -- "$1"; sleep 0.2; }
key() { xdotool key --delay 60 "$@"; }
stored_offsets() { cat "$settings" 2>/dev/null | grep -c "^${PEMVORA_CUPS_QUEUE,,}\\\\transfer\\\\" || true; }

cd "$work"
"$cli" make-db banck.mdb --demo >/dev/null
"$cli" make-templates . >/dev/null
"$program" >"$work/program.log" 2>&1 &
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
sleep 0.5
"$grab" "$shots/calibration-toolbar.png"

# The sixth toolbar button, before 退出.
xdotool mousemove --window "$form" 330 25 click 1
dialog=$(window "打印校准") || fail "the toolbar button opened no 打印校准 window"
xdotool windowfocus --sync "$dialog"
sleep 0.5
"$grab" "$shots/calibration-window.png"

# Hostile offsets: refused with a message, nothing stored, nothing printed.
for bad in 한 25 1.55; do
  key Tab Tab          # printer, family, on to the horizontal offset
  key ctrl+a
  type_text "$bad"
  key Tab Tab Tab      # vertical, 测试打印, on to 保存
  key space
  message=$(window "提示") || fail "the offset $bad was taken without a word"
  [ "$bad" = 한 ] && "$grab" "$shots/calibration-refused.png"
  xdotool windowfocus --sync "$message"
  key Return
  no_window "提示" || fail "the message did not close"
  xdotool windowfocus --sync "$dialog"
  # Back to the first box for the next round.
  key shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
done
[ "$(stored_offsets)" = 0 ] || fail "a refused offset was stored"
ls "$PEMVORA_CUPS_OUT"/*.pdf >/dev/null 2>&1 && fail "a refused offset printed"

# 1.5 and -0.8: the test print goes through the queue, moved by them.
key Tab Tab
key ctrl+a
type_text 1.5
key Tab
key ctrl+a
type_text -0.8
sleep 0.3
"$grab" "$shots/calibration-typed.png"
key Tab
key space              # 测试打印
for _ in $(seq 150); do
  [ -z "$(lpstat -o)" ] && ls "$PEMVORA_CUPS_OUT"/*.pdf >/dev/null 2>&1 && break
  sleep 0.2
done
sheet=$(ls "$PEMVORA_CUPS_OUT"/*.pdf 2>/dev/null | head -1)
[ -n "$sheet" ] || fail "测试打印 wrote nothing on the queue"
/usr/bin/python3 - "$sheet" "$support" <<'PY' || fail "the calibration sheet is not moved by (1.5, -0.8)"
import sys
sys.path.insert(0, sys.argv[2])
import pdf_marks
page = pdf_marks.pages_of(sys.argv[1])[0]
for left, top, right, bottom in ((84, 12, 104, 19), (68, 20, 150, 27), (12, 64, 53, 70)):
    assert pdf_marks.has_horizontal(page, top - 0.8, left + 1.5, right + 1.5, 0.3), (left, top)
    assert pdf_marks.has_vertical(page, left + 1.5, top - 0.8, bottom - 0.8, 0.3), (left, top)
PY
[ "$(stored_offsets)" = 0 ] || fail "a test print stored the offsets"
xdotool windowfocus --sync "$dialog"
key Tab
key space              # 保存
sleep 0.5
grep -q "^${PEMVORA_CUPS_QUEUE,,}\\\\transfer\\\\x=15$" "$settings" || fail "保存 did not store 1.5"
grep -q "^${PEMVORA_CUPS_QUEUE,,}\\\\transfer\\\\y=-8$" "$settings" || fail "保存 did not store -0.8"
"$grab" "$shots/calibration-saved.png"
key Tab
key space              # 退出
no_window "打印校准" || fail "退出 did not close the window"

echo "打印校准 on X: all checks passed; pictures in $shots"
