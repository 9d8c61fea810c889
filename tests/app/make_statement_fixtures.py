#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the bank statements the statement and spreadsheet tests read.

usage: tests/app/make_statement_fixtures.py [FOLDER]   (default: tests/app/fixtures/statements)

One statement of March 2024 in three formats, the same lines in each:
statement-gbk.csv (GBK, CRLF, amounts with thousands separators),
statement.xlsx (openpyxl: numbers, date cells, a merged title) and
statement.xls (xlwt, BIFF8). Title rows stand above the header, and the lines
are what the matcher has to tell apart: an exact match, one by amount and
payee only, one without a cheque, one cheque on two lines, a credit, an
amount no one can read and a number with three decimals.

Then files that must be refused: cut in half, random bytes, a zip bomb (a
worksheet that inflates to 200 MiB, once with its true size stated and once
with a false one), an empty CSV, a sheet of another kind (a price list), a
password-protected XLS (a FILEPASS record, as Excel writes one), an OLE2 file
holding an "EncryptedPackage" as an XLSX protected by a password does, and an
XLS whose four sheets each name the cell IV65536 (libfreexl sets up room for
every cell that a sheet's size claims).

Each file gets a .license sidecar. The output is the same at every run
(fixed dates in the zip members, a seeded random generator), so the files
are committed and the script is run again only to change them.
"""

import datetime
import io
import os
import random
import re
import struct
import sys
import zipfile

import openpyxl
import xlwt

LICENSE = ("SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>\n"
           "SPDX-License-Identifier: GPL-3.0-or-later\n")

TITLE = "中国工商银行 对公账户对账单"
ACCOUNT = "账号：0200001234567890123"
HOLDER = "户名：北京明达商贸有限公司"
PERIOD = "起止日期：2024-03-01 至 2024-03-31"
HEADER = ["交易日期", "凭证号", "摘要", "借方发生额", "贷方发生额", "对方户名", "余额"]

D = datetime.date
# date, reference (a number in XLSX and XLS), memo, debit, credit, counterparty, balance.
# A debit that is text stays text in every format.
LINES = [
    (D(2024, 3, 4), 10203301, "支票", 8000.00, None, "北京瑞丰科技有限公司", 92000.00),
    (D(2024, 3, 6), None, "转账支出", 1234.50, None, "上海（浦东）物流有限公司", 90765.50),
    (D(2024, 3, 7), 88880001, "手续费", 15.00, None, "", 90750.50),
    (D(2024, 3, 8), 10203303, "支票", 2500.00, None, "广州天河电子有限公司", 88250.50),
    (D(2024, 3, 11), 10203303, "支票", 2500.00, None, "广州天河电子有限公司", 85750.50),
    (D(2024, 3, 12), None, "货款,三月", None, 50000.00, "深圳华强实业有限公司", 135750.50),
    (D(2024, 3, 13), 10203304, "支票", "壹仟元整", None, "天津港务集团有限公司", 134750.50),
    (D(2024, 3, 14), 10203305, "支票", 4700.005, None, "杭州西湖茶叶有限公司", 130050.50),
]


def money_text(value):
    """An amount as a bank's CSV writes it: thousands separated, two decimals;
    more decimals and texts as they are."""
    if value is None:
        return ""
    if isinstance(value, str):
        return value
    if round(value, 2) != value:
        return repr(value)
    return "{:,.2f}".format(value)


def csv_field(text):
    text = str(text)
    if any(c in text for c in ',"\r\n'):
        return '"' + text.replace('"', '""') + '"'
    return text


def write_csv(path):
    rows = [[TITLE], [ACCOUNT, "", HOLDER], [PERIOD], HEADER]
    for date, ref, memo, debit, credit, party, balance in LINES:
        rows.append([date.isoformat(), "" if ref is None else str(ref), memo, money_text(debit),
                     money_text(credit), party, money_text(balance)])
    text = "".join(",".join(csv_field(f) for f in row) + "\r\n" for row in rows)
    with open(path, "wb") as f:
        f.write(text.encode("gbk"))


def fixed_zip_dates(data):
    """The same XLSX bytes at every run: every member dated 2024-01-01."""
    source = zipfile.ZipFile(io.BytesIO(data))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as target:
        for info in source.infolist():
            fixed = zipfile.ZipInfo(info.filename, date_time=(2024, 1, 1, 0, 0, 0))
            fixed.compress_type = zipfile.ZIP_DEFLATED
            content = source.read(info.filename)
            if info.filename == "docProps/core.xml":
                content = re.sub(rb"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", b"2024-01-01T00:00:00Z", content)
            target.writestr(fixed, content)
    return out.getvalue()


def save_xlsx(book, path):
    buffer = io.BytesIO()
    book.save(buffer)
    with open(path, "wb") as f:
        f.write(fixed_zip_dates(buffer.getvalue()))


def write_xlsx(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "对账单"
    sheet.append([TITLE])
    sheet.merge_cells("A1:G1")
    sheet.append([ACCOUNT, None, HOLDER])
    sheet.append([PERIOD])
    sheet.append(HEADER)
    for date, ref, memo, debit, credit, party, balance in LINES:
        sheet.append([date, ref, memo, debit, credit, party or None, balance])
        row = sheet.max_row
        sheet.cell(row, 1).number_format = "yyyy-mm-dd"
        for column in (4, 5, 7):
            sheet.cell(row, column).number_format = "#,##0.00"
    book.create_sheet("说明").append(["本对账单仅供核对"])
    save_xlsx(book, path)


def write_xls(path, lines=LINES):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("对账单")
    date_style = xlwt.easyxf(num_format_str="YYYY-MM-DD")
    money_style = xlwt.easyxf(num_format_str="#,##0.00")
    sheet.write_merge(0, 0, 0, 6, TITLE)
    sheet.write(1, 0, ACCOUNT)
    sheet.write(1, 2, HOLDER)
    sheet.write(2, 0, PERIOD)
    for c, title in enumerate(HEADER):
        sheet.write(3, c, title)
    for r, (date, ref, memo, debit, credit, party, balance) in enumerate(lines, start=4):
        sheet.write(r, 0, date, date_style)
        if ref is not None:
            sheet.write(r, 1, ref)
        sheet.write(r, 2, memo)
        for c, value in ((3, debit), (4, credit), (6, balance)):
            if value is not None:
                sheet.write(r, c, value, money_style)
        if party:
            sheet.write(r, 5, party)
    book.add_sheet("说明").write(0, 0, "本对账单仅供核对")
    book.save(path)


def write_password_xls(path):
    """A FILEPASS record right after the workbook's first BOF, as Excel writes
    a file protected by a password (XOR obfuscation: type 0, key, verifier)."""
    filepass = struct.pack("<HHHHH", 0x002F, 6, 0x0000, 0x1234, 0x5678)
    original = xlwt.Workbook._Workbook__intf_hdr_rec
    xlwt.Workbook._Workbook__intf_hdr_rec = lambda self: filepass + original(self)
    try:
        write_xls(path, LINES[:2])
    finally:
        xlwt.Workbook._Workbook__intf_hdr_rec = original


def write_renamed_stream(path, xls_path, stream):
    """An OLE2 file whose one stream is named `stream` instead of "Workbook":
    "EncryptedPackage" gives the shape of an XLSX protected by a password (the
    zip sits encrypted inside an OLE2 file), "WordDocument" that of a document
    of another program. Made from an XLS by renaming its stream in the directory."""
    data = bytearray(open(xls_path, "rb").read())
    old = "Workbook".encode("utf-16-le") + b"\0\0"
    new = stream.encode("utf-16-le") + b"\0\0"
    at = data.find(old)
    assert at >= 0 and at % 128 == 0, "the directory entry of the Workbook stream"
    data[at:at + 64] = new.ljust(64, b"\0")
    struct.pack_into("<H", data, at + 64, len(new))
    with open(path, "wb") as f:
        f.write(data)


def write_foreign_xlsx(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "价目表"
    sheet.append(["办公用品价目表"])
    sheet.append(["品名", "规格", "单价", "数量"])
    sheet.append(["复印纸", "A4 70g", 25.5, 10])
    sheet.append(["签字笔", "0.5mm 黑", 2.0, 100])
    save_xlsx(book, path)


def write_zip_bomb(path, lie):
    """A workbook whose worksheet inflates to 200 MiB of blanks (some 200 KB
    compressed). With `lie`, both of its zip headers state 1,000 bytes."""
    size = 200 << 20
    rels = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
            'relationships/{}" Target="{}"/></Relationships>')
    members = [
        ("[Content_Types].xml", b'<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>'),
        ("_rels/.rels", rels.format("officeDocument", "xl/workbook.xml").encode()),
        ("xl/workbook.xml", b'<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/'
                            b'relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>'),
        ("xl/_rels/workbook.xml.rels", rels.format("worksheet", "worksheets/sheet1.xml").encode()),
        ("xl/worksheets/sheet1.xml", b"<worksheet><sheetData>" + b" " * size + b"</sheetData></worksheet>"),
    ]
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for name, content in members:
            z.writestr(zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0)), content,
                       compress_type=zipfile.ZIP_DEFLATED, compresslevel=9)
    data = bytearray(out.getvalue())
    if lie:
        name = b"xl/worksheets/sheet1.xml"
        for signature, name_length_at, size_at, name_at in ((b"PK\x03\x04", 26, 22, 30), (b"PK\x01\x02", 28, 24, 46)):
            at = data.find(signature)
            while at >= 0:
                length = struct.unpack_from("<H", data, at + name_length_at)[0]
                if data[at + name_at:at + name_at + length] == name:
                    struct.pack_into("<I", data, at + size_at, 1000)
                at = data.find(signature, at + 4)
    with open(path, "wb") as f:
        f.write(data)


def write_dimension_bomb(path):
    book = xlwt.Workbook()
    for i in range(4):
        sheet = book.add_sheet("S%d" % (i + 1))
        sheet.write(0, 0, "a")
        sheet.write(65535, 255, "b")
    book.save(path)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                 "fixtures", "statements")
    hostile = os.path.join(folder, "hostile")
    os.makedirs(hostile, exist_ok=True)
    written = []

    def put(name):
        path = os.path.join(folder, name)
        written.append(path)
        return path

    write_csv(put("statement-gbk.csv"))
    write_xlsx(put("statement.xlsx"))
    write_xls(put("statement.xls"))
    write_foreign_xlsx(put("hostile/price-list.xlsx"))
    for name in ("statement.xlsx", "statement.xls"):
        data = open(os.path.join(folder, name), "rb").read()
        stem, extension = name.split(".")
        with open(put("hostile/%s-cut%s" % (stem, "." + extension)), "wb") as f:
            f.write(data[:len(data) // 2])
    rng = random.Random(20240301)
    with open(put("hostile/random.xlsx"), "wb") as f:
        f.write(bytes(rng.randrange(256) for _ in range(4096)))
    write_zip_bomb(put("hostile/zip-bomb.xlsx"), lie=False)
    write_zip_bomb(put("hostile/zip-bomb-false-size.xlsx"), lie=True)
    open(put("hostile/empty.csv"), "wb").close()
    write_password_xls(put("hostile/password.xls"))
    write_renamed_stream(put("hostile/encrypted.xlsx"), os.path.join(folder, "statement.xls"), "EncryptedPackage")
    write_renamed_stream(put("hostile/word-document.xls"), os.path.join(folder, "statement.xls"), "WordDocument")
    write_dimension_bomb(put("hostile/dimension-bomb.xls"))

    for path in written:
        with open(path + ".license", "w") as f:
            f.write(LICENSE)
        print("wrote", os.path.relpath(path))


if __name__ == "__main__":
    main()
