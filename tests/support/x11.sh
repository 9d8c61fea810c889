# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
# What the real-display tests of the cheque program (tests/app/*_x11.sh) share:
# the work folder, the program started and stopped, windows waited for,
# keys, clicks and text given as an operator gives them, screen grabs, the
# cheque window's controls and the stored cheques read back. A script sources
# it and then says only its steps:
#
#   source "$(dirname "$0")/../support/x11.sh"
#   x11_begin payee "$@"       # PEMVORA PEMVORA_CLI SCREEN_GRAB
#   demo_database
#   PEMVORA_PRINTERS=none start_program
#   log_in
#
# Every wait polls and gives up after $x11_wait seconds, as long as the
# slowest step of any script needs on a busy machine (the first start, which
# copies the templates). Run on an X server of its own (tests/support/xvfb.sh,
# or xvfb-run -a by hand), in a UTF-8 locale (CMake sets
# LANG and LC_ALL to C.UTF-8): the window titles are Chinese.

x11_wait=15
x11_support=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# x11_begin NAME PEMVORA PEMVORA_CLI SCREEN_GRAB: takes the script's arguments
# and makes the work folder $work, the current folder from here on; screen
# grabs go to $shots ($PEMVORA_TEST_PICTURES when set) as NAME-*.png. The program's
# settings stay in $work, away from earlier runs. At the end, passed or
# failed, the program and the clipboard are stopped and $work is removed.
x11_begin() {
  x11_name=$1
  shift
  if [ $# -ne 3 ]; then
    echo "usage: $(basename "$0") PEMVORA PEMVORA_CLI SCREEN_GRAB" >&2
    exit 2
  fi
  program=$(realpath "$1")
  cli=$(realpath "$2")
  grab=$(realpath "$3")
  support=$x11_support
  work=$(mktemp -d)
  shots=${PEMVORA_TEST_PICTURES:-$work/shots}
  mkdir -p "$shots"
  shots=$(realpath "$shots")
  export XDG_CONFIG_HOME=$work/config
  pid=
  x11_clip_pid=
  trap x11_end EXIT
  command -v xclip >/dev/null || fail "xclip is not installed (./test installs it)"
  cd "$work"
}

x11_end() {
  x11_clipboard_off
  [ -n "$pid" ] && stop
  cd /
  rm -rf "$work"
}

# Says why the test failed, with a screen grab, the program's output and what
# the script's own failure_details function (when it has one) adds, and ends.
fail() {
  echo "FAIL: $*" >&2
  "$grab" "$shots/$x11_name-failure.png" || true
  cat "$work/program.log" >&2 || true
  if declare -F failure_details >/dev/null; then
    failure_details >&2 || true
  fi
  exit 1
}

shot() { "$grab" "$shots/$x11_name-$1.png"; }

# ---- The program.

# The demo database banck.mdb (and, with templates, its templates) in $work.
demo_database() {
  "$cli" make-db banck.mdb --demo >/dev/null
  [ "${1-}" != templates ] || "$cli" make-templates . >/dev/null
}

# Starts the program with these arguments in the current folder; its output
# goes to $work/program.log.
start_program() {
  "$program" "$@" >>"$work/program.log" 2>&1 &
  pid=$!
}

# Waits for the program to end; then $exit_code holds its exit code.
ended() {
  for _ in $(seq $((x11_wait * 5))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      exit_code=0
      wait "$pid" || exit_code=$?
      pid=
      return 0
    fi
    sleep 0.2
  done
  return 1
}

# Ends the program (killed when it does not end at once).
stop() {
  kill "$pid" 2>/dev/null || true
  ended || { kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; pid=; } || true
}

# Logs in as the demo's admin (password 579) and focuses the cheque window:
# sets $login and $form. The login shows admin, the demo's operator, and has
# the cursor in the password box.
log_in() {
  login=$(window "Pemvora－登录") || fail "no login window"
  focus "$login"
  type_text 579
  key Return
  form=$(window "Pemvora V2.0") || fail "no cheque window"
  focus "$form"
  sleep 0.5
}

# ---- Windows, found by their exact title.

# The id of the visible window with this title, once there is one.
window() {
  local id
  for _ in $(seq $((x11_wait * 5))); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}

# Waits for the window with this title to close. xdotool's search finds it,
# or nothing, or ends with an X error when a window goes while it looks
# (BadWindow), which says nothing either way: it is asked again.
gone() {
  local out
  for _ in $(seq $((x11_wait * 5))); do
    if ! out=$(xdotool search --onlyvisible --name "^$1\$" 2>&1) && [[ $out != *"X Error"* ]]; then
      return 0
    fi
    sleep 0.2
  done
  return 1
}

# Watches for 2 s that no window with this title is shown.
no_window() {
  for _ in $(seq 10); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && return 1
    sleep 0.2
  done
  return 0
}

focus() { xdotool windowfocus --sync "$1"; }

# Runs the command until it succeeds, as long as a window is waited for.
eventually() {
  for _ in $(seq $((x11_wait * 5))); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

# ---- Keys, clicks and text.

key() { xdotool key --delay 60 "$@"; }

# Types text that the keyboard map holds (digits, Latin letters, signs).
type_text() { xdotool type --delay 120 -- "$1"; sleep 0.2; }

# Puts the text into the focused box as Ctrl+V does, and returns once the
# program has taken it from the clipboard. For Chinese: xdotool types a
# character outside the keyboard map by remapping a spare key for it, and on a
# busy X server the program now and then reads the key before the remap and
# loses the character.
paste_text() {
  x11_clipboard_off
  printf '%s' "$1" | xclip -selection clipboard -quiet >"$work/clipboard.log" 2>&1 &
  x11_clip_pid=$!
  # xclip says it waits for requests before its claim on the clipboard has
  # reached the X server: a paste then finds the clipboard empty, or the text
  # of an owner before it. The clipboard is read until it holds the text.
  eventually x11_clipboard_holds "$1" || fail "the clipboard does not hold $1"
  # xclip counts the texts it hands out (not the lists of its targets): the
  # read that found the text was the first, the program's paste is the second.
  x11_clipboard_served 2 || fail "the clipboard holds $1, but xclip did not count it"
  key ctrl+v
  x11_clipboard_served 3 || fail "the focused box did not take $1 from the clipboard"
  x11_clipboard_off
  sleep 0.2
}

# Whether the clipboard holds the text: its owner names its targets (no owner,
# or one gone, gives up within 5 s) and hands out the text.
x11_clipboard_holds() {
  timeout 5 xclip -selection clipboard -o -t TARGETS >/dev/null 2>&1 &&
    [ "$(timeout 5 xclip -selection clipboard -o 2>/dev/null)" = "$1" ]
}

# Waits until xclip waits for its request number N: it has served N - 1.
x11_clipboard_served() {
  for _ in $(seq $((x11_wait * 10))); do
    grep -q "request number $1\$" "$work/clipboard.log" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

x11_clipboard_off() {
  [ -n "${x11_clip_pid-}" ] || return 0
  kill "$x11_clip_pid" 2>/dev/null || true
  wait "$x11_clip_pid" 2>/dev/null || true
  x11_clip_pid=
}

# The text of the focused box, copied as Ctrl+A and Ctrl+C copy it.
copied_text() {
  x11_clipboard_off
  key ctrl+a ctrl+c
  sleep 0.3
  timeout 5 xclip -selection clipboard -o 2>/dev/null
}

# How many pixels of a rectangle of the window (X Y WIDTH HEIGHT, in its
# client coordinates) are dark, as text is: 0 for an empty box.
ink() {
  local X Y
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y)=')"
  "$grab" --ink $((X + $2)) $((Y + $3)) "$4" "$5"
}

# Clicks at (x, y) of the window.
click_at() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }

# Clicks the button whose top-left corner is (x, y) in the window.
click() { click_at "$1" $(($2 + 20)) $(($3 + 12)); }

# The navigator along the bottom of a list window: 0 first, 1 prior, 2 next,
# 3 last, 4 insert, 5 delete, 6 post.
navigator_button() {
  local WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(WIDTH|HEIGHT)=')"
  click_at "$1" $((2 + (WIDTH - 4) * (2 * $2 + 1) / 14)) $((HEIGHT - 14))
}

# ---- The cheque window ($form), in its client coordinates.

# The toolbar: 0 收款单位 ... 3 使用单位 ... 5 打印校准, then 支票登记簿 (76 wide), 支票簿, 银行对账, 付款清单.
toolbar() { click_at "$form" $((60 * $1 + 30)) 25; }
reconcile_button() { click_at "$form" $((60 * 7 + 76 + 30)) 25; }  # 银行对账
payments_button() { click_at "$form" $((60 * 8 + 76 + 30)) 25; }   # 付款清单 (导入付款清单...)
quit_button() { click_at "$form" $((60 * 9 + 76 + 30)) 25; }       # 退出, the last button
new_button() { click "$form" 217 307; }    # 增加
save_button() { click "$form" 285 307; }   # 保存
print_button() { click "$form" 353 307; }  # 打印
batch_button() { click "$form" 515 307; }  # 批量打印
cancel_button() { click "$form" 607 307; } # 取消 (a new cheque)
nav() {                                    # the navigator: first prior next last
  local i
  case $1 in first) i=0 ;; prior) i=1 ;; next) i=2 ;; last) i=3 ;; esac
  click_at "$form" $((9 + 42 * i + 21)) 321
}

