#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Every file of the tree says who holds its copyright and under which
# licence, in its own first lines or (for pictures, fixtures and the like)
# in .reuse/dep5: `reuse lint` over the source tree. Skipped where reuse is
# not installed (./test installs it).
set -euo pipefail
source_dir=$1
if ! command -v reuse >/dev/null; then
  echo "reuse is not installed: skipped"
  exit 77
fi
cd "$source_dir"
if ! output=$(reuse lint 2>&1); then
  echo "$output" >&2
  exit 1
fi
# A file whose licence reuse could not read is only logged, not failed.
if grep -q "ERROR" <<<"$output"; then
  echo "$output" >&2
  exit 1
fi
echo "$output" | tail -3
