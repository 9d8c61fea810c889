#!/bin/bash
# SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
# SPDX-License-Identifier: GPL-3.0-or-later
# A private CUPS server for the tests, with one cups-pdf queue "PemvoraPDF":
#
#   private-cups.sh COMMAND [ARG...]
#
# starts `cupsd -f` with its configuration, spool, logs and Unix socket in a
# new temporary folder, adds the queue, runs COMMAND with
#   CUPS_SERVER          the server's socket (every CUPS client, Qt's too, asks it)
#   PEMVORA_CUPS_QUEUE   the queue's name
#   PEMVORA_CUPS_OUT     the folder where the queue writes each job as a PDF
#   PEMVORA_CUPS_LOG     the server's error log
#   PEMVORA_CUPS_LPADMIN, PEMVORA_CUPS_PPD
#                        lpadmin and the cups-pdf PPD, for COMMAND to add more
#                        queues like the first (writing into the same folder)
# then stops the server and removes the folder, and exits with COMMAND's status.
# Nothing is written outside the folder and nothing stays running.
#
# COMMAND runs in a process group of its own, which is ended at the end: what
# it started (xvfb-run's X server, the program, a clipboard holder) does not
# outlive it when it fails mid-way or is stopped. A guard in a session of its
# own does the same, and stops the server and removes the folder, when this
# script is killed outright (ctest ends a test that runs out of time so).
#
# cups-pdf reads its settings (where it writes) from /etc/cups/cups-pdf.conf
# only. So that the queue writes into the folder without touching the
# machine's file, the server runs in a mount namespace of its own in which a
# private cups-pdf.conf is bound over that file; the machine sees nothing of it.
#
# Exits 77 with one line on stderr when cupsd, cups-pdf or unshare is missing,
# or when mount namespaces are not permitted (not root).

set -u

skip() { echo "private-cups: skipped: $*" >&2; exit 77; }

[ $# -ge 1 ] || { echo "usage: private-cups.sh COMMAND [ARG...]" >&2; exit 2; }

CUPSD=$(command -v cupsd || echo /usr/sbin/cupsd)
LPADMIN=$(command -v lpadmin || echo /usr/sbin/lpadmin)
[ -x "$CUPSD" ] || skip "cupsd is not installed (package cups)"
[ -x "$LPADMIN" ] || skip "lpadmin is not installed (package cups-client)"
[ -x /usr/lib/cups/backend/cups-pdf ] || skip "cups-pdf is not installed (package printer-driver-cups-pdf)"
PPD=/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd
[ -f "$PPD" ] || skip "the cups-pdf PPD $PPD is missing (package printer-driver-cups-pdf)"
[ -f /etc/cups/cups-pdf.conf ] || skip "/etc/cups/cups-pdf.conf is missing (package printer-driver-cups-pdf)"
command -v unshare >/dev/null || skip "unshare is not installed (package util-linux)"
unshare --mount --propagation private true 2>/dev/null || skip "mount namespaces are not permitted here (run as root)"

ROOT=$(mktemp -d /tmp/pemvora-cups.XXXXXX)
chmod 755 "$ROOT"
mkdir -p "$ROOT/conf/ppd" "$ROOT/spool/tmp" "$ROOT/cache" "$ROOT/state/certs" "$ROOT/log" "$ROOT/out" "$ROOT/cups-pdf-spool"
# The filters run as lp: they read the spool and write the temporary files.
chown -R lp:lp "$ROOT/spool" "$ROOT/cache" 2>/dev/null || true
chmod 1777 "$ROOT/out" "$ROOT/cups-pdf-spool" "$ROOT/spool/tmp"
SOCKET="$ROOT/cups.sock"
QUEUE=PemvoraPDF

cat >"$ROOT/conf/cupsd.conf" <<EOF
Listen $SOCKET
LogLevel info
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF

cat >"$ROOT/conf/cups-files.conf" <<EOF
ServerRoot $ROOT/conf
RequestRoot $ROOT/spool
TempDir $ROOT/spool/tmp
CacheDir $ROOT/cache
StateDir $ROOT/state
AccessLog $ROOT/log/access_log
ErrorLog $ROOT/log/error_log
PageLog $ROOT/log/page_log
Printcap $ROOT/printcap
FileDevice No
Sandboxing Relaxed
User lp
Group lp
SystemGroup root
EOF

# Where cups-pdf writes: straight into the folder, the job's title as the file name.
cat >"$ROOT/cups-pdf.conf" <<EOF
Out $ROOT/out
AnonDirName $ROOT/out
Spool $ROOT/cups-pdf-spool
Log $ROOT/log
UserUMask 0000
AnonUMask 0000
Grp root
DecodeHexStrings 1
EOF

# The server, in its own mount namespace with the private cups-pdf.conf bound
# over the machine's; `exec` keeps the pid the one of cupsd.
unshare --mount --propagation private bash -c '
  mount --bind "$1/cups-pdf.conf" /etc/cups/cups-pdf.conf || exit 3
  exec "$2" -f -c "$1/conf/cupsd.conf" -s "$1/conf/cups-files.conf"
' private-cups "$ROOT" "$CUPSD" >"$ROOT/log/cupsd.out" 2>&1 &
CUPSD_PID=$!

COMMAND_PID=

# Whether a process of group $1 still runs (one that has ended but is not yet
# reaped by whoever inherited it does not count).
group_runs() { ps -e -o pgid=,stat= | awk -v g="$1" '$1 == g && $2 !~ /^Z/ { found = 1 } END { exit !found }'; }
# Ends process group $1: TERM, then KILL for what still runs after 5 s.
end_group() {
  kill -TERM -- "-$1" 2>/dev/null || return 0
  for _ in $(seq 1 50); do group_runs "$1" || return 0; sleep 0.1; done
  kill -KILL -- "-$1" 2>/dev/null
}

stop_command() { [ -z "$COMMAND_PID" ] || end_group "$COMMAND_PID"; }

stop() {
  stop_command
  if kill -0 "$CUPSD_PID" 2>/dev/null; then
    kill -TERM "$CUPSD_PID" 2>/dev/null
    for _ in $(seq 1 100); do kill -0 "$CUPSD_PID" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$CUPSD_PID" 2>/dev/null
  fi
  wait "$CUPSD_PID" 2>/dev/null
  if [ -n "${PEMVORA_CUPS_KEEP:-}" ]; then
    echo "private-cups: kept $ROOT" >&2
  else
    rm -rf "$ROOT"
  fi
  # The guard's work is done.
  [ -n "${GUARD_FD:-}" ] && echo done >&"$GUARD_FD"
}
trap stop EXIT
trap 'exit 130' INT TERM

# The guard: it hears the pids through a pipe and acts when the pipe closes
# without a "done", that is when this script has died without its trap. It is
# started from a subshell that ends at once, so that it is no descendant of
# this script: a kill of this script's whole tree (ctest's) does not reach it.
mkfifo "$ROOT/guard"
(setsid bash -c "$(declare -f group_runs end_group)"'
  root=$1 keep=$2 cupsd= group= finished=
  while read -r what pid; do
    case $what in
      cupsd) cupsd=$pid ;;
      command) group=$pid ;;
      done) finished=1 ;;
    esac
  done
  [ -n "$finished" ] && exit 0
  [ -n "$group" ] && end_group "$group"
  [ -n "$cupsd" ] && [ "$(ps -o comm= -p "$cupsd")" = cupsd ] && kill -KILL "$cupsd" 2>/dev/null
  [ -n "$keep" ] || rm -rf "$root"
