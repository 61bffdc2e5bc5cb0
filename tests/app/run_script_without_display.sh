#!/usr/bin/env bash
# scripts/run.sh where the program cannot show its window. Without any display it says so and
# starts no server; with a display that does not answer, the program cannot start and the
# server this run started is stopped again.
# Arguments: a scratch home folder, the built program, scripts/run.sh.
set -u
home=$1
program=$2
run=$3
rm -rf "$home"
mkdir -p "$home"
dbdir="$home/data/velmo-fatura/db"
# Ten above the test server's port, where run.sh keeps it: no server of the machine's own is hit.
mkdir -p "$dbdir"
echo $((${VELMO_TEST_DB_PORT:-3307} + 10)) >"$dbdir/port"
fail() {
  echo "FAIL: $*" >&2
  bash "$(dirname "$run")/dbserver.sh" stop "$dbdir" >/dev/null 2>&1
  exit 1
}
server_alive() {
  [ -f "$dbdir/mysqld.pid" ] && kill -0 "$(cat "$dbdir/mysqld.pid")" 2>/dev/null
}
user_env=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$home" XDG_DATA_HOME="$home/data"
          XDG_CONFIG_HOME="$home/config" VELMO_RUN_PROGRAM="$program")

out=$("${user_env[@]}" bash "$run" 2>&1) && fail "run.sh ended well without a display: $out"
case "$out" in *"no display"*) ;; *) fail "nothing said about the display: $out" ;; esac
case "$out" in *"run: MariaDB on"*) fail "a server was started: $out" ;; esac
server_alive && fail "a server is running"

out=$("${user_env[@]}" DISPLAY=:97 bash "$run" 2>&1) && fail "the program started on a missing display: $out"
case "$out" in *"run: MariaDB on"*) ;; *) fail "no server was started: $out" ;; esac
case "$out" in *"stopping the server this run started"*) ;; *) fail "nothing said about the server: $out" ;; esac
server_alive && fail "the server this run started is still running"
echo "run.sh without a display: it says so, and leaves no server running"
