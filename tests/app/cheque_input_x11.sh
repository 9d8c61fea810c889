#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
# What an operator types into the cheque window of the real program, on a real
# X display, with xdotool: characters GBK cannot hold are refused in the
# purpose and payee boxes with a message (the program goes on and saves what
# the boxes kept); a whole date typed after Ctrl+A is taken, and one that
# does not exist is refused; a minus sign and a ninth digit typed into the
# amount are refused; 50,000,000.00 shows its digits in the amount grid.
# Screen grabs go to $PEMVORA_TEST_PICTURES (when set) as input-*.png.
#
#   xvfb-run -a -s "-screen 0 1280x1024x24" cheque_input_x11.sh PEMVORA PEMVORA_CLI SCREEN_GRAB
set -euo pipefail
source "$(dirname "$0")/../support/x11.sh"
x11_begin input "$@"

alive() { kill -0 "$pid" 2>/dev/null || fail "the program ended"; }
# The message box of a refusal: grabbed, then closed with Enter.
refused() {
  local box
  box=$(window "提示") || fail "no message for $1"
  sleep 0.3
  shot "$2"
  focus "$box"
  key Return
  gone "提示" || fail "the message stayed open"
  alive
  focus "$form"
}

demo_database
PEMVORA_PRINTERS=none start_program
log_in

new_button              # 增加
sleep 0.3
key Tab                 # the date box
key ctrl+a
type_text 2008-2-30
refused "2008-2-30" date-refused
key ctrl+a
type_text 2026-01-10
key Tab                 # the amount
type_text 50000000
type_text -             # a minus sign: refused, the box keeps 50000000
refused "- in the amount" amount-minus-refused
key Home
type_text 1             # 150000000: more than a cheque holds, refused
refused "a ninth digit in the amount" amount-beyond-refused
key End
key Tab Tab
paste_text 中关村科技园物业管理有限公司
type_text 😀
refused "😀 in the payee" payee-refused
key Tab
type_text 90000001
key Tab
paste_text 建设银行北京朝阳支行
key Tab Tab
paste_text 房租
type_text 한
refused "한 in the purpose" purpose-refused
sleep 0.3
shot filled
save_button             # 保存
saved() { [ -n "$(row_of 90000001)" ]; }
eventually saved || fail "the cheque was not saved"
no_window "提示" || fail "保存 said something"
alive
row=$(row_of 90000001)
echo "$row" | grep -q $'^90000001\t2026-01-10\t50000000.00\t转帐\t建设银行北京朝阳支行\t房租\t中关村科技园物业管理有限公司$' \
  || fail "the saved cheque holds other values: $row"
shot saved
echo "cheque_input_x11: passed"
