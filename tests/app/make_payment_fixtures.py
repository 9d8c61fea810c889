#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the payment lists the payment import tests read.

usage: tests/app/make_payment_fixtures.py [FOLDER]   (default: tests/app/fixtures/payments)

One list of December 2026 with a row for every verdict, in five files:
payments.xlsx (openpyxl: numbers, date cells, a formula without a value, a
title merged across, a header of two rows with merged cells),
payments.xls (xlwt, BIFF8, the same two header rows: libfreexl reports no
merged cells), payments-utf8.csv and payments-bom.csv (UTF-8 without and with
a byte-order mark) and payments-gbk.csv (GBK, CRLF; without the row whose
payee GBK cannot hold). Amounts that are numbers in the spreadsheets are
texts with thousands separators in the CSV files; texts stay texts.

Then lists that hold no payment: only-header.xlsx, only-header.csv (a header
and nothing below it) and price-list.csv (no payee or amount column).

Each file gets a .license sidecar. The output is the same at every run (fixed
dates in the zip members), so the files are committed and the script is run
again only to change them.
"""

import datetime
import os
import sys

import openpyxl
import xlwt

# The statements' script, beside this one: the licence sidecar's text, CSV
# quoting and XLSX files written the same at every run.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_statement_fixtures import LICENSE, csv_field, save_xlsx  # noqa: E402

TITLE = "2026年12月付款清单"
# The header of the CSV files; the spreadsheets put 开户银行 and 账号 in a
# second row beneath a cell "收款人账户" merged across them.
HEADER = ["序号", "收款单位", "开户银行", "账号", "金额(元)", "用途", "日期", "支票号码", "附加信息"]

D = datetime.date
FORMULA = object()   # the amount is a formula no program has computed
KOREAN = "한국상사"

# payee, bank, account, amount, purpose, date, number, note.
# The tests (payments_test.cpp) expect each row's verdict in this order.
ROWS = [
    ("北京华联商厦有限公司", "", "", 1234.50, "货款", D(2026, 12, 20), None, "十二月货款"),
    ("北京宏达办公设备有限公司", "", "", "￥2,000.00", "办公用品", None, None, ""),
    ("国网北京市电力公司", "", "", "１２３４.５６", "水电费", None, 50336045, ""),
    ("上海新客户有限公司", "工商银行上海浦东支行", "6222021001012345678", 300, "货款", None, None, ""),
    ("北京顺通货运有限公司", "", "", 500, "运费", None, None, ""),
    ("中关村科技园物业管理有限公司", "", "", 12.345, "房租", None, None, ""),
    ("北京瑞丰科技有限公司", "", "", 4700.005, "货款", None, None, ""),
    ("北京市自来水集团有限责任公司", "", "", -5, "水电费", None, None, ""),
    ("北京华联商厦有限公司", "", "", 0, "货款", None, None, ""),
    ("国网北京市电力公司", "", "", "壹仟元整", "水电费", None, None, ""),
    ("北京宏达办公设备有限公司", "", "", 100000000, "办公用品", None, None, ""),
    ("北京顺通货运有限公司", "", "", 800, "货款", "2026-02-30", None, ""),
    (KOREAN, "", "", 900, "货款", None, None, ""),
    ("北京瑞丰科技有限公司", "", "", 650, "货款", None, 50336019, ""),
    ("北京市自来水集团有限责任公司", "", "", 321.00, "水电费", None, None, ""),
    ("北京市自来水集团有限责任公司", "", "", "321", "水电费", None, None, ""),
    None,   # an empty row
    ("北京华联商厦有限公司", "", "", FORMULA, "货款", None, None, ""),
    ("合计", "", "", 111111.11, "", None, None, ""),
]


def money_text(value):
    """A number as a CSV file written by hand writes it: thousands separated,
    two decimals; more decimals, whole numbers and texts as they are."""
    if isinstance(value, str):
        return value
    if value is FORMULA:
        return "=E4*2"
    if isinstance(value, int):
        return str(value)
    if round(value, 2) != value:
        return repr(value)
    return "{:,.2f}".format(value)


def csv_rows(skip_korean):
    rows = [[TITLE], HEADER]
    for n, row in enumerate(ROWS, start=1):
        if row is None:
            rows.append([""] * len(HEADER))
            continue
        payee, bank, account, amount, purpose, date, number, note = row
        if skip_korean and payee == KOREAN:
            continue
        day = date.isoformat() if isinstance(date, D) else (date or "")
        rows.append([str(n), payee, bank, account, money_text(amount), purpose, day,
                     "" if number is None else str(number), note])
    return rows


def write_csv(path, encoding, bom=False, newline="\n"):
    rows = csv_rows(skip_korean=encoding == "gbk")
    text = "".join(",".join(csv_field(f) for f in row) + newline for row in rows)
    with open(path, "wb") as f:
        f.write((b"\xef\xbb\xbf" if bom else b"") + text.encode(encoding))


# The two header rows of the spreadsheets: (row, first column, last column, text), from 0.
SHEET_HEADER = [(1, 0, 0, "序号"), (1, 1, 1, "收款单位"), (1, 2, 3, "收款人账户"), (2, 2, 2, "开户银行"),
                (2, 3, 3, "账号"), (1, 4, 4, "金额(元)"), (1, 5, 5, "用途"), (1, 6, 6, "日期"),
                (1, 7, 7, "支票号码"), (1, 8, 8, "附加信息")]


def write_xlsx(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "付款清单"
    sheet.cell(1, 1, TITLE)
    sheet.merge_cells("A1:I1")
    for row, first, last, text in SHEET_HEADER:
        sheet.cell(row + 1, first + 1, text)
        if first != last:
            sheet.merge_cells(start_row=row + 1, start_column=first + 1, end_row=row + 1, end_column=last + 1)
        elif row == 1 and text not in ("收款人账户",):
            sheet.merge_cells(start_row=2, start_column=first + 1, end_row=3, end_column=first + 1)
    r = 4
    for n, row in enumerate(ROWS, start=1):
        if row is not None:
            payee, bank, account, amount, purpose, date, number, note = row
            sheet.cell(r, 1, n)
            sheet.cell(r, 2, payee)
            sheet.cell(r, 3, bank or None)
            sheet.cell(r, 4, account or None)
            sheet.cell(r, 5, "=E4*2" if amount is FORMULA else amount)
            if not isinstance(amount, str) and amount is not FORMULA:
                sheet.cell(r, 5).number_format = "#,##0.00"
            sheet.cell(r, 6, purpose or None)
            if date is not None:
                sheet.cell(r, 7, date)
                if isinstance(date, D):
                    sheet.cell(r, 7).number_format = "yyyy-mm-dd"
            sheet.cell(r, 8, number)
            sheet.cell(r, 9, note or None)
        r += 1
    book.create_sheet("说明").append(["金额以元为单位"])
    save_xlsx(book, path)


def write_xls(path):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("付款清单")
    date_style = xlwt.easyxf(num_format_str="YYYY-MM-DD")
    money_style = xlwt.easyxf(num_format_str="#,##0.00")
    sheet.write_merge(0, 0, 0, 8, TITLE)
    for row, first, last, text in SHEET_HEADER:
        if first != last:
            sheet.write_merge(row, row, first, last, text)
        elif row == 1:
            sheet.write_merge(1, 2, first, first, text)
        else:
            sheet.write(row, first, text)
    r = 3
    for n, row in enumerate(ROWS, start=1):
        if row is not None:
            payee, bank, account, amount, purpose, date, number, note = row
            sheet.write(r, 0, n)
            sheet.write(r, 1, payee)
            if bank:
                sheet.write(r, 2, bank)
            if account:
                sheet.write(r, 3, account)
            if amount is FORMULA:
                sheet.write(r, 4, xlwt.Formula("E4*2"))
            elif isinstance(amount, str):
                sheet.write(r, 4, amount)
            else:
                sheet.write(r, 4, amount, money_style)
            if purpose:
                sheet.write(r, 5, purpose)
            if isinstance(date, D):
                sheet.write(r, 6, date, date_style)
            elif date:
                sheet.write(r, 6, date)
            if number is not None:
                sheet.write(r, 7, number)
            if note:
                sheet.write(r, 8, note)
        r += 1
    book.add_sheet("说明").write(0, 0, "金额以元为单位")
    book.save(path)


def write_only_header_xlsx(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "付款清单"
    sheet.append(HEADER)
    save_xlsx(book, path)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                 "fixtures", "payments")
    os.makedirs(folder, exist_ok=True)
    written = []

    def put(name):
        path = os.path.join(folder, name)
        written.append(path)
        return path

    write_xlsx(put("payments.xlsx"))
    write_xls(put("payments.xls"))
    write_csv(put("payments-utf8.csv"), "utf-8")
    write_csv(put("payments-bom.csv"), "utf-8", bom=True)
    write_csv(put("payments-gbk.csv"), "gbk", newline="\r\n")
    write_only_header_xlsx(put("only-header.xlsx"))
    with open(put("only-header.csv"), "wb") as f:
        f.write((",".join(HEADER) + "\n\n,,,\n").encode("utf-8"))
    with open(put("price-list.csv"), "wb") as f:
        f.write("品名,规格,单价\n打印纸,A4,25.00\n".encode("utf-8"))

    for path in written:
        with open(path + ".license", "w") as f:
            f.write(LICENSE)
        print("wrote", os.path.relpath(path))


if __name__ == "__main__":
    main()
