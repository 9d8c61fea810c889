#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
# The cheque window's "打印" in the real program on a real X display, driven
# with xdotool like an operator: a new cheque is saved and previewed; a stored
# cheque changed on the screen is stored first after the update question (否
# shows nothing); with its template file
# removed the operator is told which file is missing and nothing is shown;
# once the cheque was printed (by print-cheque), 打印 asks first: 否 shows
# nothing, 是 shows the preview; a print from the designer's preview
# (打印修改) is recorded in the journal.
# Screen grabs go to $PEMVORA_TEST_PICTURES (when set) as cheque-*.png.
#
#   xvfb-run -a -s "-screen 0 1280x1024x24" cheque_print_x11.sh PEMVORA PEMVORA_CLI SCREEN_GRAB
set -euo pipefail
source "$(dirname "$0")/../support/x11.sh"
x11_begin cheque "$@"

failure_details() { "$cli" cheques --db "$work/banck.mdb" | tail -n 2; }

demo_database templates
PEMVORA_PRINTERS=none start_program
log_in
before=$(stored)

# ---- A new cheque: 打印 saves it and shows the preview.
new_cheque 2045.67 中关村科技园物业管理有限公司 90000001 建设银行北京朝阳支行 房租
shot new-filled
print_button            # 打印
preview=$(window "Preview - 支票 90000001") || fail "打印 on a new cheque showed no preview"
sleep 1
shot new-preview
[ "$(stored)" -eq $((before + 1)) ] || fail "打印 did not save the new cheque"
[ "$(payee_of 90000001)" = 中关村科技园物业管理有限公司 ] || fail "the saved cheque has another payee"
[ "$(bank_of 90000001)" = 建设银行北京朝阳支行 ] || fail "the saved cheque has another bank"
focus "$preview"
key Escape
gone "Preview - 支票 90000001" || fail "the preview did not close"

# ---- The stored cheque, its payee changed on the screen: 打印 asks the update
# question first; 否 shows nothing and stores nothing, 是 stores the change and
# previews what is stored.
focus "$form"
click_at "$form" 360 147   # the payee box
key ctrl+a
paste_text 北京华联商厦有限公司
print_button
question=$(window "提示") || fail "打印 on a changed stored cheque asked nothing"
sleep 0.5
shot stored-changed-question
focus "$question"
key n                      # 否
gone "提示" || fail "the question did not close"
no_window "Preview - 支票 90000001" || fail "否 still showed the preview"
[ "$(payee_of 90000001)" = 中关村科技园物业管理有限公司 ] || fail "否 changed the stored cheque"
focus "$form"
print_button
question=$(window "提示") || fail "the second 打印 asked nothing"
focus "$question"
key y                      # 是
preview=$(window "Preview - 支票 90000001") || fail "是 showed no preview"
sleep 1
shot stored-preview
[ "$(stored)" -eq $((before + 1)) ] || fail "打印 on a stored cheque added a row"
[ "$(payee_of 90000001)" = 北京华联商厦有限公司 ] || fail "是 did not store the change before the print"
focus "$preview"
key Escape
gone "Preview - 支票 90000001" || fail "the preview did not close"

# ---- Its template file removed: the operator is told, nothing is shown.
mv carry1.frf carry1.frf.away
focus "$form"
print_button
message=$(window "提示") || fail "no message about the missing template"
sleep 0.5
shot missing-template
focus "$message"
key Return
gone "提示" || fail "the message did not close"
no_window "Preview - 支票 90000001" || fail "a preview was shown without the template"
[ "$(stored)" -eq $((before + 1)) ] || fail "a row was saved"
mv carry1.frf.away carry1.frf

# ---- Printed before: 打印 asks first, saying when and where (the picture shows it).
"$cli" print-cheque 90000001 --pdf "$work/first.pdf" >/dev/null || fail "print-cheque did not print the cheque"
[ "$("$cli" journal --cheque 90000001 | tail -n +2 | wc -l)" -eq 1 ] || fail "the print is not in the journal"
focus "$form"
print_button
question=$(window "提示") || fail "打印 of a cheque printed before asked nothing"
sleep 0.5
shot reprint-question
focus "$question"
key n                   # 否
gone "提示" || fail "the question did not close"
no_window "Preview - 支票 90000001" || fail "否 still showed the preview"
focus "$form"
print_button
question=$(window "提示") || fail "打印 asked nothing the second time"
focus "$question"
key y                   # 是
preview=$(window "Preview - 支票 90000001") || fail "是 showed no preview"
focus "$preview"
key Escape
gone "Preview - 支票 90000001" || fail "the preview did not close"
# Only what went out is recorded: a preview closed without printing is not.
[ "$("$cli" journal --cheque 90000001 | tail -n +2 | wc -l)" -eq 1 ] || fail "a preview was recorded as a print"

# ---- 打印修改: the designer's preview shows the cheque with its values, and
# a print of it that goes out (here into a PDF file) is recorded as one.
focus "$form"
click "$form" 444 308   # 打印修改
designer=$(window "Designer - carry1.frf") || fail "打印修改 opened no designer"
focus "$designer"
key ctrl+p
preview=$(window "Preview") || fail "the designer showed no preview"
focus "$preview"
key ctrl+p
question=$(window "Print") || fail "printing without a printer offered no PDF file"
focus "$question"
key y
save=$(window "Print into a PDF file") || fail "no file was asked for"
focus "$save"
key ctrl+a
type_text "$work/designed.pdf"
key Return
eventually test -s "$work/designed.pdf" || fail "the designer's preview wrote no PDF"
shot designer-printed
prints() { [ "$("$cli" journal --cheque 90000001 | tail -n +2 | wc -l)" -eq "$1" ]; }
eventually prints 2 || fail "the designer's print is not in the journal"
"$cli" journal --cheque 90000001 | tail -n 1 | grep -q "designed.pdf" || fail "the journal names another file"

echo "cheque printing on X: all checks passed; pictures in $shots"