' private-cups-guard "$ROOT" "${PEMVORA_CUPS_KEEP:-}" <"$ROOT/guard" >/dev/null 2>&1 &)
exec {GUARD_FD}>"$ROOT/guard"
echo "cupsd $CUPSD_PID" >&"$GUARD_FD"

export CUPS_SERVER="$SOCKET"
# Until the socket answers.
for _ in $(seq 1 200); do
  [ -S "$SOCKET" ] && lpstat -r >/dev/null 2>&1 && break
  kill -0 "$CUPSD_PID" 2>/dev/null || { echo "private-cups: cupsd did not start:" >&2; cat "$ROOT"/log/* >&2; exit 1; }
  sleep 0.1
done
lpstat -r >/dev/null 2>&1 || { echo "private-cups: cupsd does not answer on $SOCKET" >&2; exit 1; }

# (lpadmin warns that PPD drivers are deprecated: they still are how cups-pdf is set up.)
"$LPADMIN" -p "$QUEUE" -E -v "cups-pdf:/" -P "$PPD" -o printer-error-policy=abort-job 2>/dev/null ||
  { echo "private-cups: lpadmin could not add $QUEUE" >&2; cat "$ROOT/log/error_log" >&2; exit 1; }
"$LPADMIN" -d "$QUEUE" >/dev/null

export PEMVORA_CUPS_QUEUE="$QUEUE" PEMVORA_CUPS_OUT="$ROOT/out" PEMVORA_CUPS_LOG="$ROOT/log/error_log"
export PEMVORA_CUPS_LPADMIN="$LPADMIN" PEMVORA_CUPS_PPD="$PPD"
# Job control for this one command gives it a process group of its own; it
# keeps this script's input, and the guard's pipe stays closed to it.
set -m
"$@" {GUARD_FD}>&- <&0 &
COMMAND_PID=$!
set +m
echo "command $COMMAND_PID" >&"$GUARD_FD"
# (wait, unlike a command in the foreground, lets INT and TERM through at once.)
wait "$COMMAND_PID"
