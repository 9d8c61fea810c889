#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
# The first start on a real X display choosing "网络数据库": the setup dialog
# takes the server's address, makes the tables in the empty database with the
# unit, the operator and the bank account typed, and the new operator logs
# in; started again without --db, the program opens the same server (the
# settings keep the address, never a password) and asks for no setup.
# Screen grabs go to $PEMVORA_TEST_PICTURES (when set) as network-*.png.
#
#   private-postgres.sh xvfb-run -a -s "-screen 0 1280x1024x24" first_start_network_x11.sh PEMVORA PEMVORA_CLI SCREEN_GRAB
set -euo pipefail
source "$(dirname "$0")/../support/x11.sh"
x11_begin network "$@"
[ -n "${PEMVORA_PG_URI:-}" ] || fail "no private PostgreSQL server: run it under tests/support/private-postgres.sh"
export XDG_DATA_HOME=$work/data

start_program
setup=$(window "Pemvora－初始设置") || fail "no setup dialog"
focus "$setup"
sleep 0.5
shot setup
fill_network_setup "$setup" "$PEMVORA_PG_URI"
shot setup-filled
key Return                         # 确定
gone "Pemvora－初始设置" || fail "the setup dialog stayed open"

login=$(window "Pemvora－登录") || fail "no login window after the setup"
focus "$login"
type_text x7q                      # the new operator is chosen; the password is left
key Return
form=$(window "Pemvora V2.0") || fail "the new operator did not get the cheque window"
sleep 0.5
shot cheque-window
[ "$("$cli" cheques --db "$PEMVORA_PG_URI" | wc -l)" -eq 1 ] || fail "the server's database is not empty of cheques"
grep -rq "database" "$work/config" || fail "the settings do not keep the address"
grep -rq "password" "$work/config" && fail "the settings hold a password"
stop

# Started again: the server from the settings, no setup.
start_program
login=$(window "Pemvora－登录") || fail "no login window at the second start"
no_window "Pemvora－初始设置" || fail "the setup was asked again"
shot second-start
focus "$login"
type_text x7q                      # the operator is the only one: the password box has the focus
key Return
form=$(window "Pemvora V2.0") || fail "the second start did not open the server's database"
echo "first_start_network_x11: passed; pictures in $shots"
