#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
# Two running programs on one PostgreSQL database, on a real X display: the
# first logs in and saves a new cheque; the second, logged in before that
# save, shows it after F5 (its navigator's last cheque is the new one:
# changing the amount there and saving updates the first seat's cheque, not
# the one it showed before); after the server dropped its connection, F5 and
# a save work on. Screen grabs go to $PEMVORA_TEST_PICTURES (when
# set) as seats-*.png.
#
#   private-postgres.sh xvfb-run -a -s "-screen 0 1280x1024x24" two_seats_x11.sh PEMVORA PEMVORA_CLI SCREEN_GRAB
set -euo pipefail
source "$(dirname "$0")/../support/x11.sh"
x11_begin seats "$@"
[ -n "${PEMVORA_PG_URI:-}" ] || fail "no private PostgreSQL server: run it under tests/support/private-postgres.sh"
db=$PEMVORA_PG_URI
first_pid=
trap '[ -n "$first_pid" ] && kill "$first_pid" 2>/dev/null; x11_end' EXIT

# What a failure adds: the cheques as the server holds them.
failure_details() { echo "stored:"; cheques; }
# The cheques as the server holds them.
cheques() { "$cli" cheques --db "$db" | tail -n +2; }
# The visible window of process $1 with the exact title $2, once there is one.
window_of() {
  local id
  for _ in $(seq $((x11_wait * 5))); do
    id=$(xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}

"$cli" make-db "$db" --demo >/dev/null
export XDG_DATA_HOME=$work/data

# ---- The first seat logs in; its window goes to the top left, so that a
# click meant for one seat never lands on the other.
PEMVORA_PRINTERS=none start_program --db "$db"
log_in
first=$form
first_pid=$pid
xdotool windowmove --sync "$first" 0 0

# ---- The second seat logs in, bottom right.
PEMVORA_PRINTERS=none start_program --db "$db"
login=$(window_of "$pid" "Pemvora－登录") || fail "the second seat shows no login window"
focus "$login"
type_text 579      # the name is admin's already: the cursor waits in the password
key Return
second=$(window_of "$pid" "Pemvora V2.0") || fail "the second seat shows no cheque window"
xdotool windowmove --sync "$second" 560 560
sleep 0.5
shot both-logged-in

# ---- The first seat saves a new cheque.
form=$first
focus "$form"
new_cheque 4321 北京华联商厦有限公司 90000777 工商银行北京海淀支行 货款 2026-12-13
shot first-filled
save_button
eventually amount_is 90000777 4321.00 || fail "the first seat did not save its cheque"
no_window "提示" || fail "the first seat's save was refused"
shot first-saved

# ---- The second seat: F5, and its last cheque is the new one.
form=$second
focus "$form"
key F5
sleep 0.5
nav last
sleep 0.5
shot second-after-f5
click_at "$form" 110 203 # the amount box
key ctrl+a
type_text 4322
save_button
question=$(window_of "$pid" "提示") || fail "the second seat's save asked nothing"
sleep 0.3
shot second-update-question
focus "$question"
key y                    # 是
sleep 0.5
shot second-answered
eventually amount_is 90000777 4322.00 ||
  fail "the second seat did not show the first seat's cheque after F5"
[ "$(amount_of 50336019)" = 19850.00 ] || fail "the second seat changed the cheque it showed before"
shot second-updated
kill -0 "$first_pid" 2>/dev/null || fail "the first seat ended"

# ---- The server drops every seat's connection, as a restart of the server
# does: the second seat's F5 reads again at once, and its next save stores.
psql -X -q "$db" -c "SELECT pg_terminate_backend(pid) FROM pg_stat_activity
  WHERE datname = current_database() AND pid <> pg_backend_pid()" >/dev/null ||
  fail "the server did not drop the seats' connections"
focus "$form"
key F5
sleep 0.5
nav last
sleep 0.5
no_window "提示" || fail "F5 after the server dropped the connection showed a message"
click_at "$form" 110 203 # the amount box
key ctrl+a
type_text 4323
save_button
question=$(window_of "$pid" "提示") || fail "the save after the dropped connection asked nothing"
focus "$question"
key y                    # 是
eventually amount_is 90000777 4323.00 || fail "the save after the dropped connection did not store"
shot second-after-drop
echo "two_seats_x11: passed; pictures in $shots"
