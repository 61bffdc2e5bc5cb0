#!/usr/bin/env bash
# The run command: install what is missing, build the program (release), start a local
# MariaDB server in the user's data folder when it is not running, make sure the program's
# database account exists with the rights the program needs, then start the program.
#   scripts/run.sh            build, server, program
#   scripts/run.sh --check    the same, but the program starts on Qt's offscreen platform,
#                             prints the main window's caption, saves a picture of it into
#                             the build folder and ends (a check that a fresh machine works)
#   scripts/run.sh --server   the server and the settings only: nothing is built or started
#   scripts/run.sh --stop     stop the local server
# The program's account on the local server has a random password of its own, made at the
# server's first start and kept in the server's folder (open to its owner alone); a server made
# earlier with the built-in password that every copy of the program knows gets one at its next
# start. It goes into the user's settings (readable by the owner alone) while they point at this
# server; settings naming another server, port or account are left exactly as they are.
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
  --server) mode=server ;;
  --stop) mode=stop ;;
  "") ;;
  *) echo "usage: $0 [--check|--server|--stop]" >&2; exit 2 ;;
esac

data_home=${XDG_DATA_HOME:-$HOME/.local/share}
config_home=${XDG_CONFIG_HOME:-$HOME/.config}
dbdir="$data_home/velmo-fatura/db"
registry="$config_home/velmo-fatura/registry.ini"
# The program's built-in account name (it stands in for empty connection settings) and the
# file that keeps its password on this server.
db_user=velmo
password_file="$dbdir/program-password"

if [ "$mode" = stop ]; then
  bash "$root/scripts/dbserver.sh" stop "$dbdir"
  exit 0
fi

bash "$root/scripts/deps.sh"

build=${VELMO_RUN_BUILD_DIR:-$root/build-release}
program=${VELMO_RUN_PROGRAM:-}
if [ "$mode" = server ]; then
  :
elif [ -z "$program" ]; then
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

(umask 077 && mkdir -p "$dbdir")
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
# The account's password: 32 hexadecimal digits from the kernel's random source, written
# whole into a file no one else can read before the server hears of it.
if [ ! -s "$password_file" ]; then
  chmod 700 "$dbdir"
  fresh=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
  [ ${#fresh} -eq 32 ] || { echo "run: no random password could be made" >&2; exit 1; }
  tmp=$(umask 077 && mktemp "$password_file.XXXXXX")
  printf '%s\n' "$fresh" >"$tmp"
  mv -f "$tmp" "$password_file"
fi
db_password=$(head -n 1 "$password_file")
# The program's account gets what the program does and no more; the server's administrator
# is this operating-system user alone, over the server's socket. Every start sets the
# account's password to the folder's, so a server made with the built-in one loses it here.
# The password travels in the environment, which other users cannot read, not on a command line.
VELMO_DB_ACCOUNT=program VELMO_DB_PASSWORD="$db_password" bash "$root/scripts/dbserver.sh" start "$dbdir" "$port" "$db_user" >/dev/null
echo "$port" >"$dbdir/port"
echo "run: MariaDB on 127.0.0.1:$port ($dbdir)"

# The settings file keeps the connection; when it points at this server (or at nothing
# yet), it gets this server's port and the account's password so that the program finds it
# and gets in. The program's registry keeps the key as an INI section and its strings in
# double quotes; the file is the user's alone (0600), rewritten whole into its place.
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
  [ "$(ini_get "$1")" = "$2" ] && return 0
  (umask 077 && mkdir -p "$(dirname "$registry")")
  local tmp current=/dev/null
  [ -f "$registry" ] && current=$registry
  # mktemp makes the file for its owner alone, before anything is written into it.
  tmp=$(umask 077 && mktemp "$registry.XXXXXX")
  SEC="[$section]" KEY="$1" VAL="\"$2\"" awk '
    BEGIN { sec = ENVIRON["SEC"]; key = ENVIRON["KEY"]; val = ENVIRON["VAL"]; done = 0 }
    tolower($0) == tolower(sec) { print; inside = 1; next }
    /^\[/ { if (inside && !done) { print key "=" val; done = 1 } inside = 0 }
    inside { i = index($0, "="); if (i > 0 && substr($0, 1, i - 1) == key) { if (!done) print key "=" val; done = 1; next } }
    { print }
    END { if (!done) { if (!inside) print sec; print key "=" val } }
  ' "$current" >"$tmp"
  chmod 600 "$tmp"
  mv -f "$tmp" "$registry"
}

# The settings point at this server when they name this machine (the program takes
# "localhost" as 127.0.0.1 too), the program's account and this server's port, each or
# nothing yet (an empty value stands for the built-in one; an empty port for 3306).
set_host=$(ini_get DBAdres)
set_user=$(ini_get DBYetkili)
set_port=$(ini_get DBTipi)
ours=0
case "$set_host" in
  ""|127.0.0.1|localhost)
    case "$set_user" in
      ""|"$db_user")
        if [ -z "$set_port" ] || [ "$set_port" = "$port" ]; then ours=1; fi
        ;;
    esac
    ;;
esac
if [ "$ours" = 1 ]; then
  if [ "$port" != 3306 ] || [ -n "$set_port" ]; then
    ini_set DBTipi "$port"
  fi
  ini_set DBSifre "$db_password"
  chmod 600 "$registry"
else
  echo "run: the settings name another server ($set_user@${set_host:-127.0.0.1}:${set_port:-3306}); they are left as they are"
fi

if [ "$mode" = server ]; then
  exit 0
fi

if [ "$mode" = check ]; then
  shot="$build/screenshots"
  mkdir -p "$shot"
  status=0
  # The program's account reaches the server over TCP with its password, as the program connects.
  if MYSQL_PWD="$db_password" mariadb --no-defaults --protocol=tcp -h 127.0.0.1 -P "$port" -u "$db_user" \
      -e "SELECT 1" >/dev/null 2>&1; then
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
