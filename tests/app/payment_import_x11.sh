#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
#
# 导入付款清单 in the real program on a real X display with a real printer
# (the private CUPS queue), by keyboard once it is open: a list of twelve
# payments (XLSX) for the 招商银行 account, whose cheque book starts at
# 50336001, read from the file box; two rows are refused (an amount with
# three decimals, 2026-02-30) and one asks for its purpose (运费 is not in
# the list), which is chosen in the review (货款); 确定 stores the ten ready
# rows under 50336001-50336010 in the list's order, the two refused rows are
# exported with their reasons through the save dialog, and the ten print at
# once in 批量打印: one job of ten pages, the cheques in the list's order,
# each recorded in the print journal. Screen grabs go to
# $PEMVORA_TEST_PICTURES (when set) as payments-*.png.
#
#   private-cups.sh xvfb-run -a -s "-screen 0 1280x1024x24" payment_import_x11.sh PEMVORA PEMVORA_CLI SCREEN_GRAB
set -euo pipefail
source "$(dirname "$0")/../support/x11.sh"
x11_begin payments "$@"

demo_database templates
"$cli" cheque-book add --account 110902345610801 --type transfer --first 50336001 --count 50 >/dev/null
/usr/bin/python3 - "$work/list-12.xlsx" <<'PY'
import sys
import openpyxl
book = openpyxl.Workbook()
sheet = book.active
sheet.title = "十二月付款"
sheet.append(["收款单位", "金额", "用途", "日期", "附加信息"])
for row in [
    ("北京华联商厦有限公司", 1234.50, "货款", None, "十二月"),
    ("北京宏达办公设备有限公司", 2000, "办公用品", None, None),
    ("国网北京市电力公司", "3,456.78", "水电费", None, None),
    ("北京市自来水集团有限责任公司", 456.7, "水电费", None, None),
    ("北京顺通货运有限公司", 800, "运费", None, None),
    ("中关村科技园物业管理有限公司", 12000, "房租", None, None),
    ("北京瑞丰科技有限公司", 5000, "差旅费", None, None),
    ("北京华联商厦有限公司", 12.345, "货款", None, None),
    ("北京宏达办公设备有限公司", 678.9, "办公用品", None, None),
    ("国网北京市电力公司", 99.5, "水电费", None, None),
    ("北京顺通货运有限公司", 300, "货款", "2026-02-30", None),
    ("北京瑞丰科技有限公司", "￥8,888.00", "工资", None, None),
]:
    sheet.append(list(row))
book.save(sys.argv[1])
PY
today=$(date +%F)

# Waits for the message box 提示, takes a screen grab named $1 and answers
# with the key $2 (Return: the default button; y: 是); returns once that box
# is gone (the next one may have the same title).
answer() {
  local box
  box=$(window 提示) || fail "no message: $1"
  sleep 0.3
  shot "$1"
  focus "$box"
  key "$2"
  eventually box_gone "$box" || fail "the message $1 did not close"
}
box_gone() { ! xdotool search --onlyvisible --name '^提示$' 2>/dev/null | grep -qx "$1"; }

start_program
log_in
payments_button
import=$(window 导入付款清单) || fail "付款清单 opened no window"
focus "$import"
sleep 0.5
shot open

# The account: 招商银行, the last of the list (the focus starts in its box).
key End
# The list typed into the file box (Alt+F), read with Return.
key alt+f ctrl+a
type_text "$work/list-12.xlsx"
key Return
sleep 1
shot review
[ "$("$cli" cheques | wc -l)" = 8 ] || fail "reading the list stored something"

# Tab from the file box over 浏览, 读取 and the sheet into the rows; the
# fifth row asks for its purpose: 用途 (Alt+U) shows the list, 货款 is its
# first; 选定用途 (Alt+C) settles the row.
key Tab Tab Tab Tab
key Down Down Down Down
key alt+u
sleep 0.3
shot purpose
key alt+c
sleep 0.5
shot mended

