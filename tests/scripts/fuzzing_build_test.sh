#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
#
# fuzzing_build_test.sh SOURCE_DIR BUILD_DIR [TARGET...]
#
# The fuzzing build as a developer makes it: scripts/fuzz --check builds the
# libFuzzer programs with clang (AddressSanitizer and UndefinedBehaviorSanitizer)
# in BUILD_DIR, a build of its own, and runs each over its seeds, its kept
# inputs and a fixed set of mutated ones. Skipped (exit 77) only when clang or
# its sanitizer runtimes are missing; ./test installs both.
set -euo pipefail

source_dir="$1"
build_dir="$2"
shift 2

if ! command -v clang++ >/dev/null; then
  echo "SKIPPED: clang++ is not installed (apt-get install clang libclang-rt-14-dev)"
  exit 77
fi
runtime="$(clang++ -print-resource-dir)/lib/linux/libclang_rt.fuzzer-$(uname -m).a"
if [ ! -f "$runtime" ]; then
  echo "SKIPPED: clang's libFuzzer runtime is not installed (apt-get install libclang-rt-14-dev)"
  exit 77
fi

PEMVORA_FUZZ_BUILD="$build_dir" exec "$source_dir/scripts/fuzz" --check "$@"
