#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
"""Tests on a real display share the machine with other X servers: each one
lets xvfb-run choose a free display (-a), and none names a display number of
its own (xvfb-run -n, Xvfb :N, DISPLAY=:N), which fails whenever another
server holds that number."""

import os
import re
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

XVFB_RUN = re.compile(r"xvfb-run|\$\{XVFB_RUN\}")
FIXED = [
    (re.compile(r"(xvfb-run|\$\{XVFB_RUN\})[^\n]*\s(-n\s*\d+|--server-num(=|\s))"), "xvfb-run with a display number"),
    (re.compile(r"\bXvfb\s+:\d+"), "Xvfb on a display number"),
    (re.compile(r"\bDISPLAY=:\d+"), "a fixed DISPLAY"),
]


def problems(root):
    found = []
    for folder in ("tests", "scripts", ".ci"):
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for name in files:
                if not (name == "CMakeLists.txt" or name.endswith((".sh", ".cmake", ".py")) or "." not in name):
                    continue
                path = os.path.join(dirpath, name)
                if os.path.abspath(path) == os.path.abspath(__file__):
                    continue
                try:
                    text = open(path, encoding="utf-8").read()
                except (UnicodeDecodeError, OSError):
                    continue
                for number, line in enumerate(text.splitlines(), 1):
                    if line.lstrip().startswith("#"):
                        continue
                    where = f"{os.path.relpath(path, root)}:{number}"
                    for pattern, what in FIXED:
                        if pattern.search(line):
                            found.append(f"{where}: {what}: {line.strip()}")
                    if XVFB_RUN.search(line) and "find_program" not in line and not re.search(r"\s-a\b|--auto-servernum", line):
                        found.append(f"{where}: xvfb-run without -a: {line.strip()}")
    return found


if __name__ == "__main__":
    found = problems(ROOT)
    for line in found:
        print(line)
    print("real displays: every one chosen by xvfb-run -a" if not found else f"{len(found)} fixed display(s)")
    sys.exit(1 if found else 0)
