#!/bin/sh
# Runs two builds of bench_list_report one after the other on the same
# machine (say the one of an older commit and the current one), with the
# machine's load before and after, and the instructions each spends writing
# the PDF of 1,000 rows (20 pages) under callgrind when valgrind is installed:
# on a busy machine instruction counts compare better than times.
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
if command -v valgrind >/dev/null; then
  for bench in "$1" "$2"; do
    out=$(mktemp)
    PEMVORA_LIST_ROWS=1000 valgrind --tool=callgrind --callgrind-out-file="$out" \
      --toggle-collect='*ExportPreparedPages*' "$bench" --benchmark_filter='BM_PdfOfList/10000/' >/dev/null 2>&1
    echo "== $bench: $(grep '^summary:' "$out" | cut -d' ' -f2) instructions for the PDF of 20 pages"
    rm -f "$out"
  done
fi
