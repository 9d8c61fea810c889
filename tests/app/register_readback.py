#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads an exported register back as a spreadsheet user's tools read it and
# prints it as JSON: every cell as [kind, value].
#   register_readback.py xlsx FILE   (openpyxl: number, date, text, formula, empty)
#   register_readback.py csv FILE ENCODING   (the csv module: text)
import csv
import datetime
import io
import json
import sys

kind, path = sys.argv[1], sys.argv[2]
rows = []
if kind == "xlsx":
    import openpyxl
    sheet = openpyxl.load_workbook(path).active
    for row in sheet.iter_rows():
        cells = []
        for cell in row:
            v = cell.value
            if v is None:
                cells.append(["empty", ""])
            elif isinstance(v, datetime.datetime):
                cells.append(["date", v.strftime("%Y-%m-%d") + " " + cell.number_format])
            elif isinstance(v, (int, float)):
                cells.append(["number", "%.2f %s" % (v, cell.number_format)])
            elif cell.data_type == "f":
                cells.append(["formula", v + " " + cell.number_format])
            else:
                cells.append(["text", v])
        rows.append(cells)
    widths = [sheet.column_dimensions[c].width for c in "ABCDEFGH"]
    print(json.dumps({"rows": rows, "widths": widths}, ensure_ascii=False))
else:
    with open(path, "rb") as f:
        data = f.read().decode(sys.argv[3])   # "utf-8-sig" drops the byte-order mark
    for record in csv.reader(io.StringIO(data, newline="")):
        rows.append([["text", v] for v in record])
    print(json.dumps({"rows": rows, "bom": data.startswith("\ufeff")}, ensure_ascii=False))
