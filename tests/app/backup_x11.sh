#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
# The program's own backups, tried in the real program on a real X display:
#  - 备份数据库(B) in the user-unit window writes a backup into the folder
#    "backup" beside the database and says where;
#  - confirming 退出 ends the program with one more backup;
#  - the setting backup/keep (here 1) leaves only the newest.
# Screen grabs go to $PEMVORA_TEST_PICTURES (when set) as backup-*.png.
#
#   xvfb-run -a -s "-screen 0 1280x1024x24" backup_x11.sh PEMVORA PEMVORA_CLI SCREEN_GRAB
set -euo pipefail
source "$(dirname "$0")/../support/x11.sh"
x11_begin backup "$@"

failure_details() { ls -l "$work/backup"; }
backups() { find "$work/backup" -maxdepth 1 -name 'banck-*.mdb' 2>/dev/null | sort; }

demo_database templates
PEMVORA_PRINTERS=none start_program
log_in

# ---- 备份数据库(B) in the user-unit window.
toolbar 3
unit=$(window "使用单位信息") || fail "no user-unit window"
focus "$unit"
sleep 0.3
shot unit-window
key alt+b
told=$(window "提示") || fail "备份数据库 said nothing"
sleep 0.5
shot done
[ "$(backups | wc -l)" -eq 1 ] || fail "备份数据库 wrote no backup"
first=$(backups)
"$cli" check --db "$first" >/dev/null || fail "the backup does not pass the check"
focus "$told"
key Return
gone "提示" || fail "the message did not close"
focus "$unit"
key Escape
gone "使用单位信息" || fail "the user-unit window did not close"

# ---- 退出, confirmed: one more backup, and with backup/keep=1 only it stays.
mkdir -p "$XDG_CONFIG_HOME/pemvora/Pemvora"
printf '[backup]\nkeep=1\n' >"$XDG_CONFIG_HOME/pemvora/Pemvora/Pemvora.conf"
sleep 1   # a new second, so that the names differ by time
focus "$form"
quit_button
question=$(window "确认") || fail "退出 asked nothing"
focus "$question"
key y
ended || fail "the program did not end"
[ "$exit_code" -eq 0 ] || fail "the program ended with exit code $exit_code"
[ "$(backups | wc -l)" -eq 1 ] || fail "backup/keep=1 kept $(backups | wc -l) backups"
last=$(backups)
[ "$last" != "$first" ] || fail "退出 wrote no backup"
"$cli" check --db "$last" >/dev/null || fail "the backup of 退出 does not pass the check"
[ "$("$cli" cheques --db "$last" | wc -l)" -eq 8 ] || fail "the backup of 退出 lacks cheques"

echo "backups on X: all checks passed; pictures in $shots"
