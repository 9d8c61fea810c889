#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Writes the PDF of the list (100,000 rows, bench_list_report) and of the
# cheque register (100,000 cheques, bench_register_pdf) with two builds in
# turn, RUNS times each (3 unless given), and prints for each build and PDF
# the median processor time and wall time a page, the file's size a page and
# the machine's load average (1 minute) at each run. On a machine shared with
# other work only runs taken one after the other compare; processor time moves
# less than the wall clock, but it moves too.
#   bench/pdf_speed_compare.sh OLD_BUILD_DIR NEW_BUILD_DIR [RUNS]
# A build directory is one with bench/bench_list_report and
# bench/bench_register_pdf built (an older commit's tree may get
# bench/register_pdf_bench.cpp, bench/page_timing.h and bench/cheque_database.*
# copied in).
set -eu
[ $# -ge 2 ] && [ $# -le 3 ] || { echo "usage: $0 OLD_BUILD_DIR NEW_BUILD_DIR [RUNS]" >&2; exit 2; }
runs=${3:-3}
export QT_QPA_PLATFORM=offscreen
results=$(mktemp)
trap 'rm -f "$results"' EXIT

load() { cut -d' ' -f1 /proc/loadavg; }

# One run of one bench: "BUILD PDF cpu_ms/page ms/page KiB/page load" into the results.
measure() {
  build=$1 name=$2 bench=$3 filter=$4
  before=$(load)
  "$bench" --benchmark_filter="$filter" --benchmark_format=csv 2>/dev/null |
    awk -F, -v build="$build" -v name="$name" -v load="$before" '
      NR == 1 { for (i = 1; i <= NF; i++) { gsub(/"/, "", $i); column[$i] = i }; next }
      $column["error_occurred"] == "true" { print "failed: " $0 > "/dev/stderr"; next }
      {
        kib = "file_KiB/page" in column ? $column["file_KiB/page"] : $column["file_MiB"] * 1024 / $column["pages"]
        print build, name, $column["cpu_ms/page"], $column["ms/page"], kib, load
      }' >>"$results"
}

i=0
while [ "$i" -lt "$runs" ]; do
  i=$((i + 1))
  for build in "$1" "$2"; do
    echo "run $i: $build (load $(load))" >&2
    measure "$build" list "$build/bench/bench_list_report" 'BM_PdfOfList/100000/'
    measure "$build" register "$build/bench/bench_register_pdf" 'BM_PdfOfRegister'
  done
done

# Medians of each build and PDF, with the range of the loads.
for name in list register; do
  for build in "$1" "$2"; do
    awk -v build="$build" -v name="$name" '
      $1 == build && $2 == name { n++; cpu[n] = $3; wall[n] = $4; kib[n] = $5; load[n] = $6 }
      function median(a, n,    i, j, t) {
        for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
        return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
      }
      END {
        if (n == 0) { print name, build ": no results"; exit }
        lo = hi = load[1]; for (i = 2; i <= n; i++) { if (load[i] < lo) lo = load[i]; if (load[i] > hi) hi = load[i] }
        printf "%-8s %s: %.3f ms a page processor, %.3f wall, %.2f KiB a page, load %s to %s (%d runs)\n",
               name, build, median(cpu, n), median(wall, n), median(kib, n), lo, hi, n
      }' "$results"
  done
done