# 确定: from the file box, over 浏览, 读取, the sheet, the rows and 不保存此行,
# 导出未保存的行 (the other buttons of the row wait for a question it does not have).
key alt+f Tab Tab Tab Tab Tab Tab Tab
key space
answer only-ready y
answer stored Return
# The refused rows exported: the save dialog proposes list-12-未保存.csv beside the list.
answer export-question y
dialog=$(window 导出未保存的行) || fail "no save dialog for the refused rows"
focus "$dialog"
sleep 0.5
shot export-dialog
key ctrl+a
type_text "$work/refused.csv"
key Return
gone 导出未保存的行 || fail "the save dialog did not close"
answer exported Return
answer print-question y
gone 导入付款清单 || fail "the import window did not close for the batch"

# What was stored: ten cheques under the book's first numbers, in the list's order.
expected="50336001 $today 1234.50 北京华联商厦有限公司 货款
50336002 $today 2000.00 北京宏达办公设备有限公司 办公用品
50336003 $today 3456.78 国网北京市电力公司 水电费
50336004 $today 456.70 北京市自来水集团有限责任公司 水电费
50336005 $today 800.00 北京顺通货运有限公司 货款
50336006 $today 12000.00 中关村科技园物业管理有限公司 房租
50336007 $today 5000.00 北京瑞丰科技有限公司 差旅费
50336008 $today 678.90 北京宏达办公设备有限公司 办公用品
50336009 $today 99.50 国网北京市电力公司 水电费
50336010 $today 8888.00 北京瑞丰科技有限公司 工资"
got=$(cheques | awk -F'\t' '$1 >= "50336001" && $1 <= "50336018" { print $1, $2, $3, $7, $6 }' | sort)
[ "$got" = "$expected" ] || fail "stored:
$got
not:
$expected"
refused=$(tail -n +2 refused.csv | cut -d, -f1,3 | tr -d '\r' | tr '\n' ' ')
[ "$refused" = "9,12.345 12,300 " ] || fail "the refused rows exported are: $refused"
grep -q '超过两位小数' refused.csv && grep -q '日期“2026-02-30”不存在' refused.csv ||
  fail "the refused rows were exported without their reasons"

# 批量打印 lists the ten, ticked, in the list's order.
batch=$(window 批量打印) || fail "the ten did not open in 批量打印"
focus "$batch"
sleep 0.5
shot batch
key alt+p                       # 打印
answer printed Return
queue_done || fail "the queue printed nothing, or not all"
jobs=$(ls "$PEMVORA_CUPS_OUT"/*.pdf 2>/dev/null | wc -l)
[ "$jobs" = 1 ] || fail "the batch made $jobs print jobs, not one"
pdf=$(ls "$PEMVORA_CUPS_OUT"/*.pdf)
pages=$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')
[ "$pages" = 10 ] || fail "the queue got $pages pages, not 10"
numbers="50336001 50336002 50336003 50336004 50336005 50336006 50336007 50336008 50336009 50336010"
recorded=$("$cli" journal | awk -F'\t' '$5 == "批量打印" { printf "%s ", $3 }')
[ "$recorded" = "$numbers " ] || fail "the journal has \"$recorded\", not the ten in order"
# The queue's pages against the same cheques printed in that order into a
# PDF file: which cheque each page holds.
# shellcheck disable=SC2086
"$cli" print-cheque $numbers --pdf reference.pdf --reprint >/dev/null
/usr/bin/python3 - "$pdf" reference.pdf "$support" <<'PY' || fail "the pages are not the ten cheques in the list's order"
import sys
sys.path.insert(0, sys.argv[3])
import pdf_marks
printed, reference = pdf_marks.pages_of(sys.argv[1]), pdf_marks.pages_of(sys.argv[2])
assert len(printed) == len(reference) == 10, (len(printed), len(reference))
for n, (got, want) in enumerate(zip(printed, reference), 1):
    assert len(got.glyphs) == len(want.glyphs), (n, len(got.glyphs), len(want.glyphs))
    for (gx, gy), (wx, wy) in zip(got.glyphs, want.glyphs):
        assert abs(gx - wx) <= 0.5 and abs(gy - wy) <= 0.5, (n, gx, gy, wx, wy)
PY
focus "$batch"
key Escape                      # 退出
gone 批量打印 || fail "Esc did not close 批量打印"
echo "导入付款清单 on X: twelve read, one mended, ten stored and printed in order, two exported; pictures in $shots"
