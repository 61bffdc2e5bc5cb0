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
# and gets in. It is read exactly as the program's registry reads it (platform/rtl/registry.cpp
# over IniDocument of platform/rtl/inifiles.cpp): a line ends at LF, CR LF or a lone CR, and
# is taken without the blanks and control characters at its ends; "[name]" opens a section;
# section and value names match in any letter case, and the first of each counts; a value is
# "text" (or text typed without quotes) with \xHH, \\ and \" escapes. A value changed here
# keeps its line, its name as written and its line end; every other byte stays as it was. The
# file is the user's alone (0600), rewritten whole into its place.
section='HKEY_CURRENT_USER\software\tornelprg'
# A value that is no text (dword:, hex:) reads as this mark: the program cannot take it as a
# setting, so such settings are not taken for this server's.
not_text=$(printf '\001')
registry_awk='
function init(   i) { B = ""; for (i = 1; i <= 32; i++) B = B sprintf("%c", i) }
function ltrim(s) { while (s != "" && index(B, substr(s, 1, 1))) s = substr(s, 2); return s }
function rtrim(s) { while (s != "" && index(B, substr(s, length(s), 1))) s = substr(s, 1, length(s) - 1); return s }
function hexval(c) { return c == "" ? -1 : index("0123456789abcdef", tolower(c)) - 1 }
function unescape(s, quoted,   out, i, c, n) {
  out = ""
  for (i = 1; i <= length(s); i++) {
    c = substr(s, i, 1)
    if (quoted && c == "\"") break
    if (c == "\\" && i + 3 <= length(s) && substr(s, i + 1, 1) == "x" && hexval(substr(s, i + 2, 1)) >= 0 &&
        hexval(substr(s, i + 3, 1)) >= 0) {
      n = hexval(substr(s, i + 2, 1)) * 16 + hexval(substr(s, i + 3, 1))
      out = out sprintf("%c", n)
      i += 3
    } else if (c == "\\" && i < length(s) && (substr(s, i + 1, 1) == "\\" || substr(s, i + 1, 1) == "\"")) {
      out = out substr(s, i + 1, 1)
      i++
    } else {
      out = out c
    }
  }
  return out
}
function decode(raw) {
  if (substr(raw, 1, 1) == "\"") return unescape(substr(raw, 2), 1)
  if (substr(raw, 1, 8) == "expand:\"") return unescape(substr(raw, 9), 1)
  if (substr(raw, 1, 6) == "dword:" || substr(raw, 1, 4) == "hex:") return ENVIRON["NOT_TEXT"]
  return unescape(raw, 0)
}
# One line of the file: its text and the end that followed it.
function line(text, end,   t, eq, name) {
  lines++
  text_[lines] = text
  end_[lines] = end
  if (end == "\r\n") crlf = 1
  t = ltrim(rtrim(text))
  if (length(t) >= 2 && substr(t, 1, 1) == "[" && substr(t, length(t), 1) == "]") {
    inside = 0
    if (!sectionAt && tolower(ltrim(rtrim(substr(t, 2, length(t) - 2)))) == tolower(sec)) {
      inside = 1
      sectionAt = lastAt = lines
    }
    return
  }
  if (!inside) return
  if (t != "") lastAt = lines
  eq = index(t, "=")
  if (eq <= 1 || substr(t, 1, 1) == ";" || substr(t, 1, 1) == "#") return
  name = rtrim(substr(t, 1, eq - 1))
  if (!valueAt && tolower(name) == tolower(key)) {
    valueAt = lines
    value = decode(ltrim(substr(t, eq + 1)))
  }
}
BEGIN { init(); sec = ENVIRON["SEC"]; key = ENVIRON["KEY"] }
{
  if (prev != "") pending(prev, "\n")
  prev = $0 "x"
}
function pending(record, after,   n, i, piece, last) {
  record = substr(record, 1, length(record) - 1)
  n = split(record, piece, "\r")
  if (n == 0) { line("", after); return }
  last = n
  # A record ending in CR: that CR and the LF after it end its last line together.
  if (n > 1 && piece[n] == "" && after != "") { last = n - 1; }
  for (i = 1; i < last; i++) line(piece[i], "\r")
  if (last < n) line(piece[last], "\r" after)
  else line(piece[last], after)
}
END {
  if (prev != "") pending(prev, ENVIRON["ENDS_IN_LF"] == "1" ? "\n" : "")
  if (ENVIRON["MODE"] == "get") { if (valueAt) print value; exit }
  eol = crlf ? "\r\n" : "\n"
  entry = key "=" ENVIRON["VAL"]
  if (valueAt) {
    t = text_[valueAt]
    text_[valueAt] = substr(t, 1, index(t, "=")) ENVIRON["VAL"]
  } else if (sectionAt) {
    if (end_[lastAt] == "") end_[lastAt] = eol
    for (i = lines; i > lastAt; i--) { text_[i + 1] = text_[i]; end_[i + 1] = end_[i] }
    lines++
    text_[lastAt + 1] = entry
    end_[lastAt + 1] = eol
  } else {
    if (lines && end_[lines] == "") end_[lines] = eol
    text_[++lines] = "[" sec "]"; end_[lines] = eol
    text_[++lines] = entry; end_[lines] = eol
  }
  for (i = 1; i <= lines; i++) printf "%s%s", text_[i], end_[i]
}'
registry_run() {  # mode, value name [, new value] -> what the awk program prints
  local file=/dev/null ends=0
  if [ -f "$registry" ]; then
    file=$registry
    [ "$(tail -c 1 "$registry" | od -An -tx1 | tr -d ' \n')" = 0a ] && ends=1
  fi
  LC_ALL=C MODE="$1" SEC="$section" KEY="$2" VAL="${3:-}" NOT_TEXT="$not_text" ENDS_IN_LF=$ends \
    awk "$registry_awk" "$file"
}
ini_get() {  # value name -> the stored text, as the program reads it ("" when missing)
  [ -f "$registry" ] || return 0
  registry_run get "$1"
}
ini_set() {  # value name, text (written quoted, as the program writes it)
  [ "$(ini_get "$1")" = "$2" ] && return 0
  (umask 077 && mkdir -p "$(dirname "$registry")")
  local tmp
  # mktemp makes the file for its owner alone, before anything is written into it.
  tmp=$(umask 077 && mktemp "$registry.XXXXXX")
  registry_run set "$1" "\"$2\"" >"$tmp"
  chmod 600 "$tmp"
  mv -f "$tmp" "$registry"
}
# The port the program takes from a setting (PortFromSetting in app/connection_settings.cpp):
# the number between blanks and tabs, a "+" allowed before it; anything else is 3306. A
# negative number, which no server listens on, is "negative".
port_of_setting() {
  local text=$1
  text=${text#"${text%%[! 	]*}"}
  text=${text%"${text##*[! 	]}"}
  case "$text" in +-*) echo 3306; return ;; +*) text=${text#+} ;; esac
  case "$text" in
    ""|-|*[!0-9-]*|?*-*) echo 3306 ;;
    -*) echo negative ;;
    *)
      local digits=${text#"${text%%[!0]*}"}
      if [ ${#digits} -gt 10 ] || { [ ${#digits} -eq 10 ] && [[ "$digits" > 2147483647 ]]; }; then
        echo 3306
      else
        echo $((10#$text))
      fi
      ;;
  esac
}

# The settings point at this server when they name this machine (the program takes
# "localhost", in any letter case, as 127.0.0.1 too), the program's account and this server's
# port, each or nothing yet (an empty value stands for the built-in one; an empty port, or
# one of blanks only, is filled in with this server's).
set_host=$(ini_get DBAdres)
set_user=$(ini_get DBYetkili)
set_port=$(ini_get DBTipi)
ours=0
set_host_lower=$(printf '%s' "$set_host" | LC_ALL=C tr 'A-Z' 'a-z')
case "$set_host_lower" in
  ""|127.0.0.1|localhost)
    case "$set_user" in
      ""|"$db_user")
        blank_port=${set_port//[ 	]/}
        if [ "$set_port" != "$not_text" ] &&
           { [ -z "$blank_port" ] || [ "$(port_of_setting "$set_port")" = "$port" ]; }; then
          ours=1
        fi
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
