#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
#
# 银行对账 in the real program on a real X display, by keyboard once it is
# open: the account of the statement fixtures chosen, the XLS statement
# picked in the file dialog (浏览...), its findings shown (a number the demo
# holds on another account too, offered, no cheque, paid twice ...), the offer
# ticked with Space, 确定: the lines are stored and the offered cheque paid,
# the cheque of the number held twice not, read back with pemvora-cli. The same
# statement as GBK CSV typed into the file box finds everything imported
# and stores nothing; a statement cut short is refused naming the file, one of
# its header alone is said to hold no lines and stores nothing; a
# bank's file with other column names asks for its columns, which are chosen
# in the mapping dialog and kept for the account, its line dated before its
# cheque's issue named and not applied. The register's 银行对账...
# opens the window too. Screen grabs go to $PEMVORA_TEST_PICTURES (when set)
# as reconcile-*.png.
#
#   xvfb-run -a -s "-screen 0 1280x1024x24" reconcile_x11.sh PEMVORA PEMVORA_CLI SCREEN_GRAB
set -euo pipefail
source "$(dirname "$0")/../support/x11.sh"
x11_begin reconcile "$@"
fixtures=$(cd "$support/../app/fixtures/statements" && pwd)

demo_database
sql() { sqlcipher "$work/banck.mdb" "PRAGMA key = 'quendr7251'; $1" >/dev/null; }
# The fixtures' account, its payees, and cheques printed in March 2024.
# The demo's own 10203302 (another account) renumbered; its 10203301 stays, held twice.
sql "UPDATE ZPJE SET zphm = '10203392' WHERE zphm = '10203302';
     INSERT INTO BANK (bank_name, bank_zh, bank_mb, bank_dh) VALUES ('工商银行北京分行', '0200001234567890123', '工商银行', 7);
     INSERT INTO skdw (skdw, dw_dh, dwjm) VALUES ('上海(浦东)物流有限公司', 102, 'shwl'), ('广州天河电子有限公司', 103, 'gzth');
     INSERT INTO ZPJE (ZPJE, date, zphm, lb, yh_h, yt_h, dw_h) VALUES
       (8000, '2024-03-01 00:00:00', '10203301', 2, 7, 1, (SELECT dw_dh FROM skdw WHERE skdw = '北京瑞丰科技有限公司')),
       (1234.5, '2024-03-02 00:00:00', '10203302', 2, 7, 1, 102),
       (2500, '2024-03-05 00:00:00', '10203303', 2, 7, 1, 103);
     INSERT INTO print_journal (print_id, cheque_number, printed_at, operator_name, origin, template_file, offset_x,
       offset_y, printed_values) VALUES (1, '10203301', '2024-03-01 10:00:00', 'admin', '打印', 'carry.frf', 0, 0, '{}'),
       (2, '10203302', '2024-03-02 10:00:00', 'admin', '打印', 'carry.frf', 0, 0, '{}'),
       (3, '10203303', '2024-03-05 10:00:00', 'admin', '打印', 'carry.frf', 0, 0, '{}');"
cp "$fixtures/statement.xls" "$fixtures/statement-gbk.csv" "$fixtures/hostile/statement-cut.xlsx" "$work/"
printf '交易时间,支票号码,支出,收入,收款方,附言\n2024-03-25 09:30:00,88880002,15.00,,,手续费\n2019-01-04 09:30:00,10203303,2500.00,,,支票\n' \
  >"$work/other-bank.csv"

# What pemvora-cli finds for the statement now (nothing stored).
findings() {
  "$cli" reconcile "$1" --account 0200001234567890123 --db "$work/banck.mdb" --dry-run | cut -f1
}
stored_lines() { sqlcipher "$work/banck.mdb" "PRAGMA key = 'quendr7251'; SELECT count(*) FROM statement_line;" | tail -1; }
# Waits for the message box 提示, takes a screen grab named $1, closes it
# with Return and gives the focus back to 银行对账.
message_says() {
  local box
  box=$(window 提示) || fail "no message: $1"
  shot "$1"
  focus "$box"
  key Return
  gone 提示 || fail "the message $1 did not close"
  focus "$reconcile"
}

PEMVORA_PRINTERS=none start_program
log_in
reconcile_button
reconcile=$(window 银行对账) || fail "银行对账 opened no window"
focus "$reconcile"
sleep 0.5
shot open

