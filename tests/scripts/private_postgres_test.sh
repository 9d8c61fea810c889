#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The private server's script skips the tests that need it where its
# programs are missing, and fails them instead where they are required.
set -u
script="$1/tests/support/private-postgres.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

PEMVORA_PG_BIN=/nonexistent PEMVORA_REQUIRE_POSTGRES= "$script" true 2>/tmp/pp-$$.err
[ $? -eq 77 ] || fail "without the programs the tests are not skipped"
grep -q "skipped" /tmp/pp-$$.err || fail "the skip does not say why"

PEMVORA_PG_BIN=/nonexistent PEMVORA_REQUIRE_POSTGRES=1 "$script" true 2>/tmp/pp-$$.err
status=$?
grep -q "cannot run the server" /tmp/pp-$$.err || fail "the failure does not say why"
rm -f /tmp/pp-$$.err
[ $status -eq 1 ] || fail "a required server that cannot run is skipped (exit $status)"
echo "ok"
