#!/bin/bash
# The program's own backups, tried in the real program on a real X display:
#  - 备份数据库(B) in the user-unit window writes a backup into the folder
#    "backup" beside the database and says where;
#  - confirming 退出 ends the program with one more backup;
#  - the setting backup/keep (here 1) leaves only the newest.
# Screen grabs go to $PEMVORA_TEST_PICTURES (when set) as backup-*.png.
#
#   xvfb-run -a -s "-screen 0 1280x1024x24" backup_x11.sh PEMVORA PEMVORA_CLI SCREEN_GRAB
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
  "$grab" "$shots/backup-failure.png" || true
  cat "$work/program.log" >&2 || true
  ls -l "$work/backup" >&2 || true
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
key() { xdotool key --delay 60 "$@"; }
click_at() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }
toolbar() { click_at "$form" $((60 * $1 + 30)) 25; }   # 0 收款单位 ... 3 使用单位 ... 5 打印校准, then 支票登记簿 (76 wide)
quit_button() { click_at "$form" $((60 * 6 + 76 + 30)) 25; }   # 退出, the last button
backups() { find "$work/backup" -maxdepth 1 -name 'banck-*.mdb' 2>/dev/null | sort; }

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

# ---- 备份数据库(B) in the user-unit window.
toolbar 3
unit=$(window "使用单位信息") || fail "no user-unit window"
xdotool windowfocus --sync "$unit"
sleep 0.3
"$grab" "$shots/backup-unit-window.png"
key alt+b
told=$(window "提示") || fail "备份数据库 said nothing"
sleep 0.5
"$grab" "$shots/backup-done.png"
[ "$(backups | wc -l)" -eq 1 ] || fail "备份数据库 wrote no backup"
first=$(backups)
"$cli" check --db "$first" >/dev/null || fail "the backup does not pass the check"
xdotool windowfocus --sync "$told"
key Return
gone "提示" || fail "the message did not close"
xdotool windowfocus --sync "$unit"
key Escape
gone "使用单位信息" || fail "the user-unit window did not close"

# ---- 退出, confirmed: one more backup, and with backup/keep=1 only it stays.
mkdir -p "$XDG_CONFIG_HOME/pemvora/Pemvora"
printf '[backup]\nkeep=1\n' >"$XDG_CONFIG_HOME/pemvora/Pemvora/Pemvora.conf"
sleep 1   # a new second, so that the names differ by time
xdotool windowfocus --sync "$form"
quit_button
question=$(window "确认") || fail "退出 asked nothing"
xdotool windowfocus --sync "$question"
key y
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$pid" 2>/dev/null && fail "the program did not end"
wait "$pid" || fail "the program ended with an error"
pid=
[ "$(backups | wc -l)" -eq 1 ] || fail "backup/keep=1 kept $(backups | wc -l) backups"
last=$(backups)
[ "$last" != "$first" ] || fail "退出 wrote no backup"
"$cli" check --db "$last" >/dev/null || fail "the backup of 退出 does not pass the check"
[ "$("$cli" cheques --db "$last" | wc -l)" -eq 8 ] || fail "the backup of 退出 lacks cheques"

echo "backups on X: all checks passed; pictures in $shots"
