#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs two builds of bench_list_report one after the other on the same
# machine (say the one of an older commit and the current one), with the
# machine's load before and after, and, when valgrind is installed, the
# instructions each spends writing the PDF under callgrind, for lists of 200
# and 2,000 rows: on a busy machine instruction counts compare better than
# times, and the two sizes tell the cost of a file (fonts embedded, the text
# layer worked out) from the cost of a page.
#   bench/list_report_compare.sh OLD/bench_list_report build/bench/bench_list_report
set -eu
[ $# -eq 2 ] || { echo "usage: $0 OLD_BENCH NEW_BENCH" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen
for bench in "$1" "$2"; do
  echo "== $bench"
  uptime
  "$bench" --benchmark_counters_tabular=true
  uptime
done
command -v valgrind >/dev/null || exit 0
# Instructions and pages of the PDF of $2 rows written by $1.
count() {
  out=$(mktemp)
  pages=$(PEMVORA_LIST_ROWS=$2 valgrind --tool=callgrind --callgrind-out-file="$out" \
    --toggle-collect='*ExportPreparedPages*' "$1" --benchmark_filter='BM_PdfOfList/10000/' 2>/dev/null |
    sed -n 's/.*pages=\([0-9]*\).*/\1/p')
  echo "$(grep '^summary:' "$out" | cut -d' ' -f2) $pages"
  rm -f "$out"
}
for bench in "$1" "$2"; do
  set -- $(count "$bench" 200) $(count "$bench" 2000)
  echo "== $bench: $1 instructions for the PDF of $2 pages, $3 for $4 pages:" \
    "$(( ($3 - $1) / ($4 - $2) )) a page, $(( $1 - ($3 - $1) / ($4 - $2) * $2 )) a file"
done
