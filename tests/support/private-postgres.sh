#!/bin/bash
# A private PostgreSQL server for the tests:
#
#   private-postgres.sh COMMAND [ARG...]
#
# makes a cluster with initdb in a new temporary folder, starts it with pg_ctl
# listening on a Unix socket in that folder only (no TCP port), makes the
# database "pemvora", runs COMMAND with
#   PEMVORA_PG_URI     a libpq URI of that database (user "pemvora", trusted)
#   PEMVORA_PG_SOCKET  the socket's folder
#   PEMVORA_PG_BIN     the folder of the server's programs (psql among them)
# then stops the server (pg_ctl stop -m fast) and removes the folder, and exits
# with COMMAND's status. The server refuses to run as root: when this script
# runs as root the server runs as the user "postgres", which owns the folder.
# Nothing stays running, also when COMMAND fails or the script is interrupted.
#
# Exits 77 with one line on stderr when the server's programs are missing,
# so that the tests that need it are skipped; with PEMVORA_REQUIRE_POSTGRES
# set (./test sets it: it installs the server) a server that cannot run fails
# them instead, as the tests that catch a stale update accepted on save are
# among them.

set -u

skip() {
  if [ -n "${PEMVORA_REQUIRE_POSTGRES:-}" ]; then
    echo "private-postgres: cannot run the server: $*" >&2
    exit 1
  fi
  echo "private-postgres: skipped: $*" >&2
  exit 77
}

[ $# -ge 1 ] || { echo "usage: private-postgres.sh COMMAND [ARG...]" >&2; exit 2; }

BIN=${PEMVORA_PG_BIN:-}
if [ -z "$BIN" ]; then
  for dir in /usr/lib/postgresql/*/bin; do
    [ -x "$dir/pg_ctl" ] && BIN=$dir
  done
fi
[ -n "$BIN" ] && [ -x "$BIN/initdb" ] && [ -x "$BIN/pg_ctl" ] && [ -x "$BIN/postgres" ] ||
  skip "the PostgreSQL server programs (initdb, pg_ctl, postgres) are not installed (package postgresql)"

AS=()
if [ "$(id -u)" -eq 0 ]; then
  id postgres >/dev/null 2>&1 || skip "running as root, but there is no user postgres to run the server as"
  AS=(setpriv --reuid=postgres --regid=postgres --init-groups --)
fi

ROOT=$(mktemp -d /tmp/pemvora-pg.XXXXXX)
chmod 755 "$ROOT"
[ ${#AS[@]} -eq 0 ] || chown postgres:postgres "$ROOT"
DATA="$ROOT/data"
LOG="$ROOT/server.log"

as_server() { (cd "$ROOT" && "${AS[@]}" "$@"); }

started=
cleanup() {
  if [ -n "$started" ]; then
    as_server "$BIN/pg_ctl" -D "$DATA" -m fast -w stop >/dev/null 2>&1 ||
      echo "private-postgres: the server did not stop; see $LOG" >&2
  fi
  rm -rf "$ROOT"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

if ! as_server "$BIN/initdb" -D "$DATA" -U pemvora --auth=trust -E UTF8 --locale=C.UTF-8 >"$ROOT/initdb.log" 2>&1; then
  cat "$ROOT/initdb.log" >&2
  echo "private-postgres: initdb failed" >&2
  exit 1
fi

# Only the socket in the folder; a small server, quick to stop.
if ! as_server "$BIN/pg_ctl" -D "$DATA" -l "$LOG" -w -t 60 \
     -o "-c listen_addresses='' -c unix_socket_directories='$ROOT' -c fsync=off -c max_connections=40" start >/dev/null; then
  cat "$LOG" >&2
  echo "private-postgres: the server did not start" >&2
  exit 1
fi
started=yes

if ! as_server "$BIN/createdb" -h "$ROOT" -U pemvora pemvora; then
  echo "private-postgres: cannot make the database pemvora" >&2
  exit 1
fi

export PEMVORA_PG_SOCKET="$ROOT"
export PEMVORA_PG_BIN="$BIN"
export PEMVORA_PG_URI="postgresql://pemvora@/pemvora?host=$ROOT"
"$@"
status=$?
exit $status
