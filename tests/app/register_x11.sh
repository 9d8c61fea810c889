#!/bin/bash
# The register window in the real program on a real X display, driven with
# xdotool like an operator: 支票登记簿 opens it from the cheque window, a payee
# is typed into its payee filter, a click on 金额 sorts by amount, and a
# double-click on the first row shows that cheque in the cheque window, where
# the amount is changed and saved: the changed row is the smaller of the two
# cheques of that payee, so the filter, the sort and the double-click all
# worked. Then, with 按月小计 ticked, 预览 shows the printed register in the
# preview, 打印 says that no printer is installed and offers a PDF file, and
# 导出PDF, in a file dialog, writes the rows shown with the filter in words and
# the amount just saved. Screen grabs go to
# $PEMVORA_TEST_PICTURES (when set) as register-*.png.
#
#   xvfb-run -a -s "-screen 0 1280x1024x24" register_x11.sh PEMVORA PEMVORA_CLI SCREEN_GRAB
set -euo pipefail
source "$(dirname "$0")/../support/x11.sh"
x11_begin register "$@"

demo_database templates
PEMVORA_PRINTERS=none start_program
log_in
toolbar 6   # 支票登记簿
register=$(window "支票登记簿") || fail "支票登记簿 opened no window"
focus "$register"
sleep 1
shot open

# The focus starts in the first date box; the payee filter is the fourth box.
key Tab Tab Tab
key ctrl+a
paste_text 北京瑞丰科技有限公司
sleep 1.5
shot payee

# 金额's title (the eighth column), then the first row.
click_at "$register" 836 87
sleep 1
shot sorted
xdotool mousemove --window "$register" 100 109 click --repeat 2 --delay 80 1
sleep 1
shot opened-cheque

# In the cheque window: the amount of the cheque shown, changed and saved.
focus "$form"
click_at "$form" 110 203   # the amount box
key ctrl+a
type_text 4711
save_button
question=$(window "提示") || fail "保存 of the changed cheque asked nothing"
focus "$question"
key y
gone "提示" || fail "the question did not close"
[ "$(amount_of 40120086)" = 4711.00 ] ||
  fail "the double-click did not show 40120086 (the smaller cheque of the payee): $("$cli" cheques --db banck.mdb)"
[ "$(amount_of 10203302)" = 8000.00 ] || fail "another cheque changed"

# Printing from the register: 按月小计, 预览, 打印, 导出PDF under the table.
# Without a window manager nothing raises a window that gets the focus.
to_register() { xdotool windowraise "$register"; focus "$register"; sleep 0.3; }
to_register
click_at "$register" 18 535    # 按月小计
click_at "$register" 130 535   # 预览
preview=$(window "Preview - 支票登记簿") || fail "预览 showed no preview"
sleep 1
shot preview
focus "$preview"
key Escape
gone "Preview - 支票登记簿" || fail "the preview did not close"
to_register
click_at "$register" 216 535   # 打印, with no printer installed
told=$(window 提示) || fail "打印 without a printer said nothing"
shot no-printer
focus "$told"
key n                          # 否: no PDF file instead
gone 提示 || fail "the question did not close"
no_window "打印到 PDF 文件" || fail "否 still asked for a file"
to_register
click_at "$register" 302 535   # 导出PDF...
asked=$(window 导出PDF) || fail "导出PDF asked for no file"
focus "$asked"
key ctrl+a
type_text "$work/register.pdf"
key Return
told=$(window 提示) || fail "导出PDF said nothing"
shot pdf-written
focus "$told"
key Return
gone 提示 || fail "the message did not close"
pdf_text=$(pdftotext -layout "$work/register.pdf" - | tr -d ' ')
for expected in 北京瑞丰科技有限公司支票登记簿 收款单位北京瑞丰科技有限公司 2008年05月小计1张4,711.00 \
                合计2张12,711.00 第1页共1页; do
  grep -qF "$expected" <<<"$pdf_text" || fail "the PDF lacks $expected: $pdf_text"
done
! grep -qF 10203301 <<<"$pdf_text" || fail "the PDF holds a cheque the filter leaves out"
echo "register on a real display: filter, sort, double-click and printing hold"
