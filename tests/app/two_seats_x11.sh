#!/bin/bash
# Two running programs on one PostgreSQL database, on a real X display with
# xdotool: the first logs in and saves a new cheque; the second, started
# before that save, shows it after F5 (its navigator's last cheque is the new
# one: changing the amount there and saving updates the first seat's cheque).
# Screen grabs go to $PEMVORA_TEST_PICTURES (when set) as seats-*.png.
#
#   private-postgres.sh xvfb-run -a -s "-screen 0 1280x1024x24" two_seats_x11.sh PEMVORA PEMVORA_CLI SCREEN_GRAB
set -euo pipefail

program=$(realpath "$1")
cli=$(realpath "$2")
grab=$(realpath "$3")
[ -n "${PEMVORA_PG_URI:-}" ] || { echo "two_seats_x11: run it under tests/support/private-postgres.sh" >&2; exit 2; }
db=$PEMVORA_PG_URI

work=$(mktemp -d)
shots=${PEMVORA_TEST_PICTURES:-$work/shots}
mkdir -p "$shots"
shots=$(realpath "$shots")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  "$grab" "$shots/seats-failure.png" || true
  cat "$work"/seat*.log >&2 || true
  exit 1
}

# The id of the visible window of process $1 with the exact title $2, waiting up to 10 s.
window() {
  local id
  for _ in $(seq 50); do
    id=$(xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null | head -1 || true)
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
# Characters outside the keyboard map are typed by remapping a key for each: slowly.
type_chinese() { xdotool type --delay 300 "$1"; sleep 0.3; }
key() { xdotool key --delay 60 "$@"; }
click_at() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }
click() { click_at "$1" $(($2 + 20)) $(($3 + 12)); }
nav_last() { click_at "$1" $((9 + 42 * 3 + 21)) 321; }
field_of() { "$cli" cheques --db "$db" | awk -F'\t' -v n="$1" -v f="$2" '$1 == n { print $f }'; }

# A seat: its own data and settings folders, the database on the server; logged in as admin.
start_seat() {
  local n=$1
  mkdir -p "$work/seat$n"
  (cd "$work/seat$n" && XDG_DATA_HOME=$work/seat$n/data XDG_CONFIG_HOME=$work/seat$n/config \
    PEMVORA_PRINTERS=none exec "$program" --db "$db" >"$work/seat$n.log" 2>&1) &
  pids+=($!)
  local pid=$!
  local login
  login=$(window "$pid" "Pemvora－登录") || fail "seat $n: no login window"
  xdotool windowfocus --sync "$login"
  key ctrl+a
  type_text admin
  xdotool mousemove --window "$login" 132 49 click 1
  type_text 579
  key Return
  form=$(window "$pid" "Pemvora V2.0") || fail "seat $n: no cheque window"
  seat_pid=$pid
}

"$cli" make-db "$db" --demo >/dev/null

start_seat 1; first=$form; first_pid=$seat_pid
xdotool windowmove --sync "$first" 0 0   # side by side: a click reaches the seat it is meant for
start_seat 2; second=$form
xdotool windowmove --sync "$second" 560 560
sleep 0.5
"$grab" "$shots/seats-both-logged-in.png"

# ---- The first seat saves a new cheque.
xdotool windowfocus --sync "$first"
click "$first" 217 307   # 增加
sleep 0.5
key Tab                  # the date box
key ctrl+a
type_text 2026-12-13
key Tab                  # the amount
type_text 4321
key Tab Tab
type_chinese 北京华联商厦有限公司
key Tab
type_text 90000777
key Tab
type_chinese 工商银行北京海淀支行
key Tab Tab
type_chinese 货款
sleep 0.3
"$grab" "$shots/seats-first-filled.png"
click "$first" 285 307   # 保存
for _ in $(seq 50); do
  [ -n "$(field_of 90000777 1)" ] && break
  sleep 0.2
done
[ "$(field_of 90000777 3)" = 4321.00 ] || fail "the first seat did not save its cheque"
gone "提示" || fail "the first seat's save was refused"
"$grab" "$shots/seats-first-saved.png"

# ---- The second seat: F5, then its last cheque is the new one.
xdotool windowfocus --sync "$second"
key F5
sleep 0.5
nav_last "$second"
sleep 0.5
"$grab" "$shots/seats-second-after-f5.png"
xdotool mousemove --window "$second" 110 203 click 1   # the amount box
key ctrl+a
type_text 4322
click "$second" 285 307  # 保存
question=$(window "${pids[1]}" "提示") || fail "the second seat's save asked nothing"
sleep 0.3
"$grab" "$shots/seats-second-update-question.png"
xdotool windowfocus --sync "$question"
key y                    # 是
for _ in $(seq 50); do
  [ "$(field_of 90000777 3)" = 4322.00 ] && break
  sleep 0.2
done
[ "$(field_of 90000777 3)" = 4322.00 ] || fail "the second seat did not show the first seat's cheque after F5"
[ "$(field_of 50336019 3)" = 19850.00 ] || fail "the second seat changed the cheque it showed before"
"$grab" "$shots/seats-second-updated.png"
kill -0 "$first_pid" 2>/dev/null || fail "the first seat ended"
echo "two_seats_x11: passed; pictures in $shots"
