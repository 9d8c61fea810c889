#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The old cheque program's banck.mdb (the Jet 4.0 fixture) in the folder the
# real program starts in, on a real X display, driven with the keyboard as
# an operator drives it: the program says what the file is and offers to
# import it; 否 leaves it byte for byte and ends; 是 imports it, shows the
# report, keeps the old file beside as banck-旧版-DATE.mdb (the same bytes)
# and the report as a text file; the login takes the old operators; the
# cheque window shows the last cheque, whose 打印 asks first because the old
# program printed it; print-cheque prints it into a PDF with the imported
# values. The texts of the boxes are the unit tests' (test_oldfile); here
# the screen grabs show them. Screen grabs go to $PEMVORA_TEST_PICTURES (when set) as import-old-*.png.
#
#   xvfb-run -a -s "-screen 0 1280x1024x24" import_old_x11.sh PEMVORA PEMVORA_CLI SCREEN_GRAB
set -euo pipefail
source "$(dirname "$0")/../support/x11.sh"
x11_begin import-old "$@"
fixtures=$(cd "$(dirname "$0")/fixtures/jet" && pwd)

cp "$fixtures/banck-jet4.mdb" banck.mdb
"$cli" make-templates . >/dev/null
old_sum=$(sha256sum < banck.mdb)
day=$(date +%Y%m%d)

# ---- 否: the file stays as it was and the program ends.
PEMVORA_PRINTERS=none start_program
offer=$(window "提示") || fail "no offer for the old program's banck.mdb"
sleep 0.5
shot offer
focus "$offer"
key n
ended || fail "the program went on after 否"
[ "$(sha256sum < banck.mdb)" = "$old_sum" ] || fail "否 changed banck.mdb"
[ -z "$(ls | grep -e 旧版 -e 导入报告 || true)" ] || fail "否 left files: $(ls)"

# ---- 是: imported, the report shown, the old file kept beside.
PEMVORA_PRINTERS=none start_program
offer=$(window "提示") || fail "no offer at the second start"
focus "$offer"
key y
eventually test -f "banck-旧版-$day.mdb" || fail "the old file was not kept beside: $(ls)"
report=
for _ in $(seq $((x11_wait * 5))); do
  report=$(xdotool search --onlyvisible --name "^提示\$" 2>/dev/null | grep -vx "$offer" | head -1 || true)
  [ -n "$report" ] && break
  sleep 0.2
done
[ -n "$report" ] || fail "no report after the import"
sleep 0.5
shot report
focus "$report"
[ "$(sha256sum < "banck-旧版-$day.mdb")" = "$old_sum" ] || fail "the old file kept beside is not the old file"
ls banck-导入报告-"$day"-*.txt >/dev/null || fail "no report file beside the database: $(ls)"
[ "$(cheques | wc -l)" -eq 161 ] || fail "not 161 cheques in the new banck.mdb"
key Return

# ---- The old operators log in; the last cheque is shown and printed.
log_in
shot cheque-window
print_button
question=$(window "提示") || fail "打印 of an imported cheque asked nothing"
sleep 0.5
shot reprint-question
key y
preview=$(window "Preview - 支票 50336019") || fail "是 showed no preview"
sleep 1
shot preview
focus "$preview"
key Escape
gone "Preview - 支票 50336019" || fail "the preview did not close"
[ "$("$cli" journal --cheque 50336019 | tail -n +2 | wc -l)" -eq 1 ] || fail "a preview closed unprinted was recorded"

"$cli" print-cheque 50336019 --pdf "$work/last.pdf" --reprint >/dev/null || fail "print-cheque did not print the last cheque"
printed=$(pdftotext "$work/last.pdf" - | tr -d ' \n')
for value in 北京堃喆科技有限公司 货款 建设银行北京朝阳支行 11001028600056012345 壹万玖仟捌佰伍拾元整 贰零壹零 零陆 零叁; do
  case "$printed" in
    *"$value"*) ;;
    *) fail "the printed cheque lacks $value: $printed" ;;
  esac
done
focus "$form"
quit_button
question=$(window "确认") || fail "退出 asked nothing"
focus "$question"
key y
ended || fail "the program did not end"