# 增加, then a whole new cheque typed box after box as an operator does:
#   new_cheque AMOUNT PAYEE NUMBER BANK PURPOSE [DATE]
# The date stays today's unless given; Chinese goes in through the clipboard.
new_cheque() {
  new_button
  sleep 0.3
  if [ -n "${6:-}" ]; then
    key Tab                # the date box
    key ctrl+a
    type_text "$6"
    key Tab
  else
    key Tab Tab            # past the date, to the amount
  fi
  type_text "$1"
  key Tab Tab              # over the print mode to the payee
  paste_text "$2"
  key Tab
  type_text "$3"
  key Tab
  paste_text "$4"
  key Tab Tab
  paste_text "$5"
  sleep 0.3
}

# ---- The stored cheques, as pemvora-cli cheques lists them: 1 number,
# 2 date, 3 amount, 4 print mode, 5 bank, 6 purpose, 7 payee.

# The first-start dialog `$1` filled in for a network database at `$2`: the
# demo's unit, an operator chuna (口令 x7q) and the 建设银行 account.
fill_network_setup() {
  local setup=$1 address=$2
  click_at "$setup" 155 93           # 网络数据库
  click_at "$setup" 331 123          # 地址
  type_text "$address"
  click_at "$setup" 303 234          # 单位名称
  paste_text 北京瑞丰科技有限公司
  click_at "$setup" 131 414          # 用户名
  type_text chuna
  click_at "$setup" 131 443          # 口令
  type_text x7q
  click_at "$setup" 131 471          # 确认口令
  type_text x7q
  click_at "$setup" 399 414          # 开户银行
  paste_text 建设银行北京朝阳支行
  click_at "$setup" 399 443          # 银行帐号
  type_text 11001028600056012345
}

cheques() { "$cli" cheques --db "$work/banck.mdb" | tail -n +2; }
stored() { cheques | wc -l; }
row_of() { cheques | awk -F'\t' -v n="$1" '$1 == n'; }
field_of() { cheques | awk -F'\t' -v n="$1" -v f="$2" '$1 == n { print $f }'; }
amount_of() { field_of "$1" 3; }
# Whether cheque $1 is stored with amount $2: for eventually, which runs it
# again each time (a "$(amount_of ...)" in its arguments is read only once).
amount_is() { [ "$(amount_of "$1")" = "$2" ]; }
bank_of() { field_of "$1" 5; }
payee_of() { field_of "$1" 7; }

# Waits (up to 30 s) until the private CUPS queue has no job left and has
# written a PDF into $PEMVORA_CUPS_OUT.
queue_done() {
  for _ in $(seq 150); do
    [ -z "$(lpstat -o)" ] && ls "$PEMVORA_CUPS_OUT"/*.pdf >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  return 1
}
