#!/usr/bin/env bash
# The run command: install what is missing, build the program (release), start a local
# MariaDB server in the user's data folder when it is not running, make sure the program's
# built-in database account exists with the rights the program needs, then start the program.
#   scripts/run.sh            build, server, program
#   scripts/run.sh --check    the same, but the program starts on Qt's offscreen platform,
#                             prints the main window's caption, saves a picture of it into
#                             the build folder and ends (a check that a fresh machine works)
#   scripts/run.sh --stop     stop the local server
# VELMO_RUN_PROGRAM=<path> uses a program built elsewhere instead of building one (the
# tests use it with their own build). A --check run stops the server again when it started it.
# The program is a window: a plain run needs a display (DISPLAY or WAYLAND_DISPLAY, or a
# QT_QPA_PLATFORM of one's own). Without one it says so before starting a server; when the
# program cannot start or fails, a server this run started is stopped again. After a normal
# end the server keeps running for the next start, until --stop.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

mode=run
case "${1:-}" in
  --check) mode=check ;;
  --stop) mode=stop ;;
  "") ;;
  *) echo "usage: $0 [--check|--stop]" >&2; exit 2 ;;
esac

data_home=${XDG_DATA_HOME:-$HOME/.local/share}
config_home=${XDG_CONFIG_HOME:-$HOME/.config}
dbdir="$data_home/velmo-fatura/db"
registry="$config_home/velmo-fatura/registry.ini"
# The program's built-in account (it stands in for empty connection settings).
db_user=velmo
db_password=mk38tv05

if [ "$mode" = stop ]; then
  bash "$root/scripts/dbserver.sh" stop "$dbdir"
  exit 0
fi

bash "$root/scripts/deps.sh"

build=${VELMO_RUN_BUILD_DIR:-$root/build-release}
program=${VELMO_RUN_PROGRAM:-}
if [ -z "$program" ]; then
  jobs=$(nproc 2>/dev/null || echo 4)
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMO_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" -j "$jobs" --target velmo-fatura
  program="$build/program/velmo-fatura"
else
  build=$(dirname "$(dirname "$program")")
fi

if [ "$mode" = run ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): the program is a window and" >&2
  echo "run: cannot start here; 'bash scripts/run.sh --check' tries the whole road without one" >&2
  exit 1
fi

port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

server_running() {
  [ -f "$dbdir/mysqld.pid" ] && kill -0 "$(cat "$dbdir/mysqld.pid")" 2>/dev/null
}

mkdir -p "$dbdir"
started_here=0
server_running || started_here=1
if server_running && [ -f "$dbdir/port" ]; then
  port=$(cat "$dbdir/port")
else
  # 3306 when free, else the next free port; the server keeps it from then on.
  port=3306
  if [ -f "$dbdir/port" ]; then port=$(cat "$dbdir/port"); fi
  while port_in_use "$port"; do port=$((port + 1)); done
fi
# The program's account gets what the program does and no more; the server's administrator
# is this operating-system user alone, over the server's socket.
VELMO_DB_ACCOUNT=program bash "$root/scripts/dbserver.sh" start "$dbdir" "$port" "$db_user" "$db_password" >/dev/null
echo "$port" >"$dbdir/port"
echo "run: MariaDB on 127.0.0.1:$port ($dbdir)"

# The settings file keeps the connection; when it points at this machine (or at nothing
# yet), it gets this server's port so that the program finds it. The program's registry
# keeps the key as an INI section and its strings in double quotes.
section='HKEY_CURRENT_USER\software\tornelprg'
ini_get() {  # value name -> the stored string, unquoted
  [ -f "$registry" ] || return 0
  SEC="[$section]" KEY="$1" awk '
    BEGIN { sec = tolower(ENVIRON["SEC"]); key = ENVIRON["KEY"] }
    tolower($0) == sec { inside = 1; next }
    /^\[/ { inside = 0 }
    inside { i = index($0, "="); if (i > 0 && substr($0, 1, i - 1) == key) {
      v = substr($0, i + 1); gsub(/^"|"$/, "", v); print v; exit } }
  ' "$registry"
}
ini_set() {  # value name, string
  mkdir -p "$(dirname "$registry")"
  touch "$registry"
  local tmp
  tmp=$(mktemp "$registry.XXXXXX")
  SEC="[$section]" KEY="$1" VAL="\"$2\"" awk '
    BEGIN { sec = ENVIRON["SEC"]; key = ENVIRON["KEY"]; val = ENVIRON["VAL"]; done = 0 }
    tolower($0) == tolower(sec) { print; inside = 1; next }
    /^\[/ { if (inside && !done) { print key "=" val; done = 1 } inside = 0 }
    inside { i = index($0, "="); if (i > 0 && substr($0, 1, i - 1) == key) { if (!done) print key "=" val; done = 1; next } }
    { print }
    END { if (!done) { if (!inside) print sec; print key "=" val } }
  ' "$registry" >"$tmp"
  mv "$tmp" "$registry"
}

host=$(ini_get DBAdres)
case "$host" in
  ""|127.0.0.1|localhost)
    if [ "$port" != 3306 ] || [ -n "$(ini_get DBTipi)" ]; then
      ini_set DBTipi "$port"
    fi
    ;;
esac

if [ "$mode" = check ]; then
  shot="$build/screenshots"
  mkdir -p "$shot"
  status=0
  # The built-in account reaches the server over TCP, as the program connects.
  if mariadb --no-defaults -h 127.0.0.1 -P "$port" -u "$db_user" -p"$db_password" -e "SELECT 1" >/dev/null 2>&1; then
    echo "run: account $db_user reaches the server"
  else
    echo "run: account $db_user cannot reach the server" >&2
    status=1
  fi
  output=$(QT_QPA_PLATFORM=offscreen VELMO_FATURA_CHECK="$shot/run-check-main.png" "$program") || status=$?
  echo "$output"
  case "$output" in
    *"VELMO Fatura 11 - 14.08.22"*) ;;
    *) echo "run: the main window did not show" >&2; status=1 ;;
  esac
  if [ "$started_here" = 1 ]; then
    bash "$root/scripts/dbserver.sh" stop "$dbdir" >/dev/null
  fi
  exit $status
else
  status=0
  "$program" || status=$?
  if [ $status -ne 0 ] && [ "$started_here" = 1 ]; then
    echo "run: the program ended with status $status; stopping the server this run started" >&2
    bash "$root/scripts/dbserver.sh" stop "$dbdir" >/dev/null
  fi
  exit $status
fi
