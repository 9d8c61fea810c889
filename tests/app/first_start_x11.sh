#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
# The first start of the real program on a real X display, driven with xdotool
# like an operator, with an empty HOME in a folder without banck.mdb:
# cancelling the setup dialog leaves nothing behind; a character the cheque
# forms lack is refused with a message; the filled-in dialog makes the
# database and the templates in ~/.local/share/pemvora and leads to the login
# and the cheque window; the desktop shortcut starts the program in the data
# folder; a second start goes straight to the login; --data-dir DIR starts
# the setup for DIR and its shortcut names DIR. Screen grabs go to $PEMVORA_TEST_PICTURES
# (when set) as first-start-*.png.
#
#   xvfb-run -a -s "-screen 0 1280x1024x24" first_start_x11.sh PEMVORA PEMVORA_CLI SCREEN_GRAB
set -euo pipefail
source "$(dirname "$0")/../support/x11.sh"
x11_begin first-start "$@"

export HOME=$work/home
unset XDG_DATA_HOME XDG_CONFIG_HOME
mkdir -p "$HOME/Desktop" "$work/elsewhere"
data=$HOME/.local/share/pemvora
# The program starts in a folder without banck.mdb.
cd "$work/elsewhere"

# ---- Cancel: nothing is left behind.
PEMVORA_PRINTERS=none start_program
setup=$(window "Pemvora－初始设置") || fail "no setup dialog at the first start"
sleep 0.5
shot setup
focus "$setup"
key Escape
ended || fail "the program went on after the setup was cancelled"
[ ! -e "$data" ] || fail "cancelling left $data behind"
[ ! -e "$HOME/.config/pemvora" ] || fail "cancelling left settings behind"
[ -z "$(ls "$HOME/Desktop")" ] || fail "cancelling wrote a desktop shortcut"
[ -z "$(ls "$work/elsewhere")" ] || fail "cancelling wrote into the current folder"

# ---- The setup, with a character the forms lack typed first.
PEMVORA_PRINTERS=none start_program
setup=$(window "Pemvora－初始设置") || fail "no setup dialog at the second try"
focus "$setup"
sleep 0.3
type_text 한국상사
key Return
message=$(window "提示") || fail "한 in the unit's name was not refused"
sleep 0.3
shot refused
focus "$message"
key Return
[ ! -e "$data" ] || fail "a refused answer wrote $data"
focus "$setup"
paste_text 北京瑞丰科技有限公司   # replaces the refused name, which is selected
key Tab; paste_text 王建国
key Tab; type_text 100081
key Tab; paste_text 北京市海淀区中关村南大街5号
key Tab; paste_text 李娜
key Tab; type_text 010-62751234
key Tab; type_text caiwu@ruifeng-tech.com.cn
key Tab; paste_text 出纳
key Tab; type_text "k8'Q;x"
key Tab; type_text "k8'Q;x"
key Tab; paste_text 建设银行北京朝阳支行
key Tab; type_text 11001028600056012345
key Tab Down            # 打印模板: 建设银行
sleep 0.3
shot filled
key Tab space           # 确  定

login=$(window "Pemvora－登录") || fail "no login after the setup"
sleep 0.5
shot login
[ -f "$data/banck.mdb" ] || fail "no database in $data"
[ "$(ls "$data"/*.frf | wc -l)" -eq 21 ] && [ -f "$data/register.frf" ] && [ -f "$data/deposit4.frf" ] ||
  fail "not the fifteen cheque templates, the five deposit slips and the register's in $data: $(ls "$data")"
[ "$("$cli" cheques --db "$data/banck.mdb" | tail -n +2 | wc -l)" -eq 0 ] || fail "the new database holds cheques"
[ -z "$(ls "$work/elsewhere")" ] || fail "the setup wrote into the current folder"
focus "$login"
type_text "k8'Q;x"      # the new operator is in the list, the password box has the focus
key Return
form=$(window "Pemvora V2.0") || fail "the new operator's login did not open the cheque window"
sleep 1
shot cheque-window
shortcut=$HOME/Desktop/Pemvora.desktop
[ -f "$shortcut" ] || fail "the login wrote no desktop shortcut"
grep -qxF "Exec=\"$program\"" "$shortcut" || fail "the shortcut does not start $program: $(cat "$shortcut")"
grep -qxF "Path=$data" "$shortcut" || fail "the shortcut does not start in $data: $(cat "$shortcut")"
stop

# ---- A second start goes straight to the login.
PEMVORA_PRINTERS=none start_program
window "Pemvora－登录" >/dev/null || fail "no login at the second start"
no_window "Pemvora－初始设置" || fail "the setup came again"
sleep 0.5
shot second-login
stop

# ---- --data-dir: a folder of its own, its own setup; cancelled, nothing is made.
shared=$work/shared/支票
PEMVORA_PRINTERS=none start_program --data-dir "$shared"
setup=$(window "Pemvora－初始设置") || fail "no setup dialog for --data-dir"
focus "$setup"
key Escape
ended || fail "the program went on after the setup was cancelled"
[ ! -e "$shared" ] || fail "cancelling made $shared"

# ---- --db names a file from the folder the program starts in: that file is
# opened, and no setup and no database are made in the data folder.
other=$work/other-data
"$cli" make-db "$work/elsewhere/named.mdb" --demo >/dev/null
PEMVORA_PRINTERS=none start_program --data-dir "$other" --db named.mdb
no_window "Pemvora－初始设置" || fail "--db named.mdb asked for the setup"
log_in
shot named-database
[ ! -e "$other/banck.mdb" ] || fail "--db named.mdb made a database in the data folder"
stop

echo "first start on X: all checks passed; pictures in $shots"
