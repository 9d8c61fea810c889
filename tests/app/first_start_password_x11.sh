#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
# The first start on a real X display choosing "网络数据库" on a server that
# wants a password (no ~/.pgpass): 确定 asks the password in "连接数据库" as
# every start does; a wrong one is asked again, a cancel is said in a "提示"
# box and makes nothing (no tables, no address kept); given, the tables are
# made, the login follows without a second question, and the settings keep the
# address but never the password. The next start asks the password again.
# Screen grabs go to $PEMVORA_TEST_PICTURES (when set) as password-*.png.
#
#   private-postgres.sh xvfb-run -a -s "-screen 0 1280x1024x24" first_start_password_x11.sh PEMVORA PEMVORA_CLI SCREEN_GRAB
set -euo pipefail
source "$(dirname "$0")/../support/x11.sh"
x11_begin password "$@"
[ -n "${PEMVORA_PG_URI:-}" ] || fail "no private PostgreSQL server: run it under tests/support/private-postgres.sh"
export XDG_DATA_HOME=$work/data
server_password=Zhipiao-7q

# The private server trusts its users: given a password, then asking for it.
"$PEMVORA_PG_BIN/psql" -q -h "$PEMVORA_PG_SOCKET" -U pemvora -d pemvora \
  -c "ALTER ROLE pemvora PASSWORD '$server_password'" >/dev/null
printf 'local all all scram-sha-256\n' >"$PEMVORA_PG_SOCKET/data/pg_hba.conf"
"$PEMVORA_PG_BIN/psql" -q -h "$PEMVORA_PG_SOCKET" -U pemvora -d pemvora -c "SELECT pg_reload_conf()" >/dev/null
unset PGPASSWORD
export PGPASSFILE=$work/no-pgpass

# The visible window with this title that is not window $2 (a question asked
# again is a new window of the same title).
another_window() {
  local id
  for _ in $(seq $((x11_wait * 5))); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | grep -vx "$2" | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}

tables_made() { PGPASSWORD=$server_password "$cli" cheques --db "$PEMVORA_PG_URI" >/dev/null 2>&1; }
tables_made && fail "the server's database has tables before the setup"

start_program
setup=$(window "Pemvora－初始设置") || fail "no setup dialog"
focus "$setup"
sleep 0.5
fill_network_setup "$setup" "$PEMVORA_PG_URI"
key Return                         # 确定

# A wrong password, asked again, then cancelled.
question=$(window "连接数据库") || fail "the setup asked no server password"
focus "$question"
shot asked
type_text wrong
key Return
question=$(another_window "连接数据库" "$question") || fail "a wrong password was not asked again"
focus "$question"
shot asked-again
key Escape
notice=$(window "提示") || fail "a cancelled password was not said"
shot cancelled
focus "$notice"
key Return
gone "提示" || fail "the notice stayed open"
setup=$(window "Pemvora－初始设置") || fail "the setup closed after a cancelled password"
tables_made && fail "a cancelled password made the tables"
grep -rqs "database" "$work/config" && fail "a cancelled password kept the address"
[ ! -e "$work/data/pemvora" ] || fail "a cancelled password left the data folder"

# 确定 again, the right password: the tables, then the login without a second question.
focus "$setup"
key Return
question=$(window "连接数据库") || fail "the second 确定 asked no server password"
focus "$question"
type_text "$server_password"
key Return
gone "Pemvora－初始设置" || fail "the setup dialog stayed open"
login=$(window "Pemvora－登录") || fail "no login window after the setup"
no_window "连接数据库" || fail "the password was asked again after the setup"
focus "$login"
type_text x7q
key Return
form=$(window "Pemvora V2.0") || fail "the new operator did not get the cheque window"
sleep 0.5
shot cheque-window
tables_made || fail "the server's database has no tables after the setup"
grep -rq "database" "$work/config" || fail "the settings do not keep the address"
grep -rq "$server_password" "$work/config" && fail "the settings hold the server's password"
stop

# Started again: the address from the settings, the password asked as before.
start_program
question=$(window "连接数据库") || fail "the second start asked no server password"
no_window "Pemvora－初始设置" || fail "the setup was asked again"
focus "$question"
type_text "$server_password"
key Return
login=$(window "Pemvora－登录") || fail "no login window at the second start"
shot second-start
focus "$login"
type_text x7q
key Return
form=$(window "Pemvora V2.0") || fail "the second start did not open the server's database"
echo "first_start_password_x11: passed; pictures in $shots"