# The account: the last one of the list (the focus starts in its box).
key End
# 浏览... opens the file dialog: the XLS statement typed into its file name.
key Tab Tab
key space
dialog=$(window 选择对账单) || fail "浏览... opened no file dialog"
focus "$dialog"
sleep 0.5
shot file-dialog
type_text "$work/statement.xls"
key Return
gone 选择对账单 || fail "the file dialog did not close"
focus "$reconcile"
sleep 1
shot findings

# The offered line is the second: Tab from the sheet box into the lines, Down, Space.
key Tab Tab Tab Tab
key Down space
sleep 0.5
shot ticked
# 确定: Tab over the outstanding cheques.
key Tab Tab space
message_says stored
[ "$(stored_lines)" = 6 ] || fail "stored $(stored_lines) lines instead of 6"
got=$(findings "$work/statement.xls" | head -5 | tr '\n' ' ')
[ "$got" = "number-held-twice recorded 10203302 unmatched paid-twice 10203303 paid-twice 10203303 " ] ||
  fail "after 确定 the statement reads: $got"
sleep 0.5
shot recorded

# The same statement as GBK CSV, typed into the file box (Alt+F): every line imported already.
focus "$reconcile"
key alt+f ctrl+a
type_text "$work/statement-gbk.csv"
key Return
sleep 1
shot again
key Tab Tab Tab Tab Tab Tab Tab   # to 确定, past browse, read, map, sheet and the two tables
key space
message_says nothing-new
[ "$(stored_lines)" = 6 ] || fail "the statement imported again stored lines"

# A file cut short: refused, naming it.
key alt+f ctrl+a
type_text "$work/statement-cut.xlsx"
key Return
message_says damaged
[ "$(stored_lines)" = 6 ] || fail "the damaged file stored lines"

# A statement of its header alone: said plainly, and 确定 stores nothing.
printf '交易日期,凭证号,借方金额,贷方金额,对方户名,摘要\n' >"$work/header-only.csv"
key alt+f ctrl+a
type_text "$work/header-only.csv"
key Return
message_says header-only
key alt+f Tab Tab Tab Tab Tab Tab Tab
key space
message_says header-only-ok
[ "$(stored_lines)" = 6 ] || fail "the statement of its header alone stored lines"

# Another bank's names: asked, mapped in the dialog, kept for the account.
key alt+f ctrl+a
type_text "$work/other-bank.csv"
key Return
asked=$(window 提示) || fail "no question for the columns"
shot asked-columns
focus "$asked"
key y
mapping=$(window 指定对账单的列) || fail "no mapping dialog"
focus "$mapping"
sleep 0.3
key Down                       # 日期: 交易时间
key Tab Down Down              # 凭证号: 支票号码
key Tab Down Down Down         # 借方: 支出
key Tab Down Down Down Down    # 贷方: 收入
key Tab Down Down Down Down Down              # 对方户名: 收款方
key Tab Down Down Down Down Down Down         # 摘要: 附言
shot mapping
key Return
gone 指定对账单的列 || fail "the mapping dialog did not close"
focus "$reconcile"
sleep 0.5
shot mapped
key alt+f Tab Tab Tab Tab Tab Tab Tab
key space
message_says mapped-stored
[ "$(stored_lines)" = 8 ] || fail "the mapped statement's lines were not stored"
got=$(findings "$work/other-bank.csv" | head -2 | tr '\n' ' ')
[ "$got" = "unmatched wrong-date 10203303 " ] || fail "the mapping was not kept for the account: $got"

# 退出, then the register's 银行对账... opens the window again.
focus "$reconcile"
key Tab space   # from 确定
gone 银行对账 || fail "退出 did not close 银行对账"
focus "$form"
toolbar 6   # 支票登记簿
register=$(window 支票登记簿) || fail "支票登记簿 opened no window"
focus "$register"
sleep 1
click_at "$register" 560 535   # 银行对账..., after 导出PDF..., 作废... and 历史...
window 银行对账 >/dev/null || fail "the register's 银行对账... opened no window"
shot from-register
echo "银行对账 on a real display: the file dialog, findings, an offer ticked, 确定, a statement again, a damaged file, a mapping"
