#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Runs COMMAND on an X server of its own (Xvfb, a 1280 x 1024 screen of 24
# bits), then stops the server; exits with COMMAND's exit code.
#
#   xvfb.sh COMMAND [ARGUMENT...]
#
# The server picks a free display itself (-displayfd) and tells which one
# once it accepts connections. "xvfb-run -a" instead looks at the lock files
# first and starts the server after: two tests doing so at the same moment on
# one machine picked the same display, and one of them ran on the other's
# server, which refused it ("could not connect to display :99").
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $(basename "$0") COMMAND [ARGUMENT...]" >&2
  exit 2
fi

folder=$(mktemp -d)
server=
stop_server() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$folder"
}
trap stop_server EXIT

# -noreset: the server does not start over each time its last client leaves
# (every xdotool call is one), so that a program connecting just then finds it.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$folder/display" 2>"$folder/server.log" &
server=$!
# The display number is written once the server is ready (up to 30 s on a busy machine).
for _ in $(seq 150); do
  [ -s "$folder/display" ] && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "Xvfb did not start:" >&2
    cat "$folder/server.log" >&2
    exit 1
  fi
  sleep 0.2
done
display=$(head -n 1 "$folder/display")
if [ -z "$display" ]; then
  echo "Xvfb named no display within 30 s" >&2
  exit 1
fi

status=0
DISPLAY=:$display "$@" || status=$?
if [ "$status" -ne 0 ]; then
  echo "The X server of display :$display said:" >&2
  cat "$folder/server.log" >&2
  kill -0 "$server" 2>/dev/null || echo "(it had ended)" >&2
fi
exit "$status"
